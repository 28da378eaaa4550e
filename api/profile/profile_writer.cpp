// A profile as TOML text, laid out as examples/stage.toml is: the board, then one [[axis]] table
// per axis with its sub-tables. Only what the profile holds is written.

#include <cstdio>
#include <sstream>

#include "number_text.hpp"
#include "tx390/profile.hpp"

namespace tx390 {
namespace {

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative without the cast and be
        // taken for a control character.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            result += escape;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// 528 becomes "0x210", which TOML reads back as an integer. The longest result, "0xFFFF", fits the
// buffer with its terminator.
std::string hex_port(uint16_t port) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", port);
    return text;
}

class Writer {
  public:
    // The value must already be in TOML form; only text adds quotes.
    void line(std::string_view key, const std::string& value) {
        out_ << key << " = " << value << '\n';
    }
    // A whole number keeps its point, so 145 is written as "145.0" and stays a float.
    void number(std::string_view key, double value) {
        line(key, profile_detail::toml_float(value));
    }
    void integer(std::string_view key, int64_t value) { line(key, std::to_string(value)); }
    void text(std::string_view key, std::string_view value) { line(key, quoted(value)); }
    void header(std::string_view name) { out_ << '\n' << name << '\n'; }
    std::string str() const { return out_.str(); }

  private:
    std::ostringstream out_;
};

// All plain keys must be written before the first sub-table, because in TOML a key belongs to the
// latest header above it.
void write_axis(Writer& out, const AxisProfile& axis) {
    out.header("[[axis]]");
    out.integer("number", axis.number);
    out.text("name", axis.name);
    out.text("unit", axis.unit);
    out.number("counts_per_unit", axis.counts_per_unit);
    out.number("max_velocity", axis.max_velocity);
    out.number("max_acceleration", axis.max_acceleration);
    if (axis.velocity) out.number("velocity", *axis.velocity);
    if (axis.acceleration) out.number("acceleration", *axis.acceleration);
    if (axis.preset) out.integer("preset", *axis.preset);
    if (axis.amplifier) {
        out.text("amplifier", *axis.amplifier == AxisProfile::Amplifier::SOH ? "SOH" : "SOP");
    }
    if (axis.limit_switches) out.line("limit_switches", *axis.limit_switches ? "true" : "false");

    out.header("[axis.limits]");
    out.number("min", axis.limits.min);
    out.number("max", axis.limits.max);

    // The header is written only when at least one gain is set, and a gain of 0 counts as set.
    if (axis.gains.p || axis.gains.i || axis.gains.d) {
        out.header("[axis.gains]");
        for (auto [key, gain] : {std::pair{"p", axis.gains.p}, std::pair{"i", axis.gains.i},
                                 std::pair{"d", axis.gains.d}}) {
            if (gain) out.integer(key, *gain);
        }
    }
    if (!axis.registers.empty()) {
        out.header("[axis.registers]");
        // Follows the command list and not the map's alphabetical order; a register outside that
        // list is not written.
        for (std::string_view command : register_commands()) {
            auto found = axis.registers.find(command);
            if (found != axis.registers.end()) out.integer(command, found->second);
        }
    }
    if (axis.homing) {
        out.header("[axis.homing]");
        out.text("direction",
                 axis.homing->direction == Homing::Direction::positive ? "positive" : "negative");
        out.number("offset", axis.homing->offset);
    }
}

}  // namespace

std::string write_profile(const Profile& profile) {
    Writer out;
    // Must come before the first header, or schema would become a key of [board].
    out.integer("schema", profile.schema);
    out.header("[board]");
    out.text("generation", std::string(1, profile.board.generation));
    out.text("bus", bus_name(profile.board.bus));
    // Goes through line and not text, since a quoted port would read back as a string.
    out.line("base", hex_port(profile.board.base));
    for (const AxisProfile& axis : profile.axes) write_axis(out, axis);
    return out.str();
}

}  // namespace tx390
