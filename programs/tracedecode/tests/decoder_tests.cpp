// The decoder on small traces: transactions, checksum verdicts, poll summaries, violations and
// unreadable input.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "decoder.h"
#include "opcode_names.h"

namespace {

// Feeds literal traces to tracedecode::decode through in-memory streams and compares the report
// text and the counts in Outcome with exact expectations. Most tests go through the decode helper,
// which returns both results in one Decoded, and through body, which cuts off the summary so that
// expected strings hold just the report lines. The two tests that define their own stream buffer
// call the decoder directly, because they must control what a read does or count it. The opcode
// name tests use the lookup functions without any trace. No state is shared between tests, so
// their order does not matter.
struct Decoded {
    std::string text;
    tracedecode::Outcome outcome;
};

// A const char* trace converts to std::string and so ends at its first zero byte; a case that
// needs zero bytes must hold a std::string. When a Chip is passed, name lookup also finds
// tracedecode::decode, but that one takes streams and cannot match these arguments.
Decoded decode(const std::string& trace, int axes = 4,
               tracedecode::Chip chip = tracedecode::Chip::either) {
    std::istringstream in(trace);
    std::ostringstream out;
    tracedecode::Options o;
    o.axes = axes;
    o.chip = chip;
    Decoded d;
    d.outcome = tracedecode::decode(in, out, o);
    d.text = out.str();
    return d;
}

// The output without its summary line.
std::string body(const Decoded& d) {
    // The search runs from the end, so an earlier "summary:" in the report would not cut it short.
    // After an input error there is no summary, and the text comes back whole.
    const auto cut = d.text.rfind("summary:");
    return cut == std::string::npos ? d.text : d.text.substr(0, cut);
}

// The four data bytes form the value high byte first: 1*65536 + 212*256 + 192 = 120000. The
// checksum adds 16-bit words: 17 + 1 + 54464 = 54482, which is read back as 212, 210. The six
// polls are the one before the opcode, one before each data byte and one before the checksum. The
// report line carries number 2, where the opcode stands, not the line of the first poll.
TEST(Decoder, CommandWithPacingAndChecksum) {
    const Decoded d = decode(
        "in command 128\n"
        "out command 17\n"
        "in command 128\n"
        "out data 0\n"
        "in command 128\n"
        "out data 1\n"
        "in command 128\n"
        "out data 212\n"
        "in command 128\n"
        "out data 192\n"
        "in command 128\n"
        "in data 212\n"
        "in data 210\n");
    EXPECT_EQ(body(d), "2: command 17 (SV: set velocity) value 120000 checksum ok [polls 6]\n");
    EXPECT_EQ(d.outcome.transactions, 1);
    EXPECT_EQ(d.outcome.violations, 0);
    EXPECT_NE(d.text.find("summary: 1 transactions, 0 violations"), std::string::npos);
}

TEST(Decoder, ChecksumVerdicts) {
    struct Case {
        const char* trace;
        const char* line;
    };
    // The sum of opcode and data words is kept to 16 bits: 16 + 65535 + 65535 = 131086, which
    // leaves 14. A bare command's checksum is its opcode alone, as with 26. In the last case the
    // reply is the bitwise complement of the right sum (65535 - 54482 = 11053), and it must still
    // be called BAD.
    const Case cases[] = {
        {"out command 16\nout data 255*4\nin data 0\nin data 14\n",
         "1: command 16 (MA: set target position) value -1 checksum ok\n"},
        {"out command 56\nout data 0\nout data 4\nin data 0\nin data 60\n",
         "1: command 56 (SST) value 4 checksum ok\n"},
        // The chip sums only the word it received: 37 + 78, whatever the host meant.
        {"out command 37\nout data 0\nout data 78\nin data 0\nin data 116\n",
         "1: command 37 (DP: set proportional gain) value 78 checksum BAD (expected 115 got "
         "116)\n"},
        {"out command 26\nin data 0\nin data 26\n", "1: command 26 (update) checksum ok\n"},
        {"out command 17\nout data 0\nout data 1\nout data 212\nout data 192\n"
         "in data 43\nin data 45\n",
         "1: command 17 (SV: set velocity) value 120000 checksum BAD (expected 54482 got 11053)\n"},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.trace);
        EXPECT_EQ(body(d), c.line) << c.trace;
        EXPECT_EQ(d.outcome.violations, 0) << "a wrong checksum is the chip's answer, not a "
                                              "protocol violation";
    }
}

TEST(Decoder, ReadShapes) {
    // The same bytes 255, 254 give -2 as a signed word (opcode 96) and 65534 as a plain one (49).
    // The long read is signed too: 128, 0, 0, 0 is the smallest 32-bit number. The last read shows
    // that values may be hexadecimal: 0x18 is 24, and 24*256 = 6144. A read has no checksum phase,
    // so the next opcode may follow its last reply byte at once.
    const Decoded d = decode(
        "out command 96\nin data 255\nin data 254\n"
        "out command 49\nin data 255\nin data 254\n"
        "out command 55\nin data 128\nin data 0\nin data 0\nin data 0\n"
        "out command 108\nin data 0x18\nin data 0\n");
    EXPECT_EQ(body(d),
              "1: read 96 (TF: position error) -> -2\n"
              "4: read 49 (TS: status word) -> 65534\n"
              "7: read 55 (TP: actual position) -> -2147483648\n"
              "12: read 108 (VE: version word) -> 6144\n");
    EXPECT_EQ(d.outcome.violations, 0);
}

// The opcodes in which the two chips differ, in each vocabulary: the older chip's 61 (bare) and
// 90 (word read), the newer chip's 77 (two words) and 58 (signed word), and 96, a signed word on
// the newer chip and a plain one on the older.
TEST(Decoder, EachChipsVocabulary) {
    using tracedecode::Chip;
    // Both exchanges are complete and correct for the older chip, so any violation comes from the
    // vocabulary alone.
    const std::string older_only =
        "out command 61\nin data 0\nin data 61\n"
        "out command 90\nin data 255\nin data 254\n";
    // The checksum is 77 + 0 + 5 = 82. Opcode 58 has a shape in the decoder but no name, so its
    // report line shows the bare number.
    const std::string newer_only =
        "out command 77\nout data 0\nout data 0\nout data 0\nout data 5\n"
        "in data 0\nin data 82\n"
        "out command 58\nin data 255\nin data 254\n";
    const std::string word_96 = "out command 96\nin data 255\nin data 254\n";
    struct Case {
        Chip chip;
        // Refers to the strings above instead of copying them; they must outlive the case array.
        const std::string& trace;
        long long violations;
        const char* shown;  // a line of the output
    };
    // The violation counts equal the number of trace lines when the chip knows neither opcode: 6
    // lines in older_only and 10 in newer_only. After an unknown opcode the decoder expects no
    // data, so each byte that follows is one more violation, until the next opcode, which is
    // unknown too.
    const Case cases[] = {
        {Chip::older, older_only, 0, "4: read 90 (GV) -> 65534\n"},
        {Chip::either, older_only, 0, "1: command 61 (SOT) checksum ok\n"},
        // An unknown opcode, and every byte of its exchange out of step.
        {Chip::newer, older_only, 6, "1: VIOLATION: unknown opcode 61\n"},
        {Chip::newer, newer_only, 0,
         "1: command 77 (SAP: set actual position) value 5 checksum ok\n"},
        {Chip::either, newer_only, 0, "8: read 58 -> -2\n"},
        {Chip::older, newer_only, 10, "1: VIOLATION: unknown opcode 77\n"},
        {Chip::older, word_96, 0, "1: read 96 (TF: position error) -> 65534\n"},
        {Chip::newer, word_96, 0, "1: read 96 (TF: position error) -> -2\n"},
        {Chip::either, word_96, 0, "1: read 96 (TF: position error) -> -2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const Decoded d = decode(c.trace, 4, c.chip);
        // Just one line of each report is looked for; the violation count stands for the rest of
        // it.
        EXPECT_NE(d.text.find(c.shown), std::string::npos) << d.text;
        EXPECT_EQ(d.outcome.violations, c.violations) << d.text;
    }
}

// The driver's setQMC of 57 still runs its checksum phase, which the reset does not offer: the
// two reads are no violation, and they end the reset's exchange.
TEST(Decoder, ChecksumPhaseAfterAReset) {
    // The first two reads are gathered into one report line under the reset's own line number,
    // with the poll between them and the reset counted. The reset is already reported by then,
    // since the checksum phase is optional: SelectResetAndRawPorts has a reset with no reads after
    // it and no violation.
    const Decoded d = decode(
        "out command 57\nin command 128\nin data 0\nin data 0\n"
        "in data 0\n");
    EXPECT_EQ(body(d),
              "1: reset (57)\n"
              "1: reset (57) checksum phase read: nothing offered [polls 1]\n"
              "5: VIOLATION: data byte read with nothing pending\n");
    EXPECT_EQ(d.outcome.violations, 1) << "a third read is one too many";
}

TEST(Decoder, SelectResetAndRawPorts) {
    const Decoded d = decode(
        "# InitBoard-like start\n"
        "\n"
        "  out command 1\n"
        "out command 57\n"
        "out config 9\r\n"
        "out digital 192\n"
        "in digital 5\n"
        "in config 255\n"
        "out other 3\n"
        "out command 5\n"
        "in data 0\n"
        "in data 7\n");
    EXPECT_EQ(body(d),
              "3: select 1\n"
              "4: reset (57)\n"
              "5: config write 9\n"
              "6: digital write 192\n"
              "7: digital read 5\n"
              "8: config read 255\n"
              "9: other port write 3\n"
              "10: read 5 -> 7\n");
    EXPECT_EQ(d.outcome.violations, 0);
    // The same byte 5 now lies within 1..8, so it is a select and awaits no reply.
    EXPECT_EQ(body(decode("out command 5\n", 8)), "1: select 5\n") << "eight axes";
}

TEST(Decoder, PollRunsAreSummarised) {
    const Decoded d = decode(
        "in command 0*5000\n"
        "in command 1 *3\n"
        "in command 129\n"
        "out command 26\n"
        "in command 128\n"
        "in data 0\n"
        "in data 26\n"
        "in command 0x81*2\n");
    EXPECT_EQ(body(d),
              "1: ready poll x5003: not ready (last 0x01)\n"
              "4: command 26 (update) checksum ok [polls 2]\n"
              "8: ready poll x2: ready (last 0x81)\n");
    EXPECT_EQ(d.outcome.violations, 0) << "the wait ended ready before the write";
}

TEST(Decoder, ProtocolViolations) {
    struct Case {
        const char* what;
        const char* trace;
        const char* output;
    };
    // A transaction's line carries the number where it began, a violation's the number where it
    // was noticed: the command cut short shows 1, then 4. The broken exchange is reported before
    // the command that broke it. An exchange still open at the end of the trace is reported there,
    // under the last line's number. A byte written while not ready still counts as data, so
    // command 56 gets its value 4, and a read that comes too early does not use up a data byte: "0
    // of 2".
    const Case cases[] = {
        {"byte written while not ready", "in command 0*5000\nout command 51\n",
         "1: ready poll x5000: not ready (last 0x00)\n"
         "2: VIOLATION: command byte 51 written while not ready\n"
         "2: command 51 (CLR: clear event bits) checksum not read\n"
         "2: VIOLATION: checksum of command 51 not read\n"},
        {"data byte written while not ready",
         "out command 56\nin command 0\nout data 0\nin command 128\nout data 4\n"
         "in data 0\nin data 60\n",
         "2: ready poll x1: not ready (last 0x00)\n"
         "3: VIOLATION: data byte 0 written while not ready\n"
         "1: command 56 (SST) value 4 checksum ok [polls 1]\n"},
        {"command cut short",
         "out command 17\nout data 0\nout data 1\nout command 26\n"
         "in data 0\nin data 26\n",
         "1: command 17 (SV: set velocity) cut short after 2 of 4 data bytes\n"
         "4: VIOLATION: command 17 cut short\n"
         "4: command 26 (update) checksum ok\n"},
        {"checksum not read", "out command 51\nout command 1\n",
         "1: command 51 (CLR: clear event bits) checksum not read\n"
         "2: VIOLATION: checksum of command 51 not read\n"
         "2: select 1\n"},
        {"half a checksum", "out command 51\nin data 0\n",
         "1: command 51 (CLR: clear event bits) checksum not read\n"
         "2: VIOLATION: checksum of command 51 not read\n"},
        {"reply cut short", "out command 55\nin data 0\nout command 57\n",
         "1: read 55 (TP: actual position) cut short after 1 of 4 bytes\n"
         "3: VIOLATION: reply to 55 not read in full\n"
         "3: reset (57)\n"},
        {"data written out of step", "out data 7\n",
         "1: VIOLATION: data byte 7 written out of step\n"},
        {"data read with nothing pending", "in data 0\n",
         "1: VIOLATION: data byte read with nothing pending\n"},
        {"read while a command awaits data", "out command 56\nin data 0\n",
         "2: VIOLATION: data byte read while command 56 awaits data\n"
         "1: command 56 (SST) cut short after 0 of 2 data bytes\n"
         "2: VIOLATION: command 56 cut short\n"},
        {"unknown opcode", "out command 200\n",
         "1: unknown opcode 200\n"
         "1: VIOLATION: unknown opcode 200\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(c.trace);
        EXPECT_EQ(body(d), c.output);
        EXPECT_GT(d.outcome.violations, 0);
    }
}

// However long a run, its report is short: the repeats that finish an exchange one by one, then
// once, with their number, the lines that every further repeat reports alike.
TEST(Decoder, RunsAreReportedOnceWithTheirCount) {
    // The two counts expect each repeat to be counted, not each line of the report.
    struct Case {
        const char* what;
        const char* trace;
        const char* output;
        long long transactions;
        long long violations;
    };
    // In the run 255*6 four bytes complete the value and two are out of step; the command's own
    // line comes later because it waits for the checksum. In 17*3 the second and third repeats
    // each cut their predecessor, giving (x2), and the end of the trace cuts the third, which is
    // why its lines stand apart. In 7*5 each repeat breaks two rules, so 5 repeats make 10
    // violations.
    const Case cases[] = {
        {"the longest run, all out of step", "out data 0*1000000000\n",
         "1: VIOLATION: data byte 0 written out of step (x1000000000)\n", 0, 1000000000},
        {"the polls go with the first repeat only", "in command 128\nout config 9*3\n",
         "2: config write 9 [polls 1]\n"
         "2: config write 9 (x2)\n",
         3, 0},
        {"a run that finishes the data and goes on",
         "out command 16\nout data 255*6\nin data 0\nin data 14\n",
         "2: VIOLATION: data byte 255 written out of step (x2)\n"
         "1: command 16 (MA: set target position) value -1 checksum ok\n",
         1, 2},
        {"a run that finishes the reply and goes on", "out command 55\nin data 0*6\n",
         "1: read 55 (TP: actual position) -> 0\n"
         "2: VIOLATION: data byte read with nothing pending (x2)\n",
         1, 2},
        {"each command cuts the one before short", "out command 17*3\n",
         "1: command 17 (SV: set velocity) cut short after 0 of 4 data bytes (x2)\n"
         "1: VIOLATION: command 17 cut short (x2)\n"
         "1: command 17 (SV: set velocity) cut short after 0 of 4 data bytes\n"
         "1: VIOLATION: command 17 cut short\n",
         3, 3},
        {"the first repeat differs only where it does not show", "out command 200*3\n",
         "1: unknown opcode 200 (x3)\n"
         "1: VIOLATION: unknown opcode 200 (x3)\n",
         3, 3},
        {"two violations in each repeat", "in command 0\nout data 7*5\n",
         "1: ready poll x1: not ready (last 0x00)\n"
         "2: VIOLATION: data byte 7 written while not ready (x5)\n"
         "2: VIOLATION: data byte 7 written out of step (x5)\n",
         0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(c.trace);
        EXPECT_EQ(body(d), c.output);
        EXPECT_EQ(d.outcome.transactions, c.transactions);
        EXPECT_EQ(d.outcome.violations, c.violations);
    }
}

TEST(Decoder, UnreadableInputNamesTheLine) {
    struct Case {
        const char* trace;
        // Only the start of the expected message; the decoder's text may go on after it.
        const char* error;
    };
    // The first case has a good line before the bad one, to show that the number is that of the
    // failing line. A repeat count of 0 is refused rather than taken as no access, and a second
    // word must begin with '*' to count as a repeat.
    const Case cases[] = {
        {"out command 1\nsideways data 1\n", "line 2: direction must be 'in' or 'out'"},
        {"in status 1\n", "line 1: unknown port 'status'"},
        {"out data 256\n", "line 1: value must be 0..255"},
        {"out data -1\n", "line 1: value must be 0..255"},
        {"out data 1*0\n", "line 1: repeat count must be"},
        {"out data 1 *x\n", "line 1: repeat count must be"},
        {"out data\n", "line 1: expected '<in|out>"},
        {"out data 1 2\n", "line 1: expected '<in|out>"},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.trace);
        EXPECT_FALSE(d.outcome.input_ok) << c.trace;
        EXPECT_EQ(d.outcome.input_error.rfind(c.error, 0), 0u)
            << c.trace << " gave: " << d.outcome.input_error;
    }
}

// A line is read up to the cap and no further: a longer one is an error named by its number
// (however long it is, the decoder holds no more of it), except a comment, which is skipped
// whatever its length: a killed program leaves its mapped window's rest as one long comment.
TEST(Decoder, LinesLongerThanTheCap) {
    // "out data 1" has 10 characters, so with these blanks the line is exactly 4096 long, and one
    // more blank puts it past the cap. The length is that of the raw line, trailing blanks
    // included, though they mean nothing to the access.
    const std::string cap_blanks(tracedecode::kMaxLineLength - 10, ' ');  // beside "out data 1"
    struct Case {
        const char* what;
        // A std::string and not a const char*, so that the case of zero bytes keeps its full
        // length.
        std::string trace;
        const char* error;  // null: decoded
    };
    // Story lines do not share the exemption of other comments: "# call " and 4096 more characters
    // make 4103, an error. The blank rest of 2 MiB stands between two accesses, so decoding must
    // go on correctly after it, while the last case ends the input inside the comment.
    const Case cases[] = {
        {"an access line at the cap", "out data 1" + cap_blanks + "\nout data 2\n", nullptr},
        {"an access line past the cap", "out data 1\nout data 1" + cap_blanks + " \n",
         "line 2: longer than 4096 characters"},
        {"a story line past the cap", "# call " + std::string(4096, 'x') + "\n",
         "line 1: longer than 4096 characters"},
        {"a line of zero bytes", std::string(10000, '\0'), "line 1: longer than 4096 characters"},
        {"a window's blank rest", "out data 1\n#" + std::string(2 << 20, ' ') + "\nout data 2\n",
         nullptr},
        {"a comment past the cap without a line break",
         "out data 1\nout data 2\n#" + std::string(9000, ' '), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(c.trace);
        if (c.error == nullptr) {
            EXPECT_TRUE(d.outcome.input_ok) << d.outcome.input_error;
            // Each accepted trace has two data writes. A count of 2 shows that neither was lost,
            // in particular the one that follows a long comment.
            EXPECT_EQ(d.outcome.violations, 2) << d.text;  // each data byte is out of step
        } else {
            EXPECT_FALSE(d.outcome.input_ok);
            EXPECT_EQ(d.outcome.input_error, c.error);
        }
    }
}

// A trace without line breaks (a sparse file of zero bytes, say) is read no further than the
// cap: the decoder's memory does not grow with the input.
TEST(Decoder, ALineWithoutEndIsNotReadToItsEnd) {
    // Serves zero bytes, 64 MiB in all, counting them.
    class Zeros : public std::streambuf {
      public:
        // Counts whole blocks handed to the stream, which can be more than the decoder consumed.
        std::size_t served = 0;

      protected:
        // The stream calls this when the current block is used up. It offers the next block and
        // returns that block's first character without consuming it; 0 is a valid character here,
        // distinct from eof.
        int_type underflow() override {
            // The supply is finite so that a decoder reading on to the end would fail the check on
            // served rather than run forever.
            if (served >= (std::size_t{64} << 20)) return traits_type::eof();
            served += sizeof block_;
            setg(block_, block_, block_ + sizeof block_);
            return 0;
        }

      private:
        char block_[4096] = {};
    };
    Zeros zeros;
    std::istream in(&zeros);
    std::ostringstream out;
    const tracedecode::Outcome o = tracedecode::decode(in, out, tracedecode::Options{});
    EXPECT_FALSE(o.input_ok);
    EXPECT_EQ(o.input_error, "line 1: longer than 4096 characters");
    // Finding the line too long takes 4097 characters, hence two blocks or 8 KiB. The limit of 64
    // KiB leaves room for buffering and is still far below the 64 MiB on offer.
    EXPECT_LE(zeros.served, std::size_t{64} << 10);
    EXPECT_EQ(out.str(), "");
}

// The library's story lines are passed through where they stand, other comments are left out,
// and neither kind is a transaction or a violation.
TEST(Decoder, StoryLinesArePassedThrough) {
    const Decoded d = decode(
        "# tx390 bus trace\n"
        "# load axdrv_b\n"
        "# base 528\n"
        "# call getQMC(49)\n"
        "in command 128\n"
        "out command 49\n"
        "# a note that is not the library's\n"
        "in command 128\n"
        "in data 1\n"
        "in data 1\n"
        "# return getQMC = 257\n"
        "# call setQMC(26, 0)\n"
        "in command 0*2\n"
        "# return setQMC\n"
        "#                                            \n");
    EXPECT_EQ(body(d),
              "2: # load axdrv_b\n"
              "3: # base 528\n"
              "4: # call getQMC(49)\n"
              "6: read 49 (TS: status word) -> 257 [polls 2]\n"
              "11: # return getQMC = 257\n"
              "12: # call setQMC(26, 0)\n"
              "13: ready poll x2: not ready (last 0x00)\n"
              "14: # return setQMC\n");
    EXPECT_EQ(d.outcome.transactions, 1);
    EXPECT_EQ(d.outcome.violations, 0);
}

// Every opcode that the command table carries is named by its rows, as the opcode vocabulary
// lists them by shape.
TEST(OpcodeNames, EveryOpcodeOfARowIsNamedByItsRows) {
    struct Case {
        int opcode;
        const char* rows;
    };
    // A second list kept by hand, so that a wrong number or name in the decoder's table shows up
    // here; a new row needs an entry in both. Opcodes 26 and 91 are absent because they have no
    // row, and are covered by the next test.
    const Case cases[] = {
        // two-word commands
        {16, "MA"},
        {17, "SV"},
        {18, "SA"},
        {19, "SJ"},
        {20, "SRA"},
        {22, "SB"},
        {77, "SAP"},
        // one-word commands
        {21, "SMA"},
        {37, "DP"},
        {38, "DI"},
        {39, "DD"},
        {40, "DL"},
        {41, "SPE"},
        {43, "DF"},
        {47, "SIM"},
        {50, "RTI"},
        {56, "SST"},
        {42, "DV"},  // axdrv_a's table
        {98, "SMO"},
        {102, "SLS"},
        // bare commands
        {9, "SPT"},
        {10, "SPV"},
        {11, "SPS"},
        {12, "SPG"},
        {23, "SBT"},
        {24, "SBP"},
        {25, "SBN"},
        {27, "SBA"},
        {28, "SBC"},
        {33, "SFP"},
        {34, "SFV"},
        {51, "CLR"},
        {57, "RT"},
        {59, "SOH"},
        {60, "SOP"},
        {61, "SOT"},  // axdrv_a's table
        {63, "DH"},
        {64, "AF"},
        {65, "AN"},
        {66, "MF"},
        {67, "MN"},
        {68, "ASF"},
        {69, "ASN"},
        {70, "STP"},
        {71, "SYN"},
        {92, "SAN"},
        {93, "SAF"},
        {100, "SCI"},
        {101, "SCH"},
        {109, "SBF"},
        {112, "LE"},
        {113, "LD"},
        // long reads
        {29, "GPP"},
        {30, "GPV"},
        {54, "GIP/TX"},
        {55, "TP"},
        {62, "GTI"},
        {74, "TT"},
        {75, "TY"},
        {76, "TL"},
        {87, "GB"},
        {88, "GJ"},
        {89, "GRA"},
        // word reads
        {48, "GIR"},
        {49, "TS"},
        {73, "GMO"},
        {79, "GMA"},
        {80, "GP"},
        {81, "GI"},
        {82, "GD"},
        {83, "GL"},
        {84, "GF"},
        {85, "GPE"},
        {86, "GIM"},
        {97, "GT"},
        {90, "GV"},  // axdrv_a's table
        {103, "GLS"},
        {108, "VE"},
        {110, "GOM"},
        // signed word reads
        {46, "GSI"},
        {96, "TF"},
    };
    for (const Case& c : cases) {
        const std::string name = tracedecode::opcode_name(static_cast<std::uint8_t>(c.opcode));
        const std::string rows = c.rows;
        // The name is either the rows alone ("GL") or the rows, a colon and the meaning ("SV: set
        // velocity"). The ": " in the comparison matters: without it "SBT" would pass for "SB".
        EXPECT_TRUE(name == rows || name.rfind(rows + ": ", 0) == 0)
            << "opcode " << c.opcode << " is named \"" << name << "\", not by " << rows;
    }
}

// Opcodes of no row: the two update commands by what they do, the others by number alone.
TEST(OpcodeNames, OpcodesOfNoRow) {
    struct Case {
        int opcode;
        const char* shown;
    };
    // Without a name the number stands alone, with no empty brackets. Having no name does not make
    // an opcode unknown to the decoder: 5 and 58 are decoded as reads in the tests above.
    const Case cases[] = {
        {26, "26 (update)"},
        {91, "91 (update the axes of the mask)"},
        {5, "5"},
        {6, "6"},
        {58, "58"},
        {104, "104"},
        {0, "0"},
        {200, "200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracedecode::named_opcode(static_cast<std::uint8_t>(c.opcode)), c.shown);
}

// A read error ends the decoding: what was decoded stays written, but no summary claims that
// the trace was clean.
TEST(Decoder, ReadErrorEndsTheDecoding) {
    // Serves its text, then fails as a disk does.
    class FailingBuffer : public std::streambuf {
      public:
        // The get area points into text_, so it is set after the member has taken the string, and
        // the object must stay where it is: a copy would not point at its own text. All the text
        // is offered at once, so underflow is first called when it is used up.
        explicit FailingBuffer(std::string text) : text_(std::move(text)) {
            setg(text_.data(), text_.data(), text_.data() + text_.size());
        }

      protected:
        // The standard stream's input functions catch an exception from the buffer and set badbit.
        // Returning eof here would look like an ordinary end of input instead.
        int_type underflow() override { throw std::ios_base::failure("disk error"); }

      private:
        std::string text_;
    };
    FailingBuffer buffer("out config 9\nout con");
    std::istream in(&buffer);
    std::ostringstream out;
    const tracedecode::Outcome o = tracedecode::decode(in, out, tracedecode::Options{});
    EXPECT_FALSE(o.input_ok);
    EXPECT_EQ(o.input_error, "read error after line 1");
    EXPECT_EQ(out.str(), "1: config write 9\n");
}

}  // namespace
