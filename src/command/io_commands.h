// Waits, digital I/O, brakes and the edge search of the executor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/generation.h"
#include "chip/entry.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/route.h"

namespace tx390 {

// The output channels' bits of the digital port: 1 to 6 beside the two brake bits, or 1 to 8.
inline constexpr uint8_t kChannelBits = static_cast<uint8_t>((1u << kTraits.output_channels) - 1);

// The waits "WS:", "WT:", "WA:" and "WC:" also end at a cancel request (axdrv_cancel, not the
// Escape key): the report is then "Wait canceled" and ErrorStatus AXDRV_ERR_WAIT_CANCELED.

// "WS:" and "WT:": wait until every addressed axis has reached its target; "WT:" then pulses an
// output channel.
void wait_for_stop(Command& c);
void wait_for_stop_and_pulse(Command& c);
// "WA:": wait the value in milliseconds.
void wait_time(Command& c);
// "TZ:" and "TC:": the input byte as a number and as bits.
void inputs_as_number(Command& c);
void inputs_as_bits(Command& c);
// "CN:" and "CF:": output channel on and off (0: all channels).
void channel_on(Command& c);
void channel_off(Command& c);
// "WC:": wait until every input bit of the mask is set.
void wait_for_inputs(Command& c);
// "FEP:" and "FEN:": drive the axis until its reference signal (or a limit) shows.
void find_edge_positive(Command& c);
void find_edge_negative(Command& c);
// The bit of motor 1's or motor 2's brake in the digital port's output byte: set while the
// brake is released.
constexpr uint8_t brake_bit(uint8_t motor) {
    return static_cast<uint8_t>(motor == 1 ? 0x40 : 0x80);
}
// "BN:" and "BF:": engage (motor off) and release the brake of motor 1 or 2.
void brake_on(Command& c);
void brake_off(Command& c);

namespace detail {

inline constexpr std::size_t kIoRouteCount = kTraits.has_brakes ? 12 : 10;

constexpr std::array<Route, kIoRouteCount> make_io_commands() {
    std::array<Route, kIoRouteCount> r{};
    std::size_t n = 0;
    r[n++] = {opcode_of("WS:"), wait_for_stop};
    r[n++] = {opcode_of("WT:"), wait_for_stop_and_pulse};
    r[n++] = {opcode_of("WA:"), wait_time};
    r[n++] = {opcode_of("TZ:"), inputs_as_number};
    r[n++] = {opcode_of("TC:"), inputs_as_bits};
    r[n++] = {opcode_of("CN:"), channel_on};
    r[n++] = {opcode_of("CF:"), channel_off};
    r[n++] = {opcode_of("WC:"), wait_for_inputs};
    r[n++] = {opcode_of("FEP:"), find_edge_positive};
    r[n++] = {opcode_of("FEN:"), find_edge_negative};
    if constexpr (kTraits.has_brakes) {
        r[n++] = {opcode_of("BN:"), brake_on};
        r[n++] = {opcode_of("BF:"), brake_off};
    }
    if (n != r.size()) throw "every route of the I/O commands must be filled";
    return r;
}

}  // namespace detail

inline constexpr std::array<Route, detail::kIoRouteCount> kIoCommands = detail::make_io_commands();

}  // namespace tx390
