// A scripted bus for unit tests: the test states the exchange it expects at the level a reader
// thinks in (select axis 2; command 17 with 3145728; read 55 returning -5), the bus checks every
// port access the library makes against it, serves the scripted reads, and runs a virtual clock.
// After a mismatch, or once the script is used up, every read gives 0xFF so that loops end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tx390::test {

enum class Port : uint8_t { Data = 0, Command = 1, Config = 2, Digital = 3 };

struct Step {
    bool out;
    Port port;
    uint8_t value;
    std::string note;
};

// Word counts of the chip's command and reply shapes of the generation under test, from the
// documented vocabulary (documented_tables.h), not from the library's own tables. A read of an
// opcode the generation refuses counts one word.
int command_words(int opcode);
int reply_words(int opcode);

class Script {
  public:
    Script& ready(int count = 1, std::string note = "ready poll");
    Script& not_ready(int count, std::string note = "not ready");
    Script& status(uint8_t value, std::string note = "status read");
    Script& out(Port port, uint8_t value, std::string note = "");
    Script& in(Port port, uint8_t value, std::string note = "");
    Script& select(int axis);
    // Opcode, data bytes by shape (a ready poll before each), then the checksum read; the
    // checksum served is the correct one unless given.
    Script& command(int opcode, int32_t value = 0, std::optional<uint16_t> checksum = {});
    Script& command_with_words(int opcode, int32_t value, int words,
                               std::optional<uint16_t> checksum = {});
    Script& read(int opcode, int32_t reply);
    Script& read_with_words(int opcode, int32_t reply, int words);
    Script& append(const Script& other);

    const std::vector<Step>& steps() const { return steps_; }

  private:
    std::vector<Step> steps_;
};

class ScriptedBus {
  public:
    explicit ScriptedBus(uint16_t base = 528);
    ~ScriptedBus();
    ScriptedBus(const ScriptedBus&) = delete;
    ScriptedBus& operator=(const ScriptedBus&) = delete;

    void expect(const Script& script);
    // Answers of the Escape query, in order; 0 once used up.
    void escape_answers(std::deque<int> answers) { escapes_ = std::move(answers); }
    // The base address the accesses are checked against (after Set_BaseAddress).
    void set_base(uint16_t base) { base_ = base; }

    // Success when every access matched and the whole script was used.
    ::testing::AssertionResult finished() const;
    const std::vector<Step>& actual() const { return actual_; }
    // The clock readings at which the matching accesses happened, in order.
    std::vector<uint32_t> times(bool out, Port port, std::optional<uint8_t> value = {}) const;

    // Run on every pass of the message pump (a window procedure calling in during a wait) and on
    // every reading of the clock (a cancel raised asynchronously while a wait runs).
    std::function<void()> pump_hook;
    std::function<void()> tick_hook;
    uint32_t now() const { return now_; }
    void set_now(uint32_t t) { now_ = t; }
    int pumps() const { return pumps_; }
    // A clock that runs by itself, as a real one does: a reading no longer advances it, a sleep
    // takes it to the time slept until. By default it advances 1 ms per reading and a sleep
    // returns at once, as the simulated board's fast mode does.
    void run_clock_in_real_time() { real_time_ = true; }
    // The ticks slept until, in order (a real-time clock only).
    const std::vector<uint32_t>& sleeps() const { return sleeps_; }
    int escape_queries() const { return escape_queries_; }

    // Backend entry points.
    uint8_t on_in(uint16_t port);
    void on_out(uint16_t port, uint8_t value);
    uint32_t on_ticks() {
        const uint32_t t = real_time_ ? now_ : now_++;
        if (tick_hook) tick_hook();
        return t;
    }
    int on_escape();
    void on_pump() {
        ++pumps_;
        if (pump_hook) pump_hook();
    }
    void on_sleep(uint32_t tick) {
        if (!real_time_) return;
        sleeps_.push_back(tick);
        if (static_cast<int32_t>(tick - now_) > 0) now_ = tick;
    }

  private:
    bool check(bool out, uint16_t port, uint8_t value, uint8_t* served);
    std::string describe(const Step& s) const;

    uint16_t base_;
    std::vector<Step> expected_;
    std::vector<Step> actual_;
    std::vector<uint32_t> actual_times_;
    std::size_t position_ = 0;
    std::optional<std::string> failure_;
    uint32_t now_ = 1000;
    std::deque<int> escapes_;
    int escape_queries_ = 0;
    int pumps_ = 0;
    bool real_time_ = false;
    std::vector<uint32_t> sleeps_;
};

}  // namespace tx390::test
