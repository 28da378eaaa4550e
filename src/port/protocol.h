// The QMC chip's command protocol: commands with a value, reads with a reply, axis selection.
#pragma once

#include <array>
#include <cstdint>

#include "generation.h"
#include "state.h"

namespace tx390 {

enum class CommandShape : uint8_t { None, TwoWord, OneWord, Bare };
enum class ReplyShape : uint8_t { None, Long, Word, SignedWord };

namespace detail {

constexpr std::array<CommandShape, 256> make_command_shapes() {
    std::array<CommandShape, 256> s{};
    for (int op : {16, 17, 18, 19, 20, 22, 77}) s[op] = CommandShape::TwoWord;
    for (int op : {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104})
        s[op] = CommandShape::OneWord;
    for (int op : {9,  10, 11, 12, 23, 24, 25, 26, 27, 28, 33, 34,  51,  57,  59,  60,
                   63, 64, 65, 66, 67, 68, 69, 70, 71, 92, 93, 100, 101, 109, 112, 113})
        s[op] = CommandShape::Bare;
    if constexpr (kGeneration == Generation::A) {
        s[6] = CommandShape::None;
        s[77] = CommandShape::None;
        s[61] = CommandShape::Bare;
    }
    return s;
}

constexpr std::array<ReplyShape, 256> make_reply_shapes() {
    std::array<ReplyShape, 256> s{};
    for (int op : {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89}) s[op] = ReplyShape::Long;
    for (int op : {5, 48, 49, 73, 79, 80, 81, 82, 83, 84, 85, 86, 97, 103, 108, 110})
        s[op] = ReplyShape::Word;
    for (int op : {46, 58, 96}) s[op] = ReplyShape::SignedWord;
    if constexpr (kGeneration == Generation::A) {
        s[5] = ReplyShape::None;
        s[58] = ReplyShape::None;
        s[90] = ReplyShape::Word;
        s[46] = ReplyShape::Word;
        s[96] = ReplyShape::Word;
    }
    return s;
}

}  // namespace detail

inline constexpr std::array<CommandShape, 256> kCommandShapes = detail::make_command_shapes();
inline constexpr std::array<ReplyShape, 256> kReplyShapes = detail::make_reply_shapes();

// The two commands that no table row carries: the update of the selected axis (bare) and the
// update of the axes of a mask (one word). Tied to the shape list, so that neither can be sent
// in a shape the protocol does not give it.
inline constexpr uint8_t kUpdateAxis = 26;
inline constexpr uint8_t kUpdateAxes = 91;
static_assert(kCommandShapes[kUpdateAxis] == CommandShape::Bare);
static_assert(kCommandShapes[kUpdateAxes] == CommandShape::OneWord);

// The host interface reset ("RT: "), which offers no checksum: setQMC never sets code 1 for it.
inline constexpr uint8_t kInterfaceReset = 57;
static_assert(kCommandShapes[kInterfaceReset] == CommandShape::Bare);

// Opcode plus both halves of the value, modulo 65536, whatever the shape sends.
constexpr uint16_t expected_checksum(uint8_t opcode, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return static_cast<uint16_t>(opcode + (v & 0xFFFFu) + (v >> 16));
}

// Internal forms of the exports, taking bytes where bytes are meant.
void set_qmc(uint8_t opcode, int32_t value);
int32_t get_qmc(uint8_t opcode);

// ErrorStatus codes of a select that a command needed: 50 the chip was not ready for it, 51
// the axis is not one of 1 to InstalledAxes. Either way nothing of the command reaches the chip.
inline constexpr uint8_t kSelectNotReady = 50;
inline constexpr uint8_t kAxisNotInstalled = 51;

// Selects the axis for the command that follows; true when the chip has it selected. When not,
// set_qmc and get_qmc send nothing (get_qmc answers 0) until a select succeeds or the next
// export begins, and ErrorStatus says why.
bool select_axis(uint8_t axis);
// The same, selecting only when the cache does not already name the axis.
bool select_if_needed(uint8_t axis);
// The axis_select export: the same select, but an axis out of range is no error there (it
// forgets the selection, and the caller's next setQMC goes where the chip points).
void select_axis_as_exported(uint8_t axis);
// True from a failed or refused select until the next successful one in this export.
inline bool selection_lost() {
    return state().SelectionLost;
}
// Each export starts with the chip reachable.
inline void reset_selection_gate() {
    state().SelectionLost = false;
}

}  // namespace tx390
