// The simulated TX-390 board: the QMC chip's host interface, its axes and the board logic around
// it (digital port, brakes, Escape key, clock). The behaviour is described in tx390sim.h.
#pragma once

#include <array>
#include <cstdint>

#include "profile.h"
#include "qmc_shapes.h"
#include "scenario.h"

namespace tx390sim {

// Register set of one axis; the chip keeps a buffered copy (written by the host) and an active
// one (taken over on update).
struct AxisRegisters {
    std::int32_t target = 0;
    std::int32_t velocity = 0;
    std::int32_t acceleration = 0;
    std::int32_t jerk = 0;
    std::int32_t ratio = 0;
    std::int32_t breakpoint = 0;
    std::array<std::uint16_t, 7> gains{};  // opcodes 37..43
    std::uint16_t max_acceleration = 0;    // 21
    std::uint16_t word47 = 0;
};

struct Axis {
    AxisRegisters buffered;
    AxisRegisters active;
    Profile profile;
    bool moving = false;
    std::uint64_t plan_ms = 0;  // simulated time at which `profile` starts
    double profile_position = 0;
    double profile_velocity = 0;  // counts/tick
    // Positions are kept wide; the chip shows their low 32 bits.
    std::int64_t commanded = 0;
    std::int64_t actual = 0;
    std::int64_t reference = 0;
    std::int64_t limit_positive = 0;
    std::int64_t limit_negative = 0;
    bool reference_level = false;
    bool capture_armed = true;
    std::int32_t capture = 0;
    bool positive_hit = false;
    bool negative_hit = false;
    std::uint16_t events = 0;
    bool motor_on = true;
    bool limits_on = true;
    std::uint16_t profile_mode = 0;
    std::uint16_t word50 = 0;
    std::uint16_t word98 = 0;
};

class Board {
  public:
    constexpr Board() = default;

    void power_up(const Scenario& s);
    void set_faults(const Faults& f);
    const Faults& faults() const { return faults_; }

    // Bus. Each access comes from a driver written for one chip; the board is that chip unless
    // the scenario named one.
    void set_bus_chip(qmc::Chip chip) { bus_chip_ = chip; }
    qmc::Chip chip() const { return chip_named_ ? named_chip_ : bus_chip_; }
    std::uint8_t port_in(std::uint16_t port);
    void port_out(std::uint16_t port, std::uint8_t value);
    std::uint32_t ticks_ms();
    int escape();

    // Control.
    void press_escape() { escape_latched_ = true; }
    void hold_escape(bool down);
    void set_inputs(std::uint8_t bits) { inputs_ = bits; }
    std::uint8_t output_latch() const { return latch_; }
    std::uint8_t config_byte() const { return config_; }
    int selected_axis() const { return selected_ + 1; }
    void set_reference(int axis, std::int32_t position);
    void set_limits(int axis, std::int32_t negative, std::int32_t positive);
    const Axis* axis(int n);  // 1-based, nullptr when out of range; brought up to date
    std::uint64_t now_ms();
    void advance_ms(std::uint32_t ms);
    // In real-time mode, the CLOCK_MONOTONIC millisecond (steady_clock) from which ticks_ms reads
    // ms or later, when that lies ahead; false in fast mode or when ms has come.
    bool wake_time(std::uint32_t ms, std::int64_t& monotonic);

  private:
    enum class Phase : std::uint8_t { idle, receiving, replying };

    // Host interface.
    bool ready() const;
    std::uint8_t status_read();
    std::uint8_t data_read();
    void data_write(std::uint8_t value);
    void command_write(std::uint8_t value);
    void count_data_byte();
    void offer_checksum(std::uint32_t sum);
    void reply(std::uint8_t op);

    // Chip. Register writes and reads both go through one table of the registers (board.cpp).
    friend struct Registers;
    void write_register(std::uint8_t op, std::int32_t value);
    std::uint32_t read_register(std::uint8_t op);
    void run_bare(std::uint8_t op);
    std::uint16_t status_word(const Axis& a) const;
    std::uint16_t limit_word() const;
    void update(Axis& a);
    void stop_where_it_stands(Axis& a);
    void set_actual(Axis& a, std::int32_t position);
    void refresh_switches(Axis& a);
    void position_changed(int index);
    bool held(int index) const;
    bool quiet(int index) const;
    void step(int index);

    // Time.
    void sync();
    void advance_to(std::uint64_t ms);

    // Configuration.
    bool fast_ = false;
    int axes_ = 4;
    std::uint16_t base_ = 528;
    bool chip_named_ = false;
    qmc::Chip named_chip_ = qmc::Chip::newer;
    qmc::Chip bus_chip_ = qmc::Chip::newer;

    // Host interface state.
    Phase phase_ = Phase::idle;
    std::uint8_t op_ = 0;
    std::uint8_t need_ = 0;
    std::uint8_t got_ = 0;
    std::uint32_t assembled_ = 0;
    std::array<std::uint8_t, 4> out_{};
    std::uint8_t out_len_ = 0;
    std::uint8_t out_pos_ = 0;

    // Faults.
    Faults faults_;
    bool faulty_ = false;
    bool dropped_ = false;
    std::uint32_t data_bytes_ = 0;
    std::uint32_t status_reads_ = 0;

    // Chip.
    std::array<Axis, max_axes> axis_{};
    int selected_ = 0;
    std::uint8_t reference_bits_ = 0;  // status byte bits 0..3
    std::uint16_t limit_config_ = 0xFFFF;
    std::uint16_t word56_ = 0;
    std::uint16_t word6_ = 0;
    std::uint16_t word104_ = 0;

    // Board.
    std::uint8_t latch_ = 0xC0;
    std::uint8_t inputs_ = 0;
    std::uint8_t config_ = 0;
    bool escape_down_ = false;
    bool escape_latched_ = false;
    bool escape_at_pending_ = false;
    std::uint64_t escape_at_ = 0;

    // Time.
    std::uint64_t now_ = 0;
    std::int64_t clock_origin_ms_ = 0;  // CLOCK_MONOTONIC at power-up
    std::uint64_t skipped_ms_ = 0;      // real-time mode: advance_ms on top of the clock
};

}  // namespace tx390sim
