// Transfer shapes of the QMC host interface, as the chip decodes them: for each opcode, how many
// data bytes it takes (commands) or delivers (reads). The simulated board and the trace decoder
// both use this table; the driver library keeps its own.
#pragma once

#include <array>
#include <cstdint>

namespace qmc {

enum class Shape : std::uint8_t {
    none,         // not an opcode the chip knows
    two_word,     // command, four data bytes (high word first, high byte first)
    one_word,     // command, two data bytes
    bare,         // command, no data
    long_read,    // reply of four bytes
    word_read,    // reply of two bytes, unsigned
    signed_word,  // reply of two bytes, signed
};

constexpr bool is_command(Shape s) {
    return s == Shape::two_word || s == Shape::one_word || s == Shape::bare;
}
constexpr bool is_read(Shape s) {
    return s == Shape::long_read || s == Shape::word_read || s == Shape::signed_word;
}

// Data bytes that travel after the opcode: written by the host for a command, read for a reply.
constexpr int data_bytes(Shape s) {
    switch (s) {
        case Shape::two_word:
        case Shape::long_read:
            return 4;
        case Shape::one_word:
        case Shape::word_read:
        case Shape::signed_word:
            return 2;
        default:
            return 0;
    }
}

// Written bare, this opcode resets the host interface; it is answered with no checksum.
inline constexpr std::uint8_t reset_opcode = 57;

namespace detail {
constexpr std::array<Shape, 256> make_shapes() {
    std::array<Shape, 256> t{};
    for (int op : {16, 17, 18, 19, 20, 22, 77}) t[op] = Shape::two_word;
    for (int op : {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104})
        t[op] = Shape::one_word;
    for (int op : {9,  10, 11, 12, 23, 24, 25, 26, 27, 28, 33, 34,  51,  57,  59,  60,
                   63, 64, 65, 66, 67, 68, 69, 70, 71, 92, 93, 100, 101, 109, 112, 113})
        t[op] = Shape::bare;
    for (int op : {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89}) t[op] = Shape::long_read;
    for (int op : {5, 48, 49, 73, 79, 80, 81, 82, 83, 84, 85, 86, 97, 103, 108, 110})
        t[op] = Shape::word_read;
    for (int op : {46, 58, 96}) t[op] = Shape::signed_word;
    return t;
}
}  // namespace detail

inline constexpr std::array<Shape, 256> shapes = detail::make_shapes();

constexpr Shape shape_of(std::uint8_t op) {
    return shapes[op];
}

}  // namespace qmc
