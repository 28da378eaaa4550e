// The host side of the bus, byte by byte, as a test speaks it to the simulated chip. Shapes are
// named by the caller (command2/command1/command0, read_long/read_word/read_signed) so that the
// tests state what travels instead of looking it up.
#pragma once

#include <cstdint>
#include <vector>

#include "tx390sim.h"

class Host {
  public:
    explicit Host(std::uint16_t base = 528) : base_(base) {}

    std::uint8_t status() { return tx390sim_port_in(static_cast<std::uint16_t>(base_ + 1)); }
    bool ready() { return (status() & 0x80) != 0; }
    void out_command(std::uint8_t b) {
        tx390sim_port_out(static_cast<std::uint16_t>(base_ + 1), b);
    }
    void out_data(std::uint8_t b) { tx390sim_port_out(base_, b); }
    std::uint8_t in_data() { return tx390sim_port_in(base_); }
    void out_digital(std::uint8_t b) {
        tx390sim_port_out(static_cast<std::uint16_t>(base_ + 3), b);
    }
    std::uint8_t in_digital() { return tx390sim_port_in(static_cast<std::uint16_t>(base_ + 3)); }

    void select(int axis) { out_command(static_cast<std::uint8_t>(axis)); }

    // Commands: opcode, data high byte first, then the checksum the chip offers.
    std::uint16_t command2(std::uint8_t op, std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        out_command(op);
        for (int shift : {24, 16, 8, 0}) out_data(static_cast<std::uint8_t>(v >> shift));
        return checksum();
    }
    std::uint16_t command1(std::uint8_t op, std::uint16_t word) {
        out_command(op);
        out_data(static_cast<std::uint8_t>(word >> 8));
        out_data(static_cast<std::uint8_t>(word));
        return checksum();
    }
    std::uint16_t command0(std::uint8_t op) {
        out_command(op);
        return checksum();
    }
    std::uint16_t checksum() { return word(); }

    std::int32_t read_long(std::uint8_t op) {
        out_command(op);
        const std::uint32_t hi = word();
        return static_cast<std::int32_t>((hi << 16) | word());
    }
    std::uint16_t read_word(std::uint8_t op) {
        out_command(op);
        return word();
    }
    std::int16_t read_signed(std::uint8_t op) { return static_cast<std::int16_t>(read_word(op)); }

    // The usual start of a move on one axis: target, velocity, acceleration, update.
    void load_move(int axis, std::int32_t target, std::int32_t velocity,
                   std::int32_t acceleration) {
        select(axis);
        command2(16, target);
        command2(17, velocity);
        command2(18, acceleration);
    }
    void move(int axis, std::int32_t target, std::int32_t velocity, std::int32_t acceleration) {
        load_move(axis, target, velocity, acceleration);
        command0(26);
    }

  private:
    std::uint16_t word() {
        const std::uint16_t hi = in_data();
        return static_cast<std::uint16_t>((hi << 8) | in_data());
    }
    std::uint16_t base_;
};

// Runs simulated time (fast mode) until `done` holds or `limit_ms` have passed; returns the time.
template <class Done>
std::uint32_t run_until(Done done, std::uint32_t limit_ms) {
    const std::uint32_t start = tx390sim_now_ms();
    while (!done() && tx390sim_now_ms() - start < limit_ms) tx390sim_ticks_ms();
    return tx390sim_now_ms();
}
