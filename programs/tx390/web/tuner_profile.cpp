// Edits a profile's text line by line. It knows just enough TOML for the places a profile's
// gains stand; whatever it makes is read back and compared before it is used.
#include "tuner_profile.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tx390web {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool is_header(std::string_view line) {
    return trim(line).starts_with('[');
}

// The header's name: "[[axis]]" -> "[[axis]]", "[axis.gains]  # x" -> "[axis.gains]".
std::string_view header_name(std::string_view line) {
    line = trim(line);
    const size_t end = line.find(']', line.starts_with("[[") ? 2 : 1);
    if (end == std::string_view::npos) return line;
    return line.substr(0, line.starts_with("[[") ? end + 2 : end + 1);
}

// Where a "key = value" line's value stands: [begin, end) in the line; none when the line does
// not set the key.
struct ValueAt {
    size_t begin = 0, end = 0;
};
std::optional<ValueAt> value_of(std::string_view line, std::string_view key) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line.substr(start, key.size()) != key) return {};
    size_t at = line.find_first_not_of(" \t", start + key.size());
    if (at == std::string_view::npos || line[at] != '=') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos) return {};
    size_t end = line[at] == '{' ? line.find('}', at) : line.find_first_of(" \t#", at);
    if (line[at] == '{') {
        if (end == std::string_view::npos) return {};
        ++end;
    } else if (end == std::string_view::npos) {
        end = line.size();
    }
    return ValueAt{at, end};
}

// The settings of a table of one axis as `updated` gives them, in the writer's order:
// (key in the table, value).
using Entries = std::vector<std::pair<std::string, int32_t>>;

Entries gain_entries(const tx390::AxisProfile& a) {
    Entries out;
    for (auto [key, value] :
         {std::pair{"p", a.gains.p}, std::pair{"i", a.gains.i}, std::pair{"d", a.gains.d}})
        if (value) out.emplace_back(key, *value);
    return out;
}

Entries register_entries(const tx390::AxisProfile& a) {
    Entries out;
    for (std::string_view command : tx390::register_commands()) {
        const auto found = a.registers.find(command);
        if (found != a.registers.end()) out.emplace_back(std::string(command), found->second);
    }
    return out;
}

std::string inline_table(const Entries& entries) {
    std::string text = "{ ";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? ", " : "") + entries[i].first + " = " + std::to_string(entries[i].second);
    return text + " }";
}

// An axis block: its lines [begin, end), the top-level part up to its first sub-table.
struct Block {
    size_t begin = 0, top_end = 0, end = 0;
};

std::optional<Block> find_axis(const std::vector<std::string>& lines, int number) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!is_header(lines[i]) || header_name(lines[i]) != "[[axis]]") continue;
        Block b{i, i + 1, i + 1};
        while (b.top_end < lines.size() && !is_header(lines[b.top_end])) ++b.top_end;
        b.end = b.top_end;
        while (b.end < lines.size() &&
               (!is_header(lines[b.end]) || header_name(lines[b.end]).starts_with("[axis.")))
            ++b.end;
        for (size_t j = i + 1; j < b.top_end; ++j)
            if (const auto v = value_of(lines[j], "number");
                v && lines[j].substr(v->begin, v->end - v->begin) == std::to_string(number))
                return b;
        i = b.end - 1;
    }
    return std::nullopt;
}

// Puts one table's entries ("gains" or "registers") into the axis's block.
void edit_table(std::vector<std::string>& lines, Block& block, std::string_view table,
                const Entries& entries) {
    if (entries.empty()) return;
    const std::string header = "[axis." + std::string(table) + "]";
    for (size_t i = block.top_end; i < block.end; ++i) {
        if (!is_header(lines[i]) || header_name(lines[i]) != header) continue;
        size_t last = i, end = i + 1;
        while (end < block.end && !is_header(lines[end])) ++end;
        for (const auto& [key, value] : entries) {
            bool found = false;
            for (size_t j = i + 1; j < end && !found; ++j) {
                if (const auto v = value_of(lines[j], key)) {
                    lines[j].replace(v->begin, v->end - v->begin, std::to_string(value));
                    found = true;
                    last = std::max(last, j);
                }
            }
            for (size_t j = i + 1; j < end; ++j)
                if (!trim(lines[j]).empty() && !trim(lines[j]).starts_with('#'))
                    last = std::max(last, j);
            if (!found) {
                lines.insert(lines.begin() + static_cast<long>(last) + 1,
                             key + " = " + std::to_string(value));
                ++end;
                ++block.end;
            }
        }
        return;
    }
    // An inline table, or dotted keys, among the axis's own keys.
    for (size_t i = block.begin + 1; i < block.top_end; ++i) {
        if (const auto v = value_of(lines[i], table); v && lines[i][v->begin] == '{') {
            lines[i].replace(v->begin, v->end - v->begin, inline_table(entries));
            return;
        }
    }
    bool dotted = false;
    for (const auto& [key, value] : entries) {
        const std::string dotted_key = std::string(table) + "." + key;
        for (size_t i = block.begin + 1; i < block.top_end; ++i) {
            if (const auto v = value_of(lines[i], dotted_key)) {
                lines[i].replace(v->begin, v->end - v->begin, std::to_string(value));
                dotted = true;
            }
        }
    }
    if (dotted) return;  // one missing beside the others: the read-back check tells
    // None: a table of its own at the end of the axis, after its last line that is not blank.
    size_t at = block.end;
    while (at > block.begin + 1 && trim(lines[at - 1]).empty()) --at;
    std::vector<std::string> added = {"", header};
    for (const auto& [key, value] : entries) added.push_back(key + " = " + std::to_string(value));
    lines.insert(lines.begin() + static_cast<long>(at), added.begin(), added.end());
    block.end += added.size();
}

}  // namespace

std::optional<std::string> edit_axis_gains(std::string_view text, const tx390::Profile& updated,
                                           int axis) {
    const tx390::AxisProfile* wanted = updated.find(axis);
    if (wanted == nullptr) return std::nullopt;
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    const bool crlf = !lines.empty() && lines.front().ends_with('\r');
    if (crlf) return std::nullopt;  // kept simple: such a file is written whole
    auto block = find_axis(lines, axis);
    if (!block) return std::nullopt;
    edit_table(lines, *block, "gains", gain_entries(*wanted));
    edit_table(lines, *block, "registers", register_entries(*wanted));

    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    try {
        if (tx390::parse_profile(out) == updated) return out;
    } catch (const tx390::ProfileError&) {
    }
    return std::nullopt;
}

}  // namespace tx390web
