/*
 * Simulates a multi-axis motion-control board behind four consecutive ports, on a millisecond
 * clock that is either real or driven by the caller. A port access to the data or command register
 * first brings the simulated time up to date, then feeds a byte-wise handshake whose phase_ says
 * whether data bytes are expected, a reply is waiting or neither. Completed commands go through a
 * register table or run_bare into the selected axis. An update turns the buffered registers into a
 * motion profile, which advance_to plays back one millisecond at a time, letting the position
 * follow and the switches react. power_up has to come first, and since nothing here locks, callers
 * must keep to one call at a time.
 */
#include "board.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

#include "qmc_shapes.h"

namespace tx390sim {

namespace {

// Profiles count time in chip ticks of 0.4 ms, so 10 ms of simulated time are 25 ticks.
constexpr double ticks_per_ms = 2.5;
// Velocity and acceleration registers hold 16.16 fixed point: 65536 stands for 1.0.
constexpr double fixed_one = 65536.0;

constexpr std::uint8_t ready_bit = 0x80;
constexpr std::uint16_t status_reference = 1u << 3;
constexpr std::uint16_t status_positive_limit = 1u << 5;
constexpr std::uint16_t status_negative_limit = 1u << 6;
constexpr std::uint16_t status_motor_on = 1u << 8;
constexpr std::uint16_t status_in_motion = 1u << 10;
// The older chip's "motion complete" level: set while the trajectory is at rest.
constexpr std::uint16_t status_motion_complete = 1u << 0;
// The status bits that are latched in Axis::events until opcode 51 clears them. The motor and
// motion bits are worked out afresh by status_word instead.
constexpr std::uint16_t event_bits =
    status_reference | status_positive_limit | status_negative_limit;

constexpr std::uint8_t brake_released_motor1 = 0x40;
constexpr std::uint8_t brake_released_motor2 = 0x80;

constexpr std::uint16_t chip_version = 0x0021;

// wake_time hands out values on this same scale, and its caller turns them back into a
// steady_clock time point, so both must keep using one clock.
std::int64_t monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The low 32 bits, as the chip's registers hold them.
std::int32_t low32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Saturates where low32 wraps: 40000 becomes 32767, not a negative number.
std::int16_t clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Rounds and clamps while still a double, because converting an out-of-range double to an integer
// is undefined. 1.5 counts per tick gives 98304.
std::int32_t to_fixed(double counts_per_tick) {
    const double f = std::round(counts_per_tick * fixed_one);
    return static_cast<std::int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

// Drops the sign: a register of -65536 means a speed of 1.0, and the direction of a move comes
// from its target alone.
double from_fixed(std::int32_t reg) {
    return std::fabs(static_cast<double>(reg)) / fixed_one;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

void Board::power_up(const Scenario& s) {
    *this = Board{};
    fast_ = s.fast;
    axes_ = s.axes;
    base_ = s.base;
    chip_named_ = s.chip_named;
    named_chip_ = s.chip;
    inputs_ = s.inputs;
    escape_down_ = s.escape_down;
    escape_latched_ = s.escape_down;
    escape_at_pending_ = s.escape_at_set;
    escape_at_ = s.escape_at;
    for (int i = 0; i < max_axes; ++i) {
        Axis& a = axis_[i];
        a.reference = s.ref[i];
        a.limit_positive = s.limp[i];
        a.limit_negative = s.limn[i];
        // Needs the reference from the scenario already in place. The level and its status bit
        // must start out equal, because position_changed later only toggles the bit.
        a.reference_level = a.actual >= a.reference;
        if (i < 4 && a.reference_level) reference_bits_ |= static_cast<std::uint8_t>(1u << i);
        refresh_switches(a);
        a.events = 0;  // switches that are hit at power-up are a state, not an event
    }
    clock_origin_ms_ = monotonic_ms();
    set_faults(s.faults);
}

// The byte and status-read counts restart here, so a fault's thresholds count from this call. A
// drop after 0 bytes has to take effect at once, since count_data_byte looks at the threshold only
// when a byte moves.
void Board::set_faults(const Faults& f) {
    faults_ = f;
    faulty_ = f.any();
    data_bytes_ = 0;
    status_reads_ = 0;
    dropped_ = f.drop_ready && f.drop_after == 0;
}

// ---- time ---------------------------------------------------------------------------------

void Board::sync() {
    // In a fast run the wall clock plays no part: time moves only through ticks_ms and advance_ms.
    if (fast_) return;
    const std::int64_t elapsed = std::max<std::int64_t>(0, monotonic_ms() - clock_origin_ms_);
    advance_to(static_cast<std::uint64_t>(elapsed) + skipped_ms_);
}

// Brings time forward to ms and never back; a value at or below now_ leaves the axes alone. While
// any axis is busy it goes one millisecond at a time, and quiet is asked again each round, so a
// move that ends halfway lets the rest be skipped in one jump.
void Board::advance_to(std::uint64_t ms) {
    while (now_ < ms) {
        bool busy = false;
        for (int i = 0; i < axes_; ++i) busy = busy || !quiet(i);
        if (!busy) {
            now_ = ms;  // nothing can change: skip the idle stretch
            break;
        }
        // Time moves before the axes do, because step works out the elapsed profile time from
        // now_.
        ++now_;
        for (int i = 0; i < axes_; ++i)
            if (!quiet(i)) step(i);
    }
    // Tested after the loop with >=, so a jump that passes the scheduled moment still delivers the
    // key press, once.
    if (escape_at_pending_ && now_ >= escape_at_) {
        escape_latched_ = true;
        escape_at_pending_ = false;
    }
}

std::uint32_t Board::ticks_ms() {
    // Each reading costs a millisecond in a fast run, so a program that polls the clock until a
    // deadline gets there.
    if (fast_)
        advance_to(now_ + 1);
    else
        sync();
    return static_cast<std::uint32_t>(now_);
}

std::uint64_t Board::now_ms() {
    sync();
    return now_;
}

void Board::advance_ms(std::uint32_t ms) {
    if (fast_) {
        advance_to(now_ + ms);
    } else {
        // The skip is kept in a sum rather than added to now_, since sync recomputes the time from
        // the clock on each call.
        skipped_ms_ += ms;
        sync();
    }
}

bool Board::wake_time(std::uint32_t ms, std::int64_t& monotonic) {
    if (fast_) return false;
    sync();
    // The signed difference survives the wrap of the 32-bit tick count: with now_ at 4294967290
    // and ms at 10, ahead is 16. A deadline 2^31 ms or more ahead therefore counts as past.
    const auto ahead = static_cast<std::int32_t>(ms - static_cast<std::uint32_t>(now_));
    if (ahead <= 0) return false;
    // After sync, now_ is the clock's milliseconds since power-up plus what was skipped.
    monotonic = clock_origin_ms_ + static_cast<std::int64_t>(now_ - skipped_ms_) + ahead;
    return true;
}

// ---- Escape -------------------------------------------------------------------------------

int Board::escape() {
    sync();
    // sync does nothing in a fast run, so a press scheduled for 0 ms would go unseen here if no
    // time had passed yet.
    if (escape_at_pending_ && now_ >= escape_at_) {
        escape_latched_ = true;
        escape_at_pending_ = false;
    }
    // A held key reads as pressed on every call, while the latch reports a short press exactly
    // once, even if the key is up again by now.
    const int pressed = escape_down_ || escape_latched_;
    escape_latched_ = false;
    return pressed;
}

void Board::hold_escape(bool down) {
    // Only the change from up to down latches a press; repeating down while the key is held adds
    // none.
    if (down && !escape_down_) escape_latched_ = true;
    escape_down_ = down;
}

// ---- ports --------------------------------------------------------------------------------

std::uint8_t Board::port_in(std::uint16_t port) {
    if (faulty_ && faults_.all_ones) return 0xFF;
    // The cast makes ports below the base wrap to large offsets, which land in the default case:
    // with a base of 0x300, port 0x2FF gives 0xFFFF.
    switch (static_cast<std::uint16_t>(port - base_)) {
        case 0:
            sync();
            return data_read();
        case 1:
            sync();
            return status_read();
        case 3:
            return inputs_;
        default:
            return 0xFF;  // the config register is write-only; other ports: nothing there
    }
}

void Board::port_out(std::uint16_t port, std::uint8_t value) {
    if (faulty_ && faults_.all_ones) return;
    switch (static_cast<std::uint16_t>(port - base_)) {
        case 0:
            sync();
            data_write(value);
            break;
        case 1:
            sync();
            command_write(value);
            break;
        case 2:
            config_ = value;
            break;
        case 3:
            // Time up to now must be played under the old latch, because the brake bits decide
            // whether an axis could move during it.
            sync();
            latch_ = value;
            break;
        default:
            break;
    }
}

// ---- host interface -----------------------------------------------------------------------

bool Board::ready() const {
    if (!faulty_) return true;
    if (faults_.never_ready || dropped_) return false;
    // With ready_after_reads at 3, three status reads answer not ready and the fourth answers
    // ready.
    return !faults_.ready_after || status_reads_ >= faults_.ready_after_reads;
}

std::uint8_t Board::status_read() {
    // Taken before the count goes up, so this read does not count towards its own answer.
    const bool r = ready();
    // The counter stops at its maximum; wrapping to 0 would make a board that had become ready
    // look busy again.
    if (faulty_ && status_reads_ < std::numeric_limits<std::uint32_t>::max()) ++status_reads_;
    return static_cast<std::uint8_t>((r ? ready_bit : 0) | reference_bits_);
}

void Board::count_data_byte() {
    if (!faulty_) return;
    if (data_bytes_ < std::numeric_limits<std::uint32_t>::max()) ++data_bytes_;
    // The byte that reaches the threshold still goes through, as the callers have tested ready()
    // already: with drop_after at 2, the second byte passes and the third is refused.
    if (faults_.drop_ready && data_bytes_ >= faults_.drop_after) dropped_ = true;
}

// Hands out the queued reply byte by byte. A read while not ready, or with no reply waiting, gives
// 0 and leaves the handshake as it is.
std::uint8_t Board::data_read() {
    if (!ready()) return 0;
    count_data_byte();
    if (phase_ != Phase::replying) return 0;
    const std::uint8_t b = out_[out_pos_++];
    if (out_pos_ == out_len_) phase_ = Phase::idle;
    return b;
}

void Board::data_write(std::uint8_t value) {
    if (!ready()) return;
    count_data_byte();
    if (phase_ != Phase::receiving) return;  // out of step: dropped
    // Bytes arrive most significant first: 00 01 00 00 assembles to 65536.
    assembled_ = (assembled_ << 8) | value;
    if (++got_ < need_) return;
    phase_ = Phase::idle;
    write_register(op_, static_cast<std::int32_t>(assembled_));
    if (need_ == 4) {
        // The checksum is the opcode plus each 16-bit data word, modulo 65536. Opcode 17 with
        // 0x00018000 gives 0x11 + 0x0001 + 0x8000 = 0x8012, read back as 80 and then 12.
        offer_checksum(op_ + (assembled_ >> 16) + (assembled_ & 0xFFFF));
    } else {
        offer_checksum(op_ + (assembled_ & 0xFFFF));
    }
}

void Board::command_write(std::uint8_t value) {
    if (!ready()) return;
    phase_ = Phase::idle;  // whatever was in progress is abandoned
    // Numbers up to the axis count select an axis before any opcode is looked up. Selecting leaves
    // no checksum to read.
    if (value >= 1 && value <= axes_) {
        selected_ = value - 1;
        return;
    }
    const qmc::Shape shape = qmc::shape_of(chip(), value);
    switch (shape) {
        case qmc::Shape::two_word:
        case qmc::Shape::one_word:
            // The write takes effect only when data_write has collected need_ bytes; a new command
            // before that discards the bytes, and the register keeps its old value.
            op_ = value;
            need_ = static_cast<std::uint8_t>(qmc::data_bytes(shape));
            got_ = 0;
            assembled_ = 0;
            phase_ = Phase::receiving;
            break;
        case qmc::Shape::bare:
            if (value == qmc::reset_opcode) break;
            run_bare(value);
            offer_checksum(value);
            break;
        case qmc::Shape::long_read:
        case qmc::Shape::word_read:
        case qmc::Shape::signed_word:
            reply(value);
            break;
        case qmc::Shape::none:
            break;  // unknown opcode: ignored
    }
}

void Board::offer_checksum(std::uint32_t sum) {
    // The complement differs from the true sum in every bit, so the two bytes sent can never match
    // by chance.
    if (faulty_ && faults_.bad_checksum) sum = ~sum;
    out_[0] = static_cast<std::uint8_t>(sum >> 8);
    out_[1] = static_cast<std::uint8_t>(sum);
    out_len_ = 2;
    out_pos_ = 0;
    phase_ = Phase::replying;
}

void Board::reply(std::uint8_t op) {
    // The register is read once, before the first byte goes out, so a position that changes while
    // the host fetches its four bytes cannot mix old and new halves.
    const std::uint32_t v = read_register(op);
    if (qmc::data_bytes(qmc::shape_of(chip(), op)) == 4) {
        out_ = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        out_len_ = 4;
    } else {
        out_[0] = static_cast<std::uint8_t>(v >> 8);
        out_[1] = static_cast<std::uint8_t>(v);
        out_len_ = 2;
    }
    out_pos_ = 0;
    phase_ = Phase::replying;
}

// ---- chip registers -----------------------------------------------------------------------

// Every register the host writes or reads: the opcode that writes it and the one that reads it
// (0 where there is none), what a write does and what a read answers. Most keep what is written;
// the others stand for a state of the axis or the chip. Which opcodes each chip knows, and so
// whether an access arrives here at all, is the shape tables' business.
struct Registers {
    using Write = void (*)(Board&, Axis&, std::int32_t);
    using Read = std::uint32_t (*)(Board&, Axis&);
    struct Entry {
        std::uint8_t write_op;
        std::uint8_t read_op;
        Write write;
        Read read;
    };

    // Where a register that keeps its value lives, for the selected axis.
    template <auto field>
    static auto& buffered(Board&, Axis& a) {
        return a.buffered.*field;
    }
    template <int n>
    static auto& gain(Board&, Axis& a) {
        return a.buffered.gains[n];
    }
    template <auto field>
    static auto& of_axis(Board&, Axis& a) {
        return a.*field;
    }
    template <auto field>
    static auto& of_chip(Board& b, Axis&) {
        return b.*field;
    }

    // A register that keeps what is written (a one-word register its low word) and reads it back.
    template <auto place>
    static constexpr Entry kept(std::uint8_t write_op, std::uint8_t read_op) {
        // The lambdas capture nothing, as place is a template argument, and so convert to the
        // plain function pointers of Entry. The cast to the field's own type does the narrowing: a
        // 16-bit field given 0x12345 keeps 0x2345.
        return {write_op, read_op,
                [](Board& b, Axis& a, std::int32_t v) {
                    auto& r = place(b, a);
                    r = static_cast<std::remove_reference_t<decltype(r)>>(v);
                },
                [](Board& b, Axis& a) { return static_cast<std::uint32_t>(place(b, a)); }};
    }

    // none and ignored fill the side that a register lacks. Its opcode there is 0, which index
    // skips, so neither is reached through the lookup.
    static std::uint32_t none(Board&, Axis&) { return 0; }
    static void ignored(Board&, Axis&, std::int32_t) {}
    static std::uint32_t wide(std::int64_t v) { return static_cast<std::uint32_t>(low32(v)); }
    // Leaves the upper half zero: -1 becomes 0xFFFF, not 0xFFFFFFFF.
    static std::uint32_t signed_word(std::int64_t v) {
        return static_cast<std::uint16_t>(clamp16(v));
    }

    // Defined after the class, because its initialisers call kept at compile time, which needs the
    // class to be complete.
    static const Entry table[];
    // By opcode: 1 + the index of the register it writes (reads) in the table, 0 for none.
    using Index = std::array<std::uint8_t, 256>;
    static const Index by_write;
    static const Index by_read;
    static constexpr Index index(std::uint8_t Entry::*op);
};

constexpr Registers::Entry Registers::table[] = {
    // The buffered set of the axis, taken over by an update.
    kept<buffered<&AxisRegisters::target>>(16, 74),
    kept<buffered<&AxisRegisters::velocity>>(17, 75),
    kept<buffered<&AxisRegisters::acceleration>>(18, 76),
    kept<buffered<&AxisRegisters::jerk>>(19, 88),
    kept<buffered<&AxisRegisters::ratio>>(20, 89),
    kept<buffered<&AxisRegisters::max_acceleration>>(21, 79),
    kept<buffered<&AxisRegisters::breakpoint>>(22, 87),
    kept<gain<0>>(37, 80),
    kept<gain<1>>(38, 81),
    kept<gain<2>>(39, 82),
    kept<gain<3>>(40, 83),
    kept<gain<4>>(41, 85),
    kept<gain<5>>(42, 90),  // read back on the older chip only
    kept<gain<6>>(43, 84),
    kept<buffered<&AxisRegisters::word47>>(47, 86),
    // Words of the axis and of the chip that hold at once.
    kept<of_axis<&Axis::word50>>(50, 0),
    kept<of_axis<&Axis::word98>>(98, 110),
    kept<of_chip<&Board::word56_>>(56, 97),
    kept<of_chip<&Board::word6_>>(6, 0),
    kept<of_chip<&Board::word104_>>(104, 0),
    // The actual position: a write redefines it.
    {77, 55, [](Board& b, Axis& a, std::int32_t v) { b.set_actual(a, v); },
     [](Board&, Axis& a) { return wide(a.actual); }},
    // The limit inputs' idle levels; the switches are looked at again under the new ones.
    {102, 0,
     [](Board& b, Axis&, std::int32_t v) {
         // The new levels must be stored first, since refresh_switches reads them. The change can
         // itself latch a limit event or stop a moving axis.
         b.limit_config_ = static_cast<std::uint16_t>(v);
         for (int i = 0; i < b.axes_; ++i) b.refresh_switches(b.axis_[i]);
     },
     none},
    // The update of each axis whose bit is set in the mask.
    {91, 0,
     [](Board& b, Axis&, std::int32_t v) {
         // A mask of 5 updates axes 1 and 3. They share the same now_ as the start of their plans,
         // which keeps a coordinated move in step.
         for (int i = 0; i < b.axes_; ++i)
             if (v & (1 << i)) b.update(b.axis_[i]);
     },
     none},
    // What only reads show.
    {0, 29, ignored, [](Board&, Axis& a) { return wide(a.commanded); }},
    {0, 30, ignored,
     [](Board&, Axis& a) { return wide(a.moving ? to_fixed(a.profile_velocity) : 0); }},
    {0, 54, ignored,
     [](Board&, Axis& a) {
         a.capture_armed = true;  // reading the capture arms it again
         return wide(a.capture);
     }},
    {0, 62, ignored, [](Board& b, Axis&) { return static_cast<std::uint32_t>(b.now_ * 5 / 2); }},
    {0, 48, ignored, [](Board&, Axis& a) -> std::uint32_t { return a.events; }},
    {0, 49, ignored, [](Board& b, Axis& a) -> std::uint32_t { return b.status_word(a); }},
    {0, 73, ignored, [](Board&, Axis& a) -> std::uint32_t { return a.profile_mode; }},
    {0, 103, ignored, [](Board& b, Axis&) -> std::uint32_t { return b.limit_word(); }},
    {0, 108, ignored,
     [](Board& b, Axis&) { return static_cast<std::uint32_t>(chip_version | ((b.axes_ - 1) << 11)); }},
    {0, 46, ignored,
     [](Board&, Axis& a) {
         // Gain 0 times the following error, saturated to a signed word: a gain of 100 with an
         // error of -500 reads -32768.
         return signed_word(
             a.motor_on ? static_cast<std::int64_t>(a.active.gains[0]) * (a.commanded - a.actual) : 0);
     }},
    {0, 96, ignored, [](Board&, Axis& a) { return signed_word(a.commanded - a.actual); }},
    // 5 and 58 read 0: nothing there is modelled.
};

// Turns the table into a direct lookup by opcode. The stored index is one higher than the row so
// that 0 can mean no register: the target is row 0, so by_write[16] and by_read[74] both hold 1.
constexpr Registers::Index Registers::index(std::uint8_t Entry::*op) {
    Index by_op{};
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const std::uint8_t o = table[i].*op;
        if (o == 0) continue;
        // These maps are built at compile time, where a throw is an error, so giving two rows the
        // same opcode in one direction stops the build.
        if (by_op[o] != 0) throw "an opcode reaches one register";
        by_op[o] = static_cast<std::uint8_t>(i + 1);
    }
    return by_op;
}

constexpr Registers::Index Registers::by_write = index(&Entry::write_op);
constexpr Registers::Index Registers::by_read = index(&Entry::read_op);

void Board::write_register(std::uint8_t op, std::int32_t value) {
    if (const std::uint8_t i = Registers::by_write[op]) {
        Registers::table[i - 1].write(*this, axis_[selected_], value);
    }
}

// An opcode without a row reads as 0, just as write_register drops a value that has no row.
std::uint32_t Board::read_register(std::uint8_t op) {
    const std::uint8_t i = Registers::by_read[op];
    return i != 0 ? Registers::table[i - 1].read(*this, axis_[selected_]) : 0;
}

// ---- chip commands ------------------------------------------------------------------------

void Board::run_bare(std::uint8_t op) {
    Axis& a = axis_[selected_];
    switch (op) {
        case 26:
            update(a);
            break;
        case 51:
            a.events &= static_cast<std::uint16_t>(~event_bits);
            break;
        case 63:
            set_actual(a, 0);
            break;
        case 66:
            // Ending the trajectory first leaves the command at the actual position, so no move is
            // still running with the motor off.
            stop_where_it_stands(a);
            a.motor_on = false;
            break;
        case 67:
            // The command starts from where the axis stands; otherwise the axis would run off
            // towards an old commanded position as soon as the motor is on.
            a.commanded = a.actual;
            a.profile_position = static_cast<double>(a.actual);
            a.motor_on = true;
            break;
        case 70:
            // Touches the buffered set only: a running move keeps its plan until the next update.
            a.buffered.velocity = 0;
            break;
        case 9:
        case 10:
        case 11:
        case 12:
            a.profile_mode = static_cast<std::uint16_t>(op - 9);
            break;
        case 112:
            a.limits_on = true;
            refresh_switches(a);
            break;
        case 113:
            // Switching the limits off also forgets which switches are hit, so switching them on
            // again while one is still hit latches a new event.
            a.limits_on = false;
            refresh_switches(a);
            break;
        default:
            break;  // accepted, nothing modelled
    }
}

std::uint16_t Board::status_word(const Axis& a) const {
    return static_cast<std::uint16_t>((a.moving ? status_in_motion : status_motion_complete) |
                                      (a.motor_on ? status_motor_on : 0) | a.events);
}

std::uint16_t Board::limit_word() const {
    // Two bits per axis, positive limit first: two axes standing between their limits read 0x0F.
    // These are the raw levels, whatever idle levels are configured, and a position exactly on a
    // limit counts as hit.
    std::uint16_t w = 0;
    for (int i = 0; i < axes_; ++i) {
        const Axis& a = axis_[i];
        // Normally closed: a switch reads 1 until it is hit.
        if (a.actual < a.limit_positive) w |= static_cast<std::uint16_t>(1u << (2 * i));
        if (a.actual > a.limit_negative) w |= static_cast<std::uint16_t>(2u << (2 * i));
    }
    return w;
}

// ---- motion -------------------------------------------------------------------------------

void Board::update(Axis& a) {
    a.active = a.buffered;
    if (!a.motor_on) return;  // registers taken over; nothing moves until the motor is on
    // A move changed on the way is planned from the profile's present position and speed, so the
    // command neither jumps nor stops first.
    const double p = a.moving ? a.profile_position : static_cast<double>(a.commanded);
    const double v = a.moving ? a.profile_velocity : 0.0;
    // The chip's position arithmetic is 32-bit: the target lies the wrapped distance away.
    const std::int32_t distance = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(a.active.target) - static_cast<std::uint32_t>(a.commanded));
    // The end point stays in the 64-bit frame: from a command of 2147483640, a target of
    // -2147483640 is 16 counts ahead, at 2147483656, and low32 shows it to the host as the target
    // again.
    a.profile.plan(p, v, a.commanded + distance, from_fixed(a.active.velocity),
                   from_fixed(a.active.acceleration));
    a.plan_ms = now_;
    // A plan without duration is finished here, so the status shows the axis at rest without
    // waiting for a step.
    if (a.profile.duration() > 0) {
        a.moving = true;
        a.profile_position = p;
        a.profile_velocity = v;
    } else {
        a.moving = false;
        a.commanded = a.profile.end_position();
        a.profile_position = static_cast<double>(a.commanded);
        a.profile_velocity = 0;
    }
}

// The commanded position gives way to the actual one, which removes the remaining following error
// as well; without that, step would carry the axis on towards the old command.
void Board::stop_where_it_stands(Axis& a) {
    a.moving = false;
    a.commanded = a.actual;
    a.profile_position = static_cast<double>(a.actual);
    a.profile_velocity = 0;
}

void Board::set_actual(Axis& a, std::int32_t position) {
    // Redefine the frame: everything moves by the same amount, so nothing physical changes.
    const std::int64_t delta = static_cast<std::int64_t>(position) - a.actual;
    // Adds in unsigned arithmetic, where a target near the end of the 32-bit range wraps instead
    // of overflowing.
    const auto shift32 = [delta](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) +
                                         static_cast<std::uint32_t>(delta));
    };
    a.actual = position;
    a.commanded += delta;
    a.profile.shift(delta);
    a.profile_position += static_cast<double>(delta);
    a.buffered.target = shift32(a.buffered.target);
    a.active.target = shift32(a.active.target);
    // With the axis at 500 and its reference at 800, setting the position to 0 moves the reference
    // to 300. The levels of the reference and of both switches stay as they were, so no event is
    // due.
    a.reference += delta;
    a.limit_positive += delta;
    a.limit_negative += delta;
}

void Board::refresh_switches(Axis& a) {
    // The index comes from the address, so the argument must be an element of axis_, not a copy.
    const int i = static_cast<int>(&a - axis_.data());
    // The configured level of each input when its switch is not hit; axes 5..8 are fixed at 1.
    const bool idle_pos = i >= 4 || (limit_config_ >> (2 * i)) & 1;
    const bool idle_neg = i >= 4 || (limit_config_ >> (2 * i + 1)) & 1;
    const bool level_pos = a.actual < a.limit_positive;
    const bool level_neg = a.actual > a.limit_negative;
    // A switch is hit when its level differs from the configured idle level, so an idle level of 0
    // makes an axis standing clear of the limit count as hit.
    const bool pos = a.limits_on && level_pos != idle_pos;
    const bool neg = a.limits_on && level_neg != idle_neg;
    // Only a newly hit switch latches an event, so one cleared by opcode 51 stays cleared while
    // the axis rests on the switch.
    if (pos && !a.positive_hit) a.events |= status_positive_limit;
    if (neg && !a.negative_hit) a.events |= status_negative_limit;
    a.positive_hit = pos;
    a.negative_hit = neg;
    if (!a.moving) return;
    double dir = a.profile_velocity;
    // At the very start of a move the velocity can still be 0; the sign of the remaining distance
    // then gives the direction.
    if (dir == 0) dir = static_cast<double>(a.profile.end_position() - a.commanded);
    // A switch stops only motion towards it, so the axis can be driven off again. The event is set
    // once more because the switch may have been hit before this move, in which case the test
    // above latched nothing.
    if (dir > 0 && pos) {
        stop_where_it_stands(a);
        a.events |= status_positive_limit;
    } else if (dir < 0 && neg) {
        stop_where_it_stands(a);
        a.events |= status_negative_limit;
    }
}

void Board::position_changed(int i) {
    Axis& a = axis_[i];
    const bool level = a.actual >= a.reference;
    if (level != a.reference_level) {
        a.reference_level = level;
        // Toggling is enough because the bit and reference_level are kept equal wherever either is
        // set.
        if (i < 4) reference_bits_ ^= static_cast<std::uint8_t>(1u << i);
        // One crossing is captured per arming; later ones still change the level bit but leave the
        // capture and the event alone until opcode 54 has been read.
        if (a.capture_armed) {
            a.capture = low32(a.actual);
            a.capture_armed = false;
            a.events |= status_reference;
        }
    }
    refresh_switches(a);
}

// Only the first two axes have a brake, and a cleared latch bit holds the axis.
bool Board::held(int i) const {
    if (i == 0) return !(latch_ & brake_released_motor1);
    if (i == 1) return !(latch_ & brake_released_motor2);
    return false;
}

// Must agree with step on what can still move, including the tolerance of one count at rest:
// advance_to skips time when every axis is quiet. A moving axis is not quiet even when its brake
// holds it, since its trajectory runs on.
bool Board::quiet(int i) const {
    const Axis& a = axis_[i];
    if (a.moving) return false;
    if (!a.motor_on || held(i)) return true;
    const std::int64_t e = a.commanded - a.actual;
    return e >= -1 && e <= 1;
}

void Board::step(int i) {
    Axis& a = axis_[i];
    if (a.moving) {
        const double t = static_cast<double>(now_ - a.plan_ms) * ticks_per_ms;
        if (t >= a.profile.duration()) {
            a.moving = false;
            a.commanded = a.profile.end_position();
            a.profile_position = static_cast<double>(a.commanded);
            a.profile_velocity = 0;
        } else {
            Sample s{};
            a.commanded = a.profile.commanded_at(t, s);
            a.profile_position = s.position;
            a.profile_velocity = s.velocity;
        }
    }
    // A held axis gets its new command but stays put. The error builds up and is worked off once
    // the brake is released.
    if (!a.motor_on || held(i)) return;
    const std::int64_t e = a.commanded - a.actual;
    if (e == 0 || (!a.moving && e >= -1 && e <= 1)) return;
    // Closes the larger half of the error each millisecond: 5 moves by 3 and -5 by -3. From 100
    // the error goes 50, 25, 12, 6, 3, 1, and at rest it stays at 1.
    a.actual += e - e / 2;
    position_changed(i);
}

// ---- control ------------------------------------------------------------------------------

void Board::set_reference(int n, std::int32_t position) {
    if (n < 1 || n > axes_) return;
    sync();
    Axis& a = axis_[n - 1];
    a.reference = position;
    // The level is set afresh without a capture or an event, as the reference has moved and not
    // the axis.
    a.reference_level = a.actual >= a.reference;
    if (n <= 4) {
        const auto bit = static_cast<std::uint8_t>(1u << (n - 1));
        reference_bits_ = static_cast<std::uint8_t>(a.reference_level ? (reference_bits_ | bit)
                                                                      : (reference_bits_ & ~bit));
    }
}

void Board::set_limits(int n, std::int32_t negative, std::int32_t positive) {
    if (n < 1 || n > axes_ || negative >= positive) return;
    sync();
    Axis& a = axis_[n - 1];
    a.limit_negative = negative;
    a.limit_positive = positive;
    // An axis that now lies beyond a new limit latches the event at once, and stops if it was
    // moving that way.
    refresh_switches(a);
}

const Axis* Board::axis(int n) {
    if (n < 1 || n > axes_) return nullptr;
    // The caller gets a pointer to the live axis, current as of this call; later calls change what
    // it points to.
    sync();
    return &axis_[n - 1];
}

}  // namespace tx390sim
