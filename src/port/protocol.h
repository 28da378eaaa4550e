// The QMC chip's command protocol: commands with a value, reads with a reply, axis selection.
#pragma once

#include <array>
#include <cstdint>

#include "base/error_codes.h"
#include "base/generation.h"
#include "base/state.h"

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
    if constexpr (kTraits.chip == Chip::Older) {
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
    if constexpr (kTraits.chip == Chip::Older) {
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

// The rule for a chip out of reach. A select that a command needed and that failed silences the
// chip until a select succeeds; a read that got no answer (or that could not be made, its
// select having failed) answers 0 and silences the chip until the command ends. While silenced,
// set_qmc sends nothing and get_qmc answers 0 without asking, so that nothing computed from a
// value never read (a relative target, a stop position, a velocity to restore) is sent, and no
// part of a command meant for one axis lands on another. ErrorStatus says why. A command is an
// export, which starts with the chip reachable; a wait's poll is one too (PollRound).

// Selects the axis for the command that follows; true when the chip has it selected.
bool select_axis(uint8_t axis);
// The same, selecting only when the cache does not already name the axis.
bool select_if_needed(uint8_t axis);
// The axis_select export: the same select, but an axis out of range is no error there (it
// forgets the selection, and the caller's next setQMC goes where the chip points).
void select_axis_as_exported(uint8_t axis);

// True from a failed or refused select until the next successful one, or from a failed read
// until the command ends.
inline bool chip_silenced() {
    const LibraryState& s = state();
    return (s.SelectFailure | s.ReadFailure) != 0;
}
// True from a read that got no answer until the command ends: a value the command holds may be
// the failure value 0 instead of the chip's.
inline bool read_failed() {
    return state().ReadFailure != 0;
}
// The code of that read's failure, AXDRV_NO_ERROR when none failed.
inline axdrv_error_code read_failure() {
    return stored_error_code(state().ReadFailure);
}

// Whether the chip took and answered every exchange since the mark (the start of a command, or
// of a poll).
inline bool chip_answered_since_mark() {
    return !state().ChipMissed;
}

// One poll of a wait, made as a command of its own: it starts with the chip reachable, and when
// the chip did not answer it (answered() false) the poll leaves nothing behind, neither the gate
// nor an ErrorStatus code, and the wait must not act on what it read: it polls again, so that a
// short glitch of the board neither ends a wait nor becomes its result. Create it after the
// pause between polls (another thread's calls run there).
class PollRound {
  public:
    PollRound() : before_(state()) {
        LibraryState& s = state();
        s.ReadFailure = 0;
        s.ChipMissed = false;
    }
    ~PollRound() {
        LibraryState& s = state();
        if (!answered()) {
            s.SelectFailure = before_.SelectFailure;
            s.ErrorStatus = before_.ErrorStatus;
        }
        // The command's own marks, from before the wait, are its own again.
        s.ReadFailure = before_.ReadFailure;
        s.ChipMissed = before_.ChipMissed;
    }
    PollRound(const PollRound&) = delete;
    PollRound& operator=(const PollRound&) = delete;

    bool answered() const { return chip_answered_since_mark() && !read_failed(); }

  private:
    struct Saved {
        explicit Saved(const LibraryState& s)
            : SelectFailure(s.SelectFailure),
              ReadFailure(s.ReadFailure),
              ChipMissed(s.ChipMissed),
              ErrorStatus(s.ErrorStatus) {}
        uint8_t SelectFailure;
        uint8_t ReadFailure;
        bool ChipMissed;
        uint8_t ErrorStatus;
    };
    Saved before_;
};

}  // namespace tx390
