#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace tx390sim {

namespace {

constexpr std::int32_t default_reference = 1000000;
constexpr std::int32_t default_limit = 10000000;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whole-text integer, decimal or 0x-hex, optionally negative, within [lo, hi].
bool parse_int(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    int radix = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    }
    if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    std::uint64_t mag = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), mag, radix);
    if (ec != std::errc{} || end != s.data() + s.size()) return false;
    if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    const std::int64_t v = neg ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// "ref3" -> axis 3 when the key starts with `stem` followed by a digit 1..8.
bool axis_key(std::string_view key, std::string_view stem, int& axis) {
    if (key.size() != stem.size() + 1 || key.substr(0, stem.size()) != stem) return false;
    const char c = key.back();
    if (c < '1' || c > '0' + max_axes) return false;
    axis = c - '0';
    return true;
}

// GCC 12 at -O3 sees a 2^63-byte overlapping copy inside libstdc++ when a one-character literal is
// put before a std::string, which cannot happen (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

Scenario::Scenario() {
    ref.fill(default_reference);
    limp.fill(default_limit);
    limn.fill(-default_limit);
}

bool parse_fault(std::string_view text, Faults& f, std::string& error) {
    text = trim(text);
    const auto colon = text.find(':');
    const std::string_view name = trim(text.substr(0, colon));
    const bool has_arg = colon != std::string_view::npos;
    const bool wants_arg = name == "drop_ready" || name == "ready_after";
    if (!wants_arg && name != "never_ready" && name != "all_ones" && name != "bad_checksum" &&
        name != "none") {
        error = "unknown fault " + quoted(name);
        return false;
    }
    if (wants_arg != has_arg) {
        error = "fault " + quoted(name) +
                (wants_arg ? " needs a count (" + std::string(name) + ":N)" : " takes no count");
        return false;
    }
    std::int64_t n = 0;
    if (has_arg &&
        !parse_int(trim(text.substr(colon + 1)), 0, std::numeric_limits<std::uint32_t>::max(), n)) {
        error = "bad count in fault " + quoted(text);
        return false;
    }
    if (name == "never_ready") {
        f.never_ready = true;
    } else if (name == "all_ones") {
        f.all_ones = true;
    } else if (name == "bad_checksum") {
        f.bad_checksum = true;
    } else if (name == "drop_ready") {
        f.drop_ready = true;
        f.drop_after = static_cast<std::uint32_t>(n);
    } else if (name == "ready_after") {
        f.ready_after = true;
        f.ready_after_reads = static_cast<std::uint32_t>(n);
    } else {
        f = Faults{};
    }
    return true;
}

namespace {

// One key=value entry (blanks trimmed, not empty) applied to `s`; `named` marks the axes that a
// per-axis key mentions. On failure `s` may hold part of it.
bool apply_entry(std::string_view entry, Scenario& s, std::array<bool, max_axes>& named,
                 std::string& error) {
    const auto eq = entry.find('=');
    if (eq == std::string_view::npos) {
        error = "entry " + quoted(entry) + " is not key=value";
        return false;
    }
    const std::string_view key = trim(entry.substr(0, eq));
    const std::string_view value = trim(entry.substr(eq + 1));
    const auto bad_value = [&] {
        error = "bad value " + quoted(value) + " for key " + quoted(key);
        return false;
    };
    std::int64_t n = 0;
    int axis = 0;
    if (key == "mode") {
        if (value == "fast")
            s.fast = true;
        else if (value == "realtime")
            s.fast = false;
        else
            return bad_value();
    } else if (key == "chip") {
        if (value == "newer")
            s.chip = qmc::Chip::newer;
        else if (value == "older")
            s.chip = qmc::Chip::older;
        else
            return bad_value();
        s.chip_named = true;
    } else if (key == "axes") {
        if (!parse_int(value, 1, max_axes, n)) return bad_value();
        s.axes = static_cast<int>(n);
    } else if (key == "base") {
        if (!parse_int(value, 0, 65535, n)) return bad_value();
        s.base = static_cast<std::uint16_t>(n);
    } else if (key == "inputs") {
        if (!parse_int(value, 0, 255, n)) return bad_value();
        s.inputs = static_cast<std::uint8_t>(n);
    } else if (key == "escape_at") {
        if (!parse_int(value, 0, std::numeric_limits<std::uint32_t>::max(), n)) return bad_value();
        s.escape_at_set = true;
        s.escape_at = static_cast<std::uint32_t>(n);
    } else if (key == "escape") {
        if (value == "down")
            s.escape_down = true;
        else if (value == "up")
            s.escape_down = false;
        else
            return bad_value();
    } else if (key == "fault") {
        if (!parse_fault(value, s.faults, error)) return false;
    } else if (axis_key(key, "ref", axis) || axis_key(key, "limp", axis) ||
               axis_key(key, "limn", axis)) {
        if (!parse_int(value, std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max(), n))
            return bad_value();
        auto& table = key[0] == 'r' ? s.ref : (key[3] == 'p' ? s.limp : s.limn);
        table[axis - 1] = static_cast<std::int32_t>(n);
        named[axis - 1] = true;
    } else {
        error = "unknown key " + quoted(key);
        return false;
    }
    return true;
}

// What no single entry can check, for one axis: it exists if a key names it, and its limits are in
// order.
bool check_axis(const Scenario& s, int i, bool named, std::string& error) {
    if (named && i >= s.axes) {
        error = "axis " + std::to_string(i + 1) + " named, but only " + std::to_string(s.axes) +
                " axes";
        return false;
    }
    if (s.limn[i] >= s.limp[i]) {
        error = "limn" + std::to_string(i + 1) + " must lie below limp" + std::to_string(i + 1);
        return false;
    }
    return true;
}

bool check_axes(const Scenario& s, const std::array<bool, max_axes>& named, std::string& error) {
    for (int i = 0; i < max_axes; ++i)
        if (!check_axis(s, i, named[i], error)) return false;
    return true;
}

// Calls entry(text) for each entry of the text that is not blank; stops at the first false.
template <typename F>
bool for_each_entry(std::string_view text, F entry) {
    while (!text.empty()) {
        const auto semi = text.find(';');
        const std::string_view one = trim(text.substr(0, semi));
        text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
        if (!one.empty() && !entry(one)) return false;
    }
    return true;
}

}  // namespace

bool parse_scenario(std::string_view text, Scenario& s, std::string& error) {
    std::array<bool, max_axes> named{};  // axes some per-axis key mentioned
    return for_each_entry(
               text, [&](std::string_view entry) { return apply_entry(entry, s, named, error); }) &&
           check_axes(s, named, error);
}

std::vector<std::string> parse_scenario_keeping_valid(std::string_view text, Scenario& s) {
    std::vector<std::pair<std::size_t, std::string>> refused;  // by the entry's place in the text
    const auto refuse = [&](std::string_view entry, const std::string& reason) {
        refused.emplace_back(static_cast<std::size_t>(entry.data() - text.data()),
                             quoted(entry) + " (" + reason + ")");
    };
    std::array<std::vector<std::string_view>, max_axes> naming;  // the entries that name each axis
    for_each_entry(text, [&](std::string_view entry) {
        // On a scratch copy: a refused entry leaves no trace.
        Scenario next = s;
        std::array<bool, max_axes> named{};
        std::string error;
        if (apply_entry(entry, next, named, error)) {
            s = next;
            for (int i = 0; i < max_axes; ++i)
                if (named[i]) naming[i].push_back(entry);
        } else {
            refuse(entry, error);
        }
        return true;
    });
    // An axis whose settings do not hold together (it is not on the board, or its limits cross)
    // keeps its defaults, whatever the order of the entries; every entry that named it is refused.
    const Scenario defaults;
    for (int i = 0; i < max_axes; ++i) {
        std::string error;
        if (check_axis(s, i, !naming[i].empty(), error)) continue;
        for (const std::string_view entry : naming[i]) refuse(entry, error);
        s.ref[i] = defaults.ref[i];
        s.limp[i] = defaults.limp[i];
        s.limn[i] = defaults.limn[i];
    }
    std::stable_sort(refused.begin(), refused.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    for (auto& [place, line] : refused) lines.push_back(std::move(line));
    return lines;
}

}  // namespace tx390sim
