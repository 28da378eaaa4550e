/*
 * Plays a scripted chip conversation against the library and records where the two part. The
 * Script builders append single port accesses in order, and expect() loads them and forgets the
 * previous exchange. While a ScriptedBus lives it is the platform's backend, so the library's port
 * reads and writes land in check(), which compares each with the next step and serves the scripted
 * byte to reads. Nothing is reported at that moment: the first mismatch is kept, and finished()
 * turns it, or a script left partly unplayed, into the test's verdict.
 */
#include "scripted_bus.h"

#include <algorithm>
#include <sstream>

#include "documented_tables.h"
#include "platform/platform.h"

namespace tx390::test {

namespace {

// The backend's callbacks capture nothing and reach the bus through this pointer, so only one
// ScriptedBus may live at a time.
ScriptedBus* g_bus = nullptr;

const char* port_name(Port p) {
    static const char* const kNames[] = {"data", "command", "config", "digital"};
    return kNames[static_cast<int>(p)];
}

}  // namespace

// The documented vocabulary of the generation the tests are built for.
static const documented::Vocabulary& vocabulary() {
    return documented::vocabulary_of(AXDRV_GEN);
}

int command_words(int opcode) {
    return documented::words(documented::command_shape(vocabulary(), opcode));
}

// Every shape but Long counts as one word, a refused opcode included, so read() still scripts a
// reply for an opcode outside the vocabulary.
int reply_words(int opcode) {
    return documented::reply_shape(vocabulary(), opcode) == documented::Reply::Long ? 2 : 1;
}

Script& Script::ready(int count, std::string note) {
    for (int i = 0; i < count; ++i) steps_.push_back({false, Port::Command, 0x80, note});
    return *this;
}

Script& Script::not_ready(int count, std::string note) {
    for (int i = 0; i < count; ++i) steps_.push_back({false, Port::Command, 0x00, note});
    return *this;
}

Script& Script::status(uint8_t value, std::string note) {
    steps_.push_back({false, Port::Command, value, std::move(note)});
    return *this;
}

Script& Script::out(Port port, uint8_t value, std::string note) {
    steps_.push_back({true, port, value, std::move(note)});
    return *this;
}

Script& Script::in(Port port, uint8_t value, std::string note) {
    steps_.push_back({false, port, value, std::move(note)});
    return *this;
}

Script& Script::select(int axis) {
    const std::string note = "select axis " + std::to_string(axis);
    ready(1, note + ": ready poll");
    return out(Port::Command, static_cast<uint8_t>(axis), note);
}

Script& Script::command(int opcode, int32_t value, std::optional<uint16_t> checksum) {
    return command_with_words(opcode, value, command_words(opcode), checksum);
}

// Bytes go out high first, each after its own ready poll: two words give shifts 24, 16, 8, 0, one
// word 8, 0, and with none the loop starts at -8 and sends nothing.
Script& Script::command_with_words(int opcode, int32_t value, int words,
                                   std::optional<uint16_t> checksum) {
    const std::string note = "command " + std::to_string(opcode) + " with " + std::to_string(value);
    const auto v = static_cast<uint32_t>(value);
    ready(1, note + ": ready before opcode");
    out(Port::Command, static_cast<uint8_t>(opcode), note + ": opcode");
    for (int shift = words * 16 - 8; shift >= 0; shift -= 8) {
        ready(1, note + ": ready before data byte");
        out(Port::Data, static_cast<uint8_t>(v >> shift), note + ": data byte");
    }
    // The default sum is the opcode plus both halves of the value, modulo 65536, whatever the
    // number of words sent. Opcode 17 with -2222 (0xFFFFF752) gives 0x11 + 0xF752 + 0xFFFF, cut to
    // 0xF762, read back as 0xF7, then 0x62.
    const uint16_t sum =
        checksum.value_or(static_cast<uint16_t>(opcode + (v & 0xFFFF) + (v >> 16)));
    ready(1, note + ": ready before checksum");
    in(Port::Data, static_cast<uint8_t>(sum >> 8), note + ": checksum high");
    return in(Port::Data, static_cast<uint8_t>(sum), note + ": checksum low");
}

Script& Script::read(int opcode, int32_t reply) {
    return read_with_words(opcode, reply, reply_words(opcode));
}

// Unlike a command's data, a reply is polled once per word, not per byte. High word first: -2222
// in two words is served as FF FF F7 52, in one word as F7 52.
Script& Script::read_with_words(int opcode, int32_t reply, int words) {
    const std::string note = "read " + std::to_string(opcode) + " -> " + std::to_string(reply);
    const auto v = static_cast<uint32_t>(reply);
    ready(1, note + ": ready before opcode");
    out(Port::Command, static_cast<uint8_t>(opcode), note + ": opcode");
    for (int w = words - 1; w >= 0; --w) {
        ready(1, note + ": ready before word");
        in(Port::Data, static_cast<uint8_t>(v >> (16 * w + 8)), note + ": high byte");
        in(Port::Data, static_cast<uint8_t>(v >> (16 * w)), note + ": low byte");
    }
    return *this;
}

Script& Script::append(const Script& other) {
    steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end());
    return *this;
}

ScriptedBus::ScriptedBus(uint16_t base) : base_(base) {
    // Set before the backend is installed, so that no callback can meet a null pointer; the
    // destructor undoes the two in reverse order.
    g_bus = this;
    platform::Backend b{};
    b.port_in = [](uint16_t p) { return g_bus->on_in(p); };
    b.port_out = [](uint16_t p, uint8_t v) { g_bus->on_out(p, v); };
    b.ticks_ms = [] { return g_bus->on_ticks(); };
    b.pump_once = [] { g_bus->on_pump(); };
    b.escape_state = [] { return g_bus->on_escape(); };
    b.ports_changed = nullptr;
    b.sleep_until = [](uint32_t tick) { g_bus->on_sleep(tick); };
    platform::install_backend(b);
}

ScriptedBus::~ScriptedBus() {
    platform::install_backend(platform::absent_backend());
    g_bus = nullptr;
}

// Replaces the script rather than extending it: unplayed steps and an earlier failure are dropped,
// so call finished() first. Queued escape answers and the clock carry over.
void ScriptedBus::expect(const Script& script) {
    expected_ = script.steps();
    actual_.clear();
    actual_times_.clear();
    position_ = 0;
    failure_.reset();
}

int ScriptedBus::on_escape() {
    ++escape_queries_;
    if (escapes_.empty()) return 0;
    const int v = escapes_.front();
    escapes_.pop_front();
    return v;
}

std::string ScriptedBus::describe(const Step& s) const {
    std::ostringstream o;
    o << (s.out ? "out " : "in ") << port_name(s.port) << ' ' << int(s.value);
    if (!s.note.empty()) o << "   (" << s.note << ')';
    return o.str();
}

bool ScriptedBus::check(bool out, uint16_t port, uint8_t value, uint8_t* served) {
    // The subtraction wraps in 16 bits, so a port below the base also becomes a large offset: with
    // base 528, port 527 gives 65535 and counts as foreign.
    const auto offset = static_cast<uint16_t>(port - base_);
    const Step actual{out, static_cast<Port>(offset & 3), value, offset > 3 ? "foreign port" : ""};
    actual_.push_back(actual);
    actual_times_.push_back(now_);
    // After the first failure accesses are still logged but no longer compared, and position_
    // stays put, so the message names the original divergence and not its consequences.
    if (failure_) return false;
    std::ostringstream o;
    if (position_ >= expected_.size()) {
        o << "access #" << actual_.size() << " past the end of the script: " << describe(actual);
        failure_ = o.str();
        return false;
    }
    const Step& want = expected_[position_];
    // The value counts for writes only; for a read it is the answer to serve, not something the
    // library chose.
    const bool same =
        want.out == out && offset <= 3 && want.port == actual.port && (!out || want.value == value);
    if (!same) {
        o << "access #" << actual_.size() << " differs\n  expected: " << describe(want)
          << "\n  actual:   " << describe(actual);
        failure_ = o.str();
        return false;
    }
    if (served) *served = want.value;
    ++position_;
    return true;
}

uint8_t ScriptedBus::on_in(uint16_t port) {
    uint8_t v = 0xFF;
    if (!check(false, port, 0, &v)) return 0xFF;
    // check() logged this read with 0 in place of a value; the byte served is filled in for
    // times() and the failure log.
    actual_.back().value = v;
    return v;
}

void ScriptedBus::on_out(uint16_t port, uint8_t value) {
    check(true, port, value, nullptr);
}

std::vector<uint32_t> ScriptedBus::times(bool out, Port port, std::optional<uint8_t> value) const {
    std::vector<uint32_t> t;
    for (std::size_t i = 0; i < actual_.size(); ++i) {
        const Step& a = actual_[i];
        if (a.out == out && a.port == port && (!value || a.value == *value)) {
            t.push_back(actual_times_[i]);
        }
    }
    return t;
}

::testing::AssertionResult ScriptedBus::finished() const {
    // Both conditions matter: a library that stops early causes no mismatch, only unplayed steps.
    if (!failure_ && position_ == expected_.size()) return ::testing::AssertionSuccess();
    std::ostringstream o;
    if (failure_) {
        o << *failure_;
    } else {
        o << "the library stopped after " << position_ << " of " << expected_.size()
          << " expected accesses; next expected: " << describe(expected_[position_]);
    }
    // A window of the recent exchange helps to see where it went astray.
    const std::size_t from = actual_.size() > 12 ? actual_.size() - 12 : 0;
    o << "\n  last accesses:";
    for (std::size_t i = from; i < actual_.size(); ++i) o << "\n    " << describe(actual_[i]);
    return ::testing::AssertionFailure() << o.str();
}

}  // namespace tx390::test
