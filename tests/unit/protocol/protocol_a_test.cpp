// axdrv_a's chip protocol: opcode 61 is a bare command, 6 and 77 are refused by setQMC (the
// checksum phase still runs), 5 and 58 are refused by getQMC, 90 is a word read, and there is no
// signed word read; set_pos therefore leaves the chip's position alone.
#include <cstdint>

#include "library_fixture.h"

namespace tx390::test {
namespace {

class ProtocolA : public LibraryTest {};

// A refused command: the ready poll before the opcode, nothing written, then the checksum phase.
Script refused_command(uint16_t checksum) {
    return Script().ready().ready().in(Port::Data, checksum >> 8).in(Port::Data, checksum & 0xFF);
}

TEST_F(ProtocolA, Opcode61IsABareCommandWhoseChecksumStillCountsTheValue) {
    for (const int32_t value : {0, 5, -1}) {
        SCOPED_TRACE(value);
        bus.expect(Script().command_with_words(61, value, 0));
        setQMC(61, value);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(ProtocolA, Opcodes6And77WriteNothingButTheChecksumIsStillRead) {
    struct Case {
        int opcode;
        int32_t value;
    };
    for (const Case c :
         {Case{6, 0}, Case{6, 300}, Case{77, 0}, Case{77, -123456}, Case{77 + 256, 1}}) {
        SCOPED_TRACE(c.opcode);
        bus.expect(refused_command(0x1234));
        setQMC(c.opcode, c.value);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(ProtocolA, Opcodes5And58ReadAsZeroWithoutWritingTheOpcode) {
    for (const int opcode : {5, 58, 5 + 256}) {
        SCOPED_TRACE(opcode);
        bus.expect(Script().ready());
        EXPECT_EQ(getQMC(opcode), 0);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(ProtocolA, WordReadsIncludeOpcode90And46And96AreUnsigned) {
    struct Case {
        int opcode;
        int32_t reply;
    };
    for (const Case c : {Case{90, 0xABCD}, Case{90, 7}, Case{96, 0xFFFE}, Case{96, 0x7FFF},
                         Case{46, 0xFFFF}, Case{46, 0x8000}}) {
        SCOPED_TRACE(c.opcode);
        bus.expect(Script().read_with_words(c.opcode, c.reply, 1));
        EXPECT_EQ(getQMC(c.opcode), c.reply);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(ProtocolA, PositionErrorAnswersANegativeErrorAsItsSixteenBitForm) {
    bus.expect(Script().select(1).read_with_words(96, 0xFFFF, 1).read_with_words(96, 0xFF38, 1));
    EXPECT_EQ(get_PosErr(1), 65535);  // -1
    EXPECT_EQ(get_PosErr(1), 65336);  // -200
    EXPECT_TRUE(bus.finished());
}

// Chosen: set_pos stays without effect, as the library always behaved: opcode 77 is refused, so
// after the select only the checksum phase runs.
TEST_F(ProtocolA, SetPosSelectsWhenNeededAndSendsNoPosition) {
    Script s = Script().select(2);
    s.append(refused_command(77 + 5000)).append(refused_command(0));
    bus.expect(s);
    set_pos(2, 5000);
    set_pos(2, -1);  // axis 2 is selected now
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 2);
}

}  // namespace
}  // namespace tx390::test
