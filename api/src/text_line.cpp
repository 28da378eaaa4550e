#include "tx390/text_line.hpp"

#include <algorithm>

namespace tx390 {
namespace {

// translate's reading of a line: how much of the text it looks at, what it drops around that
// (codes 1 to 32), how much of the rest it scans, and which characters make the mnemonic.
constexpr size_t kTextRead = 255;
constexpr size_t kLineScanned = 16;
// The axes a line can name.
constexpr int kAxes = 4;
bool is_trimmed(char c) {
    return c >= 1 && c <= 32;
}
bool is_letter(char c) {
    return c >= 'A' && c <= 'z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

SplitLine split_line(const std::string& whole) {
    // The C string translate is given ends at the first zero byte.
    const std::string text = whole.substr(0, std::min(whole.find('\0'), kTextRead));
    size_t begin = 0, end = text.size();
    while (begin < end && is_trimmed(text[begin])) ++begin;
    while (end > begin && is_trimmed(text[end - 1])) --end;
    const std::string line = text.substr(begin, std::min(end - begin, kLineScanned));
    SplitLine split;
    size_t i = 0;
    if (!line.empty() && is_digit(line[0])) split.axis = line[i++] - '0';
    // At most 15 digits: an int64_t holds them all.
    int64_t magnitude = 0;
    bool negative = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (is_letter(c)) split.mnemonic += c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
        if (is_digit(c)) magnitude = magnitude * 10 + (c - '0');
        if (c == '-') negative = true;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        split.value = std::nullopt;
    else
        split.value = static_cast<int32_t>(value);
    return split;
}

std::string stop_command_after_wait(const std::string& line) {
    const SplitLine split = split_line(line);
    const bool on_one_axis =
        (split.mnemonic == "WS" || split.mnemonic == "WT") && split.axis >= 1 && split.axis <= 4;
    return (on_one_axis ? std::to_string(split.axis) : "0") + "ST";
}

std::vector<int> axes_moved_by(const std::string& line) {
    const SplitLine split = split_line(line);
    const std::string& m = split.mnemonic;
    const bool named = split.axis >= 1 && split.axis <= kAxes;
    if ((m == "FEP" || m == "FEN") && named) return {split.axis};
    if (m != "MA" && m != "MR" && m != "GH") return {};
    if (named) return {split.axis};
    std::vector<int> every;
    if (split.axis <= 0)
        for (int axis = 1; axis <= kAxes; ++axis) every.push_back(axis);
    return every;
}

}  // namespace tx390
