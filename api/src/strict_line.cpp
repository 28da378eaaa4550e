#include "tx390/strict_line.hpp"

#include <cstdio>

namespace tx390 {
namespace {

// The library reads no more of a line than this, after trimming its ends.
constexpr std::size_t kLibraryReads = 16;

// What the library does with the lines refused for their shape; each example is read so.
constexpr const char* kSignBeforeMnemonic =
    "a sign before the mnemonic: the library negates the number wherever the sign stands "
    "(-1MA100 moves every axis to -1100)";
constexpr const char* kDigitBeforeMnemonic =
    "a second digit before the mnemonic: only the first character is the axis, the library "
    "adds the other digits to the number (12MA100 moves axis 1 to 2100)";
constexpr const char* kBlankInMnemonic =
    "a blank inside the mnemonic: the library joins the letters around it (1M A5 reads 1MA5)";
constexpr const char* kLetterAfterNumber =
    "a letter after the number or its sign: the library joins all letters into one mnemonic "
    "(1M1A00 reads 1MA100)";
constexpr const char* kSignAfterDigit =
    "a sign after a digit: the library negates the whole number wherever the sign stands "
    "(1MA5-00 moves to -500)";
constexpr const char* kTwoSigns =
    "more than one sign: the library negates once for any number of '-' and skips '+' "
    "(1MA--5 moves to -5)";
constexpr const char* kSignWithoutNumber =
    "a sign without digits: the library reads the number as 0 (1MA- moves to 0)";
constexpr const char* kBlankInNumber =
    "a blank inside the number: the library joins the digits around it (1MA5 00 moves to 500)";

bool is_printable(unsigned char c) {
    return c >= 32 && c <= 126;
}
bool is_letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool is_sign(unsigned char c) {
    return c == '-' || c == '+';
}
bool is_blank(unsigned char c) {
    return c == ' ';
}
bool is_of_the_language(unsigned char c) {
    return is_letter(c) || is_digit(c) || is_sign(c) || is_blank(c);
}

// The line as the library takes it, once every byte is printable: blanks removed from both
// ends.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    return line;
}

std::string hex_byte(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    return text;
}

// What the library does with a byte outside printable ASCII: a control character at an end it
// trims, anywhere else it skips, and a zero byte ends the text.
std::string unprintable_byte(unsigned char c) {
    if (c == '\0') return "a zero byte: the library would end the line there";
    return "byte " + hex_byte(c) + " is not printable ASCII: the library would skip it";
}

// What the library does with a printable character outside the language.
std::string foreign_character(unsigned char c) {
    const std::string quoted = std::string("'") + static_cast<char>(c) + "'";
    if (c == '.' || c == ',')
        return "a " + quoted + " in the line: the library takes whole numbers and would skip " +
               "it (1" + static_cast<char>(c) + "5 reads 15)";
    if (c >= '[' && c <= '`')
        return quoted + " is no letter of a mnemonic: the library would take it into the " +
               "mnemonic, which then names no command";
    return quoted + " is not part of the command language: the library would skip it";
}

// What follows the mnemonic (in a line without letters, the axis digit): blanks, an optional
// sign, blanks, the digits, blanks.
const char* number_problem(std::string_view rest) {
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < rest.size() && is_blank(rest[i])) ++i;
    };
    skip_blanks();
    const bool has_sign = i < rest.size() && is_sign(rest[i]);
    if (has_sign) {
        ++i;
        skip_blanks();
    }
    const std::size_t digits = i;
    while (i < rest.size() && is_digit(rest[i])) ++i;
    const bool has_digits = i > digits;
    skip_blanks();
    if (i == rest.size()) return has_sign && !has_digits ? kSignWithoutNumber : nullptr;
    // Only blanks, letters, digits and signs are left, and the mnemonic ended before `rest`.
    const auto c = static_cast<unsigned char>(rest[i]);
    if (is_letter(c)) return has_sign || has_digits ? kLetterAfterNumber : kBlankInMnemonic;
    if (is_sign(c)) return has_digits ? kSignAfterDigit : kTwoSigns;
    return kBlankInNumber;
}

// The shape [axis digit] [blanks] mnemonic [blanks] [sign] [blanks] [digits] [blanks].
const char* shape_problem(std::string_view line) {
    std::size_t first_letter = 0;
    while (first_letter < line.size() && !is_letter(line[first_letter])) ++first_letter;
    if (first_letter == line.size()) {
        // No mnemonic: the library says the command is not found, naming the line.
        return number_problem(line.substr(!line.empty() && is_digit(line[0]) ? 1 : 0));
    }
    for (std::size_t i = 0; i < first_letter; ++i) {
        if (is_sign(line[i])) return kSignBeforeMnemonic;
        if (is_digit(line[i]) && i > 0) return kDigitBeforeMnemonic;
    }
    std::size_t end = first_letter;
    while (end < line.size() && is_letter(line[end])) ++end;
    return number_problem(line.substr(end));
}

}  // namespace

std::string why_not_as_typed(std::string_view text) {
    for (const char c : text) {
        if (!is_printable(static_cast<unsigned char>(c)))
            return unprintable_byte(static_cast<unsigned char>(c));
    }
    const std::string_view line = trimmed(text);
    for (const char c : line) {
        if (!is_of_the_language(static_cast<unsigned char>(c)))
            return foreign_character(static_cast<unsigned char>(c));
    }
    if (line.size() > kLibraryReads) {
        return "longer than the " + std::to_string(kLibraryReads) +
               " characters the library reads: it would drop \"" +
               std::string(line.substr(kLibraryReads)) + "\"";
    }
    const char* problem = shape_problem(line);
    return problem != nullptr ? problem : "";
}

std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += is_printable(byte) ? std::string(1, c) : hex_byte(byte);
    }
    return out;
}

}  // namespace tx390
