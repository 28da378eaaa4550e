#include "port/protocol.h"

#include "exports/exports.h"
#include "platform/platform.h"
#include "port/ports.h"

namespace tx390 {

namespace {

// Data bytes a command of each shape sends after its opcode (None sends no opcode either).
constexpr int kDataBytes[] = {0, 4, 2, 0};
static_assert(static_cast<int>(CommandShape::TwoWord) == 1 &&
              static_cast<int>(CommandShape::OneWord) == 2 &&
              static_cast<int>(CommandShape::Bare) == 3);

// An exchange the chip did not take or answer: its code, and the mark that commands and polls
// look at.
void missed(axdrv_error_code code) {
    set_error(code);
    state().ChipMissed = true;
}

// The ready poll inside a transfer, marked as an exchange the chip did not take when it fails.
bool ready_in_transfer() {
    if (expect_ready()) [[likely]]
        return true;
    state().ChipMissed = true;
    return false;
}

// The value's low `bytes` bytes, high byte first, each after a ready poll. One loop for both
// shapes, so that it inlines into its one caller and the protocol runs without calls.
void write_data_bytes(uint32_t v, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        ready_in_transfer();
        port_out(state().DataPort, static_cast<uint8_t>(v >> shift));
    }
}

uint16_t read_word() {
    const uint16_t port = state().DataPort;
    const uint8_t high = port_in(port);
    const uint8_t low = port_in(port);
    return static_cast<uint16_t>(high << 8 | low);
}

void send_body(uint8_t opcode, uint32_t v) {
    const CommandShape shape = kCommandShapes[opcode];
    if (shape == CommandShape::None) {
        set_error(AXDRV_ERR_UNKNOWN_COMMAND_OPCODE);
        return;
    }
    port_out(state().CommandPort, opcode);
    write_data_bytes(v, kDataBytes[static_cast<int>(shape)]);
}

// A read without an answer: 0, and the chip silenced for the rest of the command.
int32_t failed_read(axdrv_error_code code) {
    LibraryState& s = state();
    if (s.ReadFailure == 0) s.ReadFailure = static_cast<uint8_t>(code);
    s.ChipMissed = true;
    return 0;
}

// The reply of a read whose opcode went out; the transfer runs to its end even when the chip
// loses ready inside it, and then counts as failed.
int32_t read_reply(ReplyShape shape) {
    bool answered = ready_in_transfer();
    const uint16_t first = read_word();
    int32_t value = first;
    if (shape == ReplyShape::Long) {
        answered = ready_in_transfer() && answered;
        value = static_cast<int32_t>(uint32_t(first) << 16 | read_word());
    } else if (shape == ReplyShape::SignedWord) {
        value = static_cast<int16_t>(first);
    }
    return answered ? value : failed_read(AXDRV_ERR_READY_LOST_IN_TRANSFER);
}

}  // namespace

void set_qmc(uint8_t opcode, int32_t value) {
    if (chip_silenced()) return;
    const uint16_t expected = expected_checksum(opcode, value);
    if (wait_ready()) {
        send_body(opcode, static_cast<uint32_t>(value));
    } else {
        missed(AXDRV_ERR_NOT_READY);
    }
    // The checksum phase runs on every path, also after a refused opcode or a busy chip.
    if (!wait_ready()) return;
    const uint16_t checksum = read_word();
    if (checksum != expected && opcode != kInterfaceReset) set_error(AXDRV_ERR_CHECKSUM_MISMATCH);
}

int32_t get_qmc(uint8_t opcode) {
    LibraryState& s = state();
    if (s.ReadFailure != 0) return 0;
    // The axis the value would be read from is not the one the command meant.
    if (s.SelectFailure != 0) return failed_read(stored_error_code(s.SelectFailure));
    if (!wait_ready()) {
        set_error(AXDRV_ERR_NOT_READY);
        return failed_read(AXDRV_ERR_NOT_READY);
    }
    const ReplyShape shape = kReplyShapes[opcode];
    if (shape == ReplyShape::None) {
        set_error(AXDRV_ERR_UNKNOWN_READ_OPCODE);
        return 0;
    }
    port_out(s.CommandPort, opcode);
    return read_reply(shape);
}

namespace {

enum class Selected { Yes, NotReady, OutOfRange };

Selected try_select(uint8_t axis) {
    LibraryState& s = state();
    if (axis < 1 || axis > s.InstalledAxes) {
        s.CurrentAxis = kNoAxis;
        return Selected::OutOfRange;
    }
    if (!wait_ready()) {
        missed(AXDRV_ERR_SELECT_NOT_READY);
        return Selected::NotReady;
    }
    port_out(s.CommandPort, axis);
    s.CurrentAxis = axis;
    return Selected::Yes;
}

}  // namespace

bool select_axis(uint8_t axis) {
    const Selected result = try_select(axis);
    LibraryState& s = state();
    switch (result) {
        case Selected::Yes:
            s.SelectFailure = 0;
            return true;
        case Selected::NotReady:
            s.SelectFailure = AXDRV_ERR_SELECT_NOT_READY;
            return false;
        case Selected::OutOfRange:
            set_error(AXDRV_ERR_AXIS_NOT_INSTALLED);
            s.SelectFailure = AXDRV_ERR_AXIS_NOT_INSTALLED;
            return false;
    }
    return false;
}

bool select_if_needed(uint8_t axis) {
    // A cache of "none known" names no axis that a command could go to.
    if (state().CurrentAxis != axis || axis == kNoAxis) return select_axis(axis);
    state().SelectFailure = 0;
    return true;
}

void select_axis_as_exported(uint8_t axis) {
    // Out of range is no failure here; the gate only keeps the caller's next read from taking
    // another axis's value as this one's when the chip was not ready.
    const Selected result = try_select(axis);
    state().SelectFailure = result == Selected::Yes        ? 0
                            : result == Selected::NotReady ? AXDRV_ERR_SELECT_NOT_READY
                                                           : AXDRV_ERR_AXIS_NOT_INSTALLED;
}

}  // namespace tx390

using namespace tx390;

extern "C" void AXDRV_CALL setQMC(int32_t opcode, int32_t value) {
    ExportScope scope{__func__, opcode, value};
    set_qmc(static_cast<uint8_t>(opcode), value);
}

extern "C" int32_t AXDRV_CALL getQMC(int32_t opcode) {
    ExportScope scope{__func__, opcode};
    return scope.returns(get_qmc(static_cast<uint8_t>(opcode)));
}

extern "C" void AXDRV_CALL axis_select(int32_t axis) {
    ExportScope scope{__func__, axis};
    select_axis_as_exported(static_cast<uint8_t>(axis));
}
