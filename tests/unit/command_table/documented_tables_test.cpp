// The library's command table and opcode vocabulary held against their documentation, written
// down independently in documented_tables.h: every row (position, name, Code), every one of the
// 256 opcodes through setQMC and getQMC on the bus, and every row that execute carries out by its
// class through translate, with the bytes on the bus taken from the documented row and shape.
#include "documented_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/generation.h"
#include "chip/entry.h"
#include "chip/table.h"
#include "command/report.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

namespace doc = tx390::documented;

const auto kRows = doc::table_of(AXDRV_GEN);
const doc::Vocabulary& kVocabulary = doc::vocabulary_of(AXDRV_GEN);

std::string hex(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

TEST(DocumentedTable, EveryRowHasItsDocumentedPositionNameAndCode) {
    ASSERT_EQ(CommandTable.size(), kRows.size());
    for (const doc::Row& r : kRows) {
        SCOPED_TRACE("row " + std::to_string(r.position) + " " + std::string(r.name));
        const CommandEntry& e = CommandTable[static_cast<std::size_t>(r.position)];
        EXPECT_EQ(hex(e.Code), hex(r.code));
        EXPECT_EQ(e.NameLength, r.name.size());
        EXPECT_EQ(std::string_view(e.Name, std::min<std::size_t>(e.NameLength, 5)), r.name);
        for (std::size_t i = r.name.size(); i < sizeof e.Name; ++i) {
            EXPECT_EQ(e.Name[i], '\0') << "name byte " << i << " past the length";
        }
    }
}

class DocumentedVocabulary : public LibraryTest {};

// Bytes of the value that a command of each shape sends: the high byte of each word first.
TEST_F(DocumentedVocabulary, SetQmcSendsEachOpcodeInItsDocumentedShapeOrRefusesIt) {
    constexpr int32_t kValue = 0x12345678;
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE("opcode " + std::to_string(op));
        const doc::Command shape = doc::command_shape(kVocabulary, op);
        Script s;
        if (shape == doc::Command::Refused) {
            // Nothing written; the checksum phase still reads the (matching) sum.
            const uint16_t sum = static_cast<uint16_t>(op + 0x1234 + 0x5678);
            s.ready().ready().in(Port::Data, sum >> 8).in(Port::Data, sum & 0xFF);
        } else {
            s.command_with_words(op, kValue, doc::words(shape));
        }
        lib().ErrorStatus = 0;
        bus.expect(s);
        setQMC(op, kValue);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().ErrorStatus, shape == doc::Command::Refused ? 11 : 0);
    }
}

// The reply 0x8001FFFE tells the three shapes apart: all of it, 65534, -2.
TEST_F(DocumentedVocabulary, GetQmcReadsEachOpcodeInItsDocumentedShapeOrRefusesIt) {
    constexpr int32_t kReply = static_cast<int32_t>(0x8001FFFEu);
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE("opcode " + std::to_string(op));
        const doc::Reply shape = doc::reply_shape(kVocabulary, op);
        Script s;
        int32_t expected = 0;
        switch (shape) {
            case doc::Reply::Refused:
                s.ready();
                break;
            case doc::Reply::Long:
                s.read_with_words(op, kReply, 2);
                expected = kReply;
                break;
            case doc::Reply::Word:
                s.read_with_words(op, kReply, 1);
                expected = 65534;
                break;
            case doc::Reply::SignedWord:
                s.read_with_words(op, kReply, 1);
                expected = -2;
                break;
        }
        lib().ErrorStatus = 0;
        bus.expect(s);
        EXPECT_EQ(getQMC(op), expected);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().ErrorStatus, shape == doc::Reply::Refused ? 13 : 0);
    }
}

class DocumentedRowsThroughTranslate : public LibraryTest {};

// The mnemonic a row is reached by: its name without the colon and the blank after it.
std::string mnemonic(const doc::Row& r) {
    std::string m(r.name);
    while (!m.empty() && (m.back() == ':' || m.back() == ' ')) m.pop_back();
    return m;
}

// Actions send their opcode with 0 ("DH:" then also the target 0 and the closing 26), reads
// report the reply in their shape, parameters send the line's value and close with 26. The value
// 70000 has a high half, so a two-word parameter and a one-word one put different bytes on the
// bus; the reply 0xFFFE reads 65534 as a word and -2 as a signed word.
TEST_F(DocumentedRowsThroughTranslate, EveryGenericRowPutsItsDocumentedBytesOnTheBus) {
    constexpr int32_t kValue = 70000;
    constexpr int32_t kReply = 0xFFFE;
    int rows = 0;
    for (const doc::Row& r : kRows) {
        const uint8_t cls = doc::class_of(r);
        if (cls != 0x01 && cls != 0x02 && cls != 0x0C) continue;
        const int op = doc::opcode_of(r);
        const std::string text = "1" + mnemonic(r) + std::to_string(kValue);
        SCOPED_TRACE(text);
        Script s;
        s.select(1);
        std::string expected = "1" + std::string(r.name);
        if (cls == 0x01) {
            const doc::Command shape = doc::command_shape(kVocabulary, op);
            ASSERT_EQ(shape, doc::Command::Bare) << "every action is a bare command";
            s.command_with_words(op, 0, 0);
            if (op == 63) s.command_with_words(16, 0, 2).command_with_words(26, 0, 0);
        } else if (cls == 0x02) {
            const doc::Reply shape = doc::reply_shape(kVocabulary, op);
            ASSERT_NE(shape, doc::Reply::Refused);
            s.read_with_words(op, kReply, doc::words(shape));
            expected += shape == doc::Reply::SignedWord ? "-2" : "65534";
        } else {
            const doc::Command shape = doc::command_shape(kVocabulary, op);
            ASSERT_NE(shape, doc::Command::Refused);
            s.command_with_words(op, kValue, doc::words(shape)).command_with_words(26, 0, 0);
        }
        lib().CurrentAxis = kNoAxis;
        bus.expect(s);
        char report[kWorkReportSize];
        std::memset(report, 'X', sizeof report);
        translate(text.c_str(), report);
        EXPECT_EQ(std::string(report, strnlen(report, sizeof report)), expected);
        EXPECT_TRUE(bus.finished());
        ++rows;
    }
    // The generic rows of the documented table: 29 actions, 24 reads and 14 parameters in the
    // full table; axdrv_a's adds the actions MN, CLP (for STP) and SOT, the read GV and the
    // parameter DV, and lacks SAP.
    EXPECT_EQ(rows, AXDRV_GEN == 1 ? (29 + 3) + (24 + 1) + (14 + 1 - 1) : 29 + 24 + 14);
}

}  // namespace
}  // namespace tx390::test
