// Transfer shapes of the QMC host interface, as the chip decodes them: for each opcode, how many
// data bytes it takes (commands) or delivers (reads). There are two chips: the newer one on the
// boards of axdrv_c and axdrv_b, and the older one that axdrv_a was written for. Each chip's
// vocabulary is listed here whole, on its own, from the chip's documentation. The simulated board
// and the trace decoder both use these tables; the driver library keeps its own.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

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

enum class Chip : std::uint8_t { newer, older };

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

using ShapeTable = std::array<Shape, 256>;

namespace detail {

// One chip's vocabulary: the opcodes of each shape.
struct Vocabulary {
    std::initializer_list<int> two_word;
    std::initializer_list<int> one_word;
    std::initializer_list<int> bare;
    std::initializer_list<int> long_read;
    std::initializer_list<int> word_read;
    std::initializer_list<int> signed_word;
};

constexpr ShapeTable make_shapes(const Vocabulary& v) {
    ShapeTable t{};
    const auto put = [&t](std::initializer_list<int> ops, Shape s) {
        for (int op : ops) {
            if (t[op] != Shape::none) throw "an opcode has one shape";
            t[op] = s;
        }
    };
    put(v.two_word, Shape::two_word);
    put(v.one_word, Shape::one_word);
    put(v.bare, Shape::bare);
    put(v.long_read, Shape::long_read);
    put(v.word_read, Shape::word_read);
    put(v.signed_word, Shape::signed_word);
    return t;
}

}  // namespace detail

// The newer chip (axdrv_c, axdrv_b).
inline constexpr ShapeTable newer_shapes = detail::make_shapes({
    .two_word = {16, 17, 18, 19, 20, 22, 77},
    .one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},
    .bare = {9,  10, 11, 12, 23, 24, 25, 26, 27, 28, 33, 34,  51,  57,  59,  60,
             63, 64, 65, 66, 67, 68, 69, 70, 71, 92, 93, 100, 101, 109, 112, 113},
    .long_read = {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89},
    .word_read = {5, 48, 49, 73, 79, 80, 81, 82, 83, 84, 85, 86, 97, 103, 108, 110},
    .signed_word = {46, 58, 96},
});

// The older chip (axdrv_a): no 6 or 77 among its commands, 61 a bare command; no 5 or 58 among
// its reads, 90 a word read, and no signed replies (46 and 96 are plain words).
inline constexpr ShapeTable older_shapes = detail::make_shapes({
    .two_word = {16, 17, 18, 19, 20, 22},
    .one_word = {21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},
    .bare = {9,  10, 11, 12, 23, 24, 25, 26, 27, 28, 33, 34,  51,  57,  59,  60, 61,
             63, 64, 65, 66, 67, 68, 69, 70, 71, 92, 93, 100, 101, 109, 112, 113},
    .long_read = {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89},
    .word_read = {46, 48, 49, 73, 79, 80, 81, 82, 83, 84, 85, 86, 90, 96, 97, 103, 108, 110},
    .signed_word = {},
});

constexpr const ShapeTable& shapes(Chip chip) {
    return chip == Chip::older ? older_shapes : newer_shapes;
}

constexpr Shape shape_of(Chip chip, std::uint8_t op) {
    return shapes(chip)[op];
}

}  // namespace qmc
