// The chip's host interface at byte level: command and reply shapes, checksums, selection, the
// interface reset, out-of-step traffic and the fault modes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host.h"
#include "tx390sim.h"

namespace {

// Drives the simulated chip through Host and compares single bytes, checksums and registers with
// values worked out by hand. The board is global state behind the tx390sim_ functions, so the
// fixture configures it before each test, and tests configure again to start afresh or to change
// the axis count, the base port or the fault. After a configuration axis 1 is selected and
// positions and registers read 0. tx390sim_set_fault, in contrast, changes the fault and keeps the
// registers, which lets a test look at what the chip took while it was faulty.
class HostInterface : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(tx390sim_configure("mode=fast"), 0); }
    Host host;
};

// Reads exactly n bytes without asking for ready. Tests ask for one byte more than a reply holds,
// to see the 0 that follows its end.
std::vector<std::uint8_t> read_bytes(Host& h, int n) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i) out.push_back(h.in_data());
    return out;
}

using Bytes = std::vector<std::uint8_t>;

TEST_F(HostInterface, ChecksumCountsOpcodeAndTheWordsReceived) {
    struct Case {
        const char* what;
        std::uint8_t op;
        Bytes data;
        std::uint16_t checksum;
    };
    // The sum is the opcode plus each 16-bit data word, modulo 65536. 120000 is 0x0001D4C0, words
    // 1 and 54464, so 17 + 1 + 54464 = 54482. For -1, 16 + 65535 + 65535 = 131086, which leaves
    // 14.
    const Case cases[] = {
        {"two-word 17 with 120000", 17, {0, 1, 212, 192}, 54482},
        {"two-word 16 with -1 wraps modulo 65536", 16, {255, 255, 255, 255}, 14},
        {"one-word 56 with 4", 56, {0, 4}, 60},
        {"one-word 37 gets only its low word", 37, {0, 78}, 37 + 78},
        {"one-word 91 with a mask", 91, {0, 15}, 106},
        {"bare 26 answers its opcode", 26, {}, 26},
        {"bare 51", 51, {}, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(tx390sim_configure("mode=fast"), 0);
        host.out_command(c.op);
        for (std::uint8_t b : c.data) {
            ASSERT_TRUE(host.ready());
            host.out_data(b);
        }
        ASSERT_TRUE(host.ready());
        EXPECT_EQ(read_bytes(host, 2), (Bytes{static_cast<std::uint8_t>(c.checksum >> 8),
                                              static_cast<std::uint8_t>(c.checksum)}));
        EXPECT_EQ(host.in_data(), 0) << "nothing is offered after the checksum";
    }
}

TEST_F(HostInterface, CommandTakesEffectWithItsLastByte) {
    host.out_command(17);
    for (std::uint8_t b : {0, 1, 212}) host.out_data(b);
    EXPECT_EQ(host.read_long(75), 0) << "a half-sent velocity must not be stored";
    // The read abandoned the command: its last byte now arrives out of step.
    host.out_data(192);
    EXPECT_EQ(host.read_long(75), 0);
    // A complete command straight after the stray byte gets its normal sum and value, so the byte
    // was not kept as the start of the new data.
    EXPECT_EQ(host.command2(17, 120000), 54482);
    EXPECT_EQ(host.read_long(75), 120000);
}

TEST_F(HostInterface, ReplyShapes) {
    // A held axis whose trajectory goes to -2 has a servo error of exactly -2.
    host.out_digital(0x80);  // brake of motor 1 engaged
    // 65536 is 1.0 in 16.16, so this two-count trajectory takes 3 chip ticks and is long over
    // after 100 ms.
    host.move(1, -2, 65536, 65536);
    tx390sim_advance_ms(100);
    host.select(1);

    host.out_command(96);  // signed word
    EXPECT_EQ(read_bytes(host, 3), (Bytes{0xFF, 0xFE, 0}));
    EXPECT_EQ(host.read_signed(96), -2);

    host.out_command(49);  // word: motor on, at rest (motion complete), no events
    EXPECT_EQ(read_bytes(host, 3), (Bytes{0x01, 0x01, 0}));

    // INT32_MIN travels as the words 0x8000 and 0, so the checksum is 77 + 32768 = 32845.
    EXPECT_EQ(host.command2(77, INT32_MIN), (77 + 0x8000) & 0xFFFF);
    host.out_command(55);  // long
    EXPECT_EQ(read_bytes(host, 5), (Bytes{0x80, 0, 0, 0, 0}));
    EXPECT_EQ(host.read_long(55), INT32_MIN);
}

TEST_F(HostInterface, SelectBytesAddressAxes) {
    host.select(2);
    EXPECT_EQ(tx390sim_selected_axis(), 2);
    EXPECT_EQ(host.command2(77, 5), 82);
    EXPECT_EQ(tx390sim_actual_position(2), 5);
    EXPECT_EQ(tx390sim_actual_position(1), 0);
    // Reading another axis in between shows that the 5 belongs to axis 2 and that reads follow the
    // selection.
    host.select(4);
    EXPECT_EQ(host.read_long(55), 0);
    host.select(2);
    EXPECT_EQ(host.read_long(55), 5);
}

TEST_F(HostInterface, SelectRangeFollowsTheAxisCount) {
    ASSERT_EQ(tx390sim_configure("mode=fast;axes=2"), 0);
    host.select(2);
    host.select(3);  // no axis 3: an opcode the chip does not know
    EXPECT_EQ(tx390sim_selected_axis(), 2);
    EXPECT_EQ(host.in_data(), 0);

    ASSERT_EQ(tx390sim_configure("mode=fast;axes=8"), 0);
    host.select(5);  // with eight axes 5 is a select, not the word read 5
    EXPECT_EQ(tx390sim_selected_axis(), 5);
    EXPECT_EQ(host.in_data(), 0);
    // Bits 11 to 13 hold the axis count less one, so eight axes give 7, the largest value the
    // field can hold.
    EXPECT_EQ(host.read_word(108) >> 11 & 7, 7);
}

TEST_F(HostInterface, ResetOpcodeAbandonsTransferWithoutChecksum) {
    host.out_command(17);
    host.out_data(0);
    host.out_data(1);
    host.out_command(57);
    EXPECT_EQ(read_bytes(host, 2), (Bytes{0, 0})) << "57 offers no checksum";
    host.out_data(212);  // the rest of the abandoned command is dropped
    host.out_data(192);
    // Had 57 left the first two bytes in place, 212 and 192 would have completed the command and
    // 120000 would show here.
    EXPECT_EQ(host.read_long(75), 0);
    EXPECT_EQ(host.command2(17, 120000), 54482);

    // A reply cut short by 57 is gone too; the selection survives.
    host.select(3);
    host.out_command(55);
    host.in_data();
    host.out_command(57);
    EXPECT_EQ(read_bytes(host, 3), (Bytes{0, 0, 0}));
    EXPECT_EQ(tx390sim_selected_axis(), 3);
}

TEST_F(HostInterface, OutOfStepTraffic) {
    // A data byte with no command waiting is dropped; a read with nothing pending gives 0.
    host.out_data(0x55);
    EXPECT_EQ(read_bytes(host, 2), (Bytes{0, 0}));

    // A new opcode abandons a command short of data; the new one is served normally.
    host.out_command(17);
    host.out_data(0);
    host.out_data(1);
    // The sum is 26 alone: the data bytes 0 and 1 of the abandoned 17 must not be counted in it.
    EXPECT_EQ(host.command0(26), 26);
    EXPECT_EQ(host.read_long(75), 0);

    // A checksum left unread does not disturb the next exchange.
    host.out_command(51);
    // If the unread checksum stayed in front of the reply, its word 51 would be taken as the high
    // half and the result would be 51 << 16, 3342336.
    EXPECT_EQ(host.read_long(55), 0);

    // An unknown opcode is ignored but still abandons what was in progress.
    host.out_command(55);
    host.in_data();
    host.out_command(200);
    EXPECT_EQ(read_bytes(host, 3), (Bytes{0, 0, 0}));
    host.out_command(37);
    host.out_command(200);
    host.out_data(0);
    host.out_data(78);
    // If 37 were still waiting for its word after the unknown opcode, 78 would be read back here.
    EXPECT_EQ(host.read_word(80), 0);
    EXPECT_TRUE(host.ready());
}

TEST_F(HostInterface, NeverReady) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=never_ready"), 0);
    for (int i = 0; i < 10000; ++i) ASSERT_FALSE(host.ready());
    host.command2(17, 120000);  // lost: the chip takes nothing while not ready
    // Only the fault is lifted. A new configuration would clear the registers and hide whether the
    // command had been taken.
    ASSERT_EQ(tx390sim_set_fault("none"), 0);
    EXPECT_TRUE(host.ready());
    EXPECT_EQ(host.read_long(75), 0);
}

TEST_F(HostInterface, AllOnesIsNoBoard) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=all_ones"), 0);
    // The list goes beyond the four ports of the board: with this fault 0 and 1000 read the same
    // as the board's own.
    for (std::uint16_t p : {528, 529, 530, 531, 0, 1000})
        EXPECT_EQ(tx390sim_port_in(p), 0xFF) << "port " << p;
    host.out_digital(0x00);
    host.command2(77, 1234);
    ASSERT_EQ(tx390sim_set_fault("none"), 0);
    EXPECT_EQ(tx390sim_output_latch(), 0xC0) << "writes go nowhere";
    EXPECT_EQ(tx390sim_actual_position(1), 0);
}

TEST_F(HostInterface, DropReadyAfterNDataBytes) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=drop_ready:5"), 0);
    // The opcode does not count towards the five bytes. The four data bytes and the high byte of
    // the checksum use them up, so the low byte is never delivered.
    host.out_command(17);
    for (std::uint8_t b : {0, 1, 212, 192}) {
        ASSERT_TRUE(host.ready());
        host.out_data(b);
    }
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(host.in_data(), 54482 >> 8) << "the fifth byte still goes through";
    for (int i = 0; i < 10000; ++i) ASSERT_FALSE(host.ready());
    EXPECT_EQ(host.in_data(), 0) << "a hung interface delivers nothing";
    host.command2(16, 99);
    ASSERT_EQ(tx390sim_set_fault("none"), 0);
    EXPECT_EQ(host.read_long(75), 120000) << "the command before the drop was carried out";
    EXPECT_EQ(host.read_long(74), 0) << "bytes after the drop were lost";
}

TEST_F(HostInterface, DropReadyZeroIsNotReadyAtOnce) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=drop_ready:0"), 0);
    EXPECT_FALSE(host.ready());
}

TEST_F(HostInterface, BadChecksumOffersWrongSums) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=bad_checksum"), 0);
    // The wrong sum is the bitwise complement, 65535 - 54482 = 11053. The cast is needed because ~
    // works on int and would give -54483.
    EXPECT_EQ(host.command2(17, 120000), static_cast<std::uint16_t>(~54482));
    EXPECT_EQ(host.command0(26), static_cast<std::uint16_t>(~26));
    EXPECT_EQ(host.read_long(75), 120000) << "commands and reads still work";
}

TEST_F(HostInterface, ReadyAfterKStatusReads) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=ready_after:3"), 0);
    // command2 never reads the status port, so it uses up none of the three status reads and the
    // full count is still ahead.
    host.command2(77, 7);  // written before ready: lost
    EXPECT_FALSE(host.ready());
    EXPECT_FALSE(host.ready());
    EXPECT_FALSE(host.ready());
    EXPECT_TRUE(host.ready());
    EXPECT_TRUE(host.ready());
    EXPECT_EQ(host.read_long(55), 0);
    EXPECT_EQ(host.command2(77, 7), 84);
    EXPECT_EQ(host.read_long(55), 7);
}

TEST_F(HostInterface, FaultCountersStartWhenTheFaultIsSet) {
    // Ten status reads before the fault is set must not count. Otherwise the chip would be ready
    // on the first read after it.
    for (int i = 0; i < 10; ++i) host.ready();
    ASSERT_EQ(tx390sim_set_fault("ready_after:2"), 0);
    EXPECT_FALSE(host.ready());
    EXPECT_FALSE(host.ready());
    EXPECT_TRUE(host.ready());
    EXPECT_EQ(tx390sim_set_fault("drop_ready"), -1) << "a count is required";
    EXPECT_EQ(tx390sim_set_fault("sideways"), -1);
    EXPECT_EQ(tx390sim_set_fault(nullptr), -1);
    EXPECT_TRUE(host.ready()) << "a refused fault changes nothing";
}

TEST_F(HostInterface, StatusByteShowsReferenceLevels) {
    // Bit n - 1 is the level of axis n, set when its position is at or beyond its reference. With
    // all axes at 0 only axis 2, with its reference at 1, is below, which gives 0b1101.
    ASSERT_EQ(tx390sim_configure("mode=fast;ref1=0;ref2=1;ref3=-5;ref4=0"), 0);
    EXPECT_EQ(host.status(), 0x80 | 0b1101);
    host.select(2);
    host.command2(77, 1);  // a redefined position does not move the switch
    EXPECT_EQ(host.status(), 0x80 | 0b1101);
    // The new reference is given in redefined counts: axis 2 now reads 1, so a reference at 1 is
    // reached and bit 1 comes on.
    tx390sim_set_reference(2, 1);
    EXPECT_EQ(host.status(), 0x80 | 0b1111);
}

TEST_F(HostInterface, VersionWordHoldsTheAxisCount) {
    for (int n = 1; n <= 8; ++n) {
        ASSERT_EQ(tx390sim_configure(("mode=fast;axes=" + std::to_string(n)).c_str()), 0);
        EXPECT_EQ((host.read_word(108) & 0x3800) >> 11, n - 1) << n << " axes";
    }
}

TEST_F(HostInterface, GainsReadBack) {
    struct Case {
        std::uint8_t write, read;
    };
    const Case cases[] = {{37, 80}, {38, 81}, {39, 82}, {40, 83}, {43, 84},
                          {41, 85}, {47, 86}, {21, 79}, {56, 97}, {98, 110}};
    // Each row writes a different number, 78, 235, 706 and so on, cut to 16 bits, so a read opcode
    // that reached another row's register would not match.
    std::uint16_t value = 78;
    for (const Case& c : cases) {
        host.command1(c.write, value);
        EXPECT_EQ(host.read_word(c.read), value) << "write " << int(c.write);
        value = static_cast<std::uint16_t>(value * 3 + 1);
    }
    // Each axis has its own gains.
    host.select(2);
    EXPECT_EQ(host.read_word(80), 0);
    host.select(1);
    // Read again after the nine other writes, so none of them has touched the register of 37.
    EXPECT_EQ(host.read_word(80), 78);
}

// The two-word registers read back the buffered value, the one last written, before any update.
TEST_F(HostInterface, TwoWordRegistersReadBack) {
    struct Case {
        std::uint8_t write, read;
        std::int32_t value;
    };
    const Case cases[] = {{16, 74, -123456}, {17, 75, 120000},    {18, 76, 4096},
                          {19, 88, -7},      {20, 89, INT32_MIN}, {22, 87, INT32_MAX}};
    // All six are written before any is read, so a write that landed in a neighbour's register
    // would show.
    for (const Case& c : cases) host.command2(c.write, c.value);
    for (const Case& c : cases)
        EXPECT_EQ(host.read_long(c.read), c.value) << "write " << int(c.write);
    host.select(2);
    EXPECT_EQ(host.read_long(74), 0) << "each axis has its own registers";
}

TEST_F(HostInterface, OtherPortsAndBaseAddress) {
    EXPECT_EQ(tx390sim_port_in(527), 0xFF);
    EXPECT_EQ(tx390sim_port_in(532), 0xFF);
    EXPECT_EQ(tx390sim_port_in(530), 0xFF) << "config register is write-only";
    tx390sim_port_out(530, 9);
    EXPECT_EQ(tx390sim_config_byte(), 9);

    ASSERT_EQ(tx390sim_configure("mode=fast;base=0x300"), 0);
    EXPECT_EQ(tx390sim_port_in(529), 0xFF);
    EXPECT_EQ(tx390sim_port_in(0x301), 0x80);

    // Port numbers wrap at 16 bits: with base 65535 the status port is 0 and the digital port,
    // base + 3, is 2. Host casts its sums the same way.
    ASSERT_EQ(tx390sim_configure("mode=fast;base=65535"), 0);
    Host wrapped(65535);
    EXPECT_EQ(tx390sim_port_in(0), 0x80) << "status port wraps to 0";
    EXPECT_EQ(wrapped.command2(17, 120000), 54482);
    EXPECT_EQ(wrapped.read_long(75), 120000);
    tx390sim_port_out(2, 0x3F);
    EXPECT_EQ(tx390sim_output_latch(), 0x3F);
}

}  // namespace
