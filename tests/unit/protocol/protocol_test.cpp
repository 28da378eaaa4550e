// The chip protocol at byte level: command and reply shapes, the checksum, the error codes and
// the select cache.
#include "base/generation.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

class Protocol : public LibraryTest {};

TEST_F(Protocol, TwoWordCommandSendsFourBytesHighFirstThenComparesChecksum) {
    Script s;
    s.ready().out(Port::Command, 17);
    for (uint8_t b : {0, 1, 212, 192}) s.ready().out(Port::Data, b);
    s.ready().in(Port::Data, 54482 >> 8).in(Port::Data, 54482 & 0xFF);
    bus.expect(s);
    setQMC(17, 120000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

struct ShapeCase {
    int opcode;
    int32_t value;
    std::vector<uint8_t> data;
    uint16_t checksum;
};

TEST_F(Protocol, EachCommandShapeSendsItsBytesAndExpectsBothHalvesInTheChecksum) {
    const ShapeCase cases[] = {
        {16, -1, {255, 255, 255, 255}, 14},  // 16 + 65535 + 65535 modulo 65536
        {56, 4, {0, 4}, 60},
        {37, 65536 + 300, {1, 44}, 37 + 300 + 1},  // the unsent high half still counts
        {26, 0, {}, 26},
        {51, 7, {}, 58},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.opcode);
        Script s;
        s.ready().out(Port::Command, static_cast<uint8_t>(c.opcode));
        for (uint8_t b : c.data) s.ready().out(Port::Data, b);
        s.ready().in(Port::Data, c.checksum >> 8).in(Port::Data, c.checksum & 0xFF);
        bus.expect(s);
        lib().ErrorStatus = 0;
        setQMC(c.opcode, c.value);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 0);
    }
}

TEST_F(Protocol, ChecksumMismatchLeavesCode1ExceptForOpcode57) {
    bus.expect(Script().command(17, 5, 0x1234));
    setQMC(17, 5);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 1);

    lib().ErrorStatus = 0;
    bus.expect(Script().command(57, 0, 0xBEEF));
    setQMC(57, 0);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

// Every opcode of no shape, on a chip that is busy by the checksum phase: code 11 and nothing
// read.
TEST_F(Protocol, RefusedOpcodesWriteNothing) {
    for (int op : {0, 5, 7, 8, 13, 14, 15, 255}) {
        SCOPED_TRACE(op);
        bus.expect(Script().ready().not_ready(kReadyPollLimit));
        setQMC(op, 0);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 11);
    }
}

// One exchange that goes wrong, the call that meets it, and what it leaves: the result (of a
// read) and ErrorStatus.
struct ProtocolFault {
    const char* what;
    Script exchange;
    bool read;  // getQMC (opcode), else setQMC (opcode, value)
    int opcode;
    int32_t value;
    int32_t result;
    uint8_t code;
};

TEST_F(Protocol, EachFaultOfAnExchangeLeavesItsCode) {
    const Script busy = Script().not_ready(kReadyPollLimit);
    const ProtocolFault faults[] = {
        // The checksum bytes decide between codes 11 and 1.
        {"refused opcode, the checksum read matches its sum",
         Script().ready().ready().in(Port::Data, 0).in(Port::Data, 200), false, 200, 0, 0, 11},
        {"refused opcode, the checksum read does not match",
         Script().ready().ready().in(Port::Data, 0).in(Port::Data, 0), false, 200, 0, 0, 1},
        {"busy before the opcode and in the checksum phase",
         Script(busy).not_ready(kReadyPollLimit), false, 17, 1, 0, 12},
        // Ready again by the checksum phase: the checksum read cannot match a command never sent.
        {"busy before the opcode, ready for the checksum",
         Script(busy).ready().in(Port::Data, 0).in(Port::Data, 0), false, 17, 1, 0, 1},
        // The transfer goes on byte by byte.
        {"busy inside a transfer",
         Script()
             .ready()
             .out(Port::Command, 56)
             .append(busy)
             .out(Port::Data, 0)
             .ready()
             .out(Port::Data, 4)
             .ready()
             .in(Port::Data, 0)
             .in(Port::Data, 60),
         false, 56, 4, 0, 10},
        {"a read of an opcode of no reply shape writes nothing", Script().ready(), true, 37, 0, 0,
         13},
        // A read that gets no answer says so: the failure value 0 and the code of a busy chip.
        {"a read of a busy chip", busy, true, 55, 0, 0, 12},
        // A read paces by word, not by byte: the two bytes of a word come back to back. A word
        // read after the ready was lost may be out of step: the read answers the failure value.
        {"busy before a reply word",
         Script()
             .ready()
             .out(Port::Command, 55)
             .append(busy)
             .in(Port::Data, 0)
             .in(Port::Data, 0)
             .ready()
             .in(Port::Data, 0)
             .in(Port::Data, 9),
         true, 55, 0, 0, 10},
    };
    for (const ProtocolFault& f : faults) {
        SCOPED_TRACE(f.what);
        lib().ErrorStatus = 0;
        bus.expect(f.exchange);
        if (f.read) {
            EXPECT_EQ(getQMC(f.opcode), f.result);
        } else {
            setQMC(f.opcode, f.value);
        }
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), f.code);
    }
}

struct ReadCase {
    int opcode;
    std::vector<uint8_t> reply;
    int32_t result;
};

TEST_F(Protocol, ReplyShapesFormTheirResults) {
    const bool signed_words = kGeneration != Generation::A;
    const ReadCase cases[] = {
        {96, {0xFF, 0xFE}, signed_words ? -2 : 65534},
        {49, {0xFF, 0xFE}, 65534},
        {55, {0x80, 0, 0, 0}, INT32_MIN},
        {74, {0x00, 0x01, 0xD4, 0xC0}, 120000},
        {108, {0x18, 0x00}, 0x1800},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.opcode);
        Script s;
        s.ready().out(Port::Command, static_cast<uint8_t>(c.opcode));
        for (std::size_t i = 0; i < c.reply.size(); i += 2) {
            s.ready().in(Port::Data, c.reply[i]).in(Port::Data, c.reply[i + 1]);
        }
        bus.expect(s);
        EXPECT_EQ(getQMC(c.opcode), c.result);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 0);
    }
}

TEST_F(Protocol, AxisSelectWritesTheAxisAndCachesIt) {
    bus.expect(Script().select(1));
    axis_select(1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 1);

    // Out of range: nothing written, no code, the cache forgets.
    for (int axis : {0, 5, 255, 256 + 5}) {
        bus.expect(Script());
        axis_select(axis);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().CurrentAxis, kNoAxis);
        EXPECT_EQ(get_ErrorStatus(), 0);
    }
    // Only the low byte counts: 258 is axis 2.
    bus.expect(Script().select(2));
    axis_select(258);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 2);
}

TEST_F(Protocol, FailedSelectLeavesCode50AndTheCacheAsItWas) {
    lib().CurrentAxis = 3;
    bus.expect(Script().not_ready(kReadyPollLimit));
    axis_select(1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 50);
    EXPECT_EQ(lib().CurrentAxis, 3);
}

TEST_F(Protocol, WithNoAxesInstalledEveryAxisIsOutOfRange) {
    lib().InstalledAxes = 0;
    bus.expect(Script());
    for (int axis = 0; axis <= 8; ++axis) axis_select(axis);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
}

}  // namespace
}  // namespace tx390::test
