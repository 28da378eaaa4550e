// Integers in decimal, written into the caller's buffer: the bus trace's lines and the command
// reports spell their numbers the same way, without the locale or an allocation.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tx390 {

// The longest decimal text of a 64-bit integer: a sign and 20 digits.
inline constexpr std::size_t kDecimalMax = 21;

// Writes v at p, '-' first when it is negative, no leading zeros; returns the end of the text.
// p has room for kDecimalMax characters.
template <std::integral T>
constexpr char* put_decimal(char* p, T v) {
    // Unsigned arithmetic: the most negative value has no positive counterpart of its type.
    auto magnitude = static_cast<uint64_t>(v);
    if constexpr (std::is_signed_v<T>) {
        if (v < 0) {
            *p++ = '-';
            magnitude = 0 - magnitude;
        }
    }
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

}  // namespace tx390
