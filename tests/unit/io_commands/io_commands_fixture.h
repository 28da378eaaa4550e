// The fixture of the tests of waits, digital I/O, brakes and the edge search, shared by the
// files of the generations that have each command.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "chip/table.h"
#include "library_fixture.h"
#include "platform/platform.h"

namespace tx390::test {

// The scripted bus with the clock of every access, and hooks to act from inside the waits: a
// window procedure run by the message pump, or a cancel raised while the clock runs.
class IoTest : public LibraryTest {
  protected:
    std::vector<uint32_t> times(bool out, Port port, std::optional<uint8_t> value = {}) const {
        return bus.times(out, port, value);
    }

    // The pause between two accesses was a delay of ms: it ends at the first tick reading more
    // than ms after its start, and the bus clock also advances for the start reading.
    static void expect_pause(uint32_t from, uint32_t to, int32_t ms) {
        EXPECT_GT(to - from, static_cast<uint32_t>(ms));
        EXPECT_LE(to - from, static_cast<uint32_t>(ms + 2));
    }

    std::function<void()>& window_procedure = bus.pump_hook;  // every pass of the message pump
    std::function<void()>& on_tick = bus.tick_hook;           // every reading of the clock
};

// The axis of a command that names none: 255, or 0 (every axis) in axdrv_a, whose front end
// passes 0 and whose execute refuses 255.
inline constexpr int kNoAxisNamed = kGeneration == Generation::A ? 0 : 255;

inline const CommandEntry kWS = row::at("WS:");
inline const CommandEntry kWT = row::at("WT:");
inline const CommandEntry kWA = row::at("WA:");
inline const CommandEntry kTZ = row::at("TZ:");
inline const CommandEntry kTC = row::at("TC:");
inline const CommandEntry kCN = row::at("CN:");
inline const CommandEntry kCF = row::at("CF:");
inline const CommandEntry kWC = row::at("WC:");

class IoWaits : public IoTest {};

}  // namespace tx390::test
