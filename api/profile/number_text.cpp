#include "number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tx390::profile_detail {
namespace {

// Below this a whole number is written as its digits, as Python's repr of a float switches to
// an exponent at 1e16.
constexpr double whole_digits_below = 1e16;

struct ShortestDigits {
    bool negative = false;
    std::string digits;  // significant digits, no point
    int exponent = 0;    // value = 0.d1d2... * 10^exponent (Python's decpt)
};

ShortestDigits shortest_digits(double value) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)error;  // 64 bytes hold any double
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    ShortestDigits result;
    if (text.front() == '-') {
        result.negative = true;
        text.remove_prefix(1);
    }
    size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') result.digits += c;
    }
    result.exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return result;
}

// Python's repr: fixed notation while -4 < decpt <= 16, else d.ddde+XX with two exponent digits
// at least.
std::string python_repr(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    ShortestDigits d = shortest_digits(value);
    std::string text = d.negative ? "-" : "";
    if (d.exponent > -4 && d.exponent <= 16) {
        if (d.exponent <= 0) {
            text += "0." + std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
        } else if (static_cast<size_t>(d.exponent) >= d.digits.size()) {
            text += d.digits + std::string(static_cast<size_t>(d.exponent) - d.digits.size(), '0') +
                    ".0";
        } else {
            text += d.digits.substr(0, static_cast<size_t>(d.exponent)) + "." +
                    d.digits.substr(static_cast<size_t>(d.exponent));
        }
        return text;
    }
    text += d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    int exponent = d.exponent - 1;
    std::string exponent_digits = std::to_string(std::abs(exponent));
    if (exponent_digits.size() < 2) exponent_digits.insert(0, "0");
    return text + (exponent < 0 ? "e-" : "e+") + exponent_digits;
}

}  // namespace

std::string message_number(double value) {
    if (std::isfinite(value) && value == std::trunc(value) &&
        std::fabs(value) < whole_digits_below) {
        return std::to_string(static_cast<int64_t>(value));
    }
    return python_repr(value);
}

std::string toml_float(double value) {
    // TOML spells the infinities and NaN as Python does; a profile holds only finite numbers.
    return python_repr(value);
}

double round_half_away(double value) {
    return std::copysign(std::floor(std::fabs(value) + 0.5), value);
}

}  // namespace tx390::profile_detail
