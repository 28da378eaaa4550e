// Traces recorded against the simulated chip, paced the way a driver paces its bytes, decode to
// the transactions that were sent and to no violation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "decoder.h"
#include "tx390sim.h"

namespace {

// Drives the simulated board and writes every access in trace form, runs folded with *N.
class Recorder {
  public:
    // The offset counts from port 528: 0 is data, 1 command, 2 config and 3 digital, in the order
    // of the names in log(). The value is logged after the access, so the trace holds what the
    // board really answered.
    std::uint8_t in(std::uint16_t offset) {
        const std::uint8_t v = tx390sim_port_in(static_cast<std::uint16_t>(528 + offset));
        log("in", offset, v);
        return v;
    }
    void out(std::uint16_t offset, std::uint8_t v) {
        tx390sim_port_out(static_cast<std::uint16_t>(528 + offset), v);
        log("out", offset, v);
    }
    bool wait_ready() {
        // Bit 7 of the command port is the ready flag. Each poll is logged, and the bound of 5000
        // keeps a board that never gets ready from hanging the test; the fault test expects
        // exactly that number in its output.
        for (int i = 0; i < 5000; ++i)
            if (in(1) & 0x80) return true;
        return false;
    }
    // Sends the opcode, then the value high byte first, polling before each byte, then reads the
    // two checksum bytes. Results of the polls before the writes are ignored on purpose of the
    // trace: a dropped ready bit leads to blind writes, which the fault test needs.
    void send(std::uint8_t op, std::int32_t value, int data_bytes) {
        wait_ready();
        out(1, op);
        for (int i = data_bytes - 1; i >= 0; --i) {
            wait_ready();
            // The shift is done unsigned so that a negative value gives its two's complement
            // bytes: -5 goes out as 255, 255, 255, 251.
            out(0, static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        }
        // Without ready the checksum stays unread, which the decoder reports as "checksum not
        // read".
        if (!wait_ready()) return;
        in(0);
        in(0);
    }
    // Each word is one poll and two data reads. The values are not returned; they are found only
    // in the trace.
    void read(std::uint8_t op, int words) {
        wait_ready();
        out(1, op);
        for (int w = 0; w < words; ++w) {
            wait_ready();
            in(0);
            in(0);
        }
    }
    void select(std::uint8_t axis) {
        wait_ready();
        out(1, axis);
    }
    std::string text() {
        flush();
        return trace_.str();
    }

  private:
    void log(const char* dir, std::uint16_t offset, std::uint8_t v) {
        static const char* const ports[] = {"data", "command", "config", "digital"};
        const std::string line = std::string(dir) + " " + ports[offset] + " " + std::to_string(v);
        // Equal neighbours are only counted, so 5000 polls that read 0 become the single line "in
        // command 0*5000".
        if (line == last_) {
            ++count_;
            return;
        }
        flush();
        last_ = line;
        count_ = 1;
    }
    void flush() {
        // A zero count means nothing is pending: before the first access, or when text() is called
        // twice in a row.
        if (count_ == 0) return;
        trace_ << last_;
        if (count_ > 1) trace_ << "*" << count_;
        trace_ << "\n";
        count_ = 0;
    }
    std::ostringstream trace_;
    std::string last_;
    int count_ = 0;
};

// Decodes with default options and replaces the contents of out with the decoder's text.
tracedecode::Outcome decode(const std::string& trace, std::string& out) {
    std::istringstream in(trace);
    std::ostringstream o;
    const tracedecode::Outcome r = tracedecode::decode(in, o, tracedecode::Options{});
    out = o.str();
    return r;
}

TEST(RoundTrip, DriverLikeExchangesDecodeCleanly) {
    ASSERT_EQ(tx390sim_configure("mode=fast"), 0);
    Recorder r;
    // The reset goes out without a poll, which is why its expected line shows no poll count.
    r.out(1, 57);
    r.select(2);
    r.send(17, 120000, 4);
    r.send(37, 78, 2);
    // This position is read back by command 55 below, so the decoded read must show -5.
    r.send(77, -5, 4);
    r.send(26, 0, 0);
    r.read(55, 2);
    r.read(96, 1);
    r.out(3, 0xC1);
    std::string out;
    const tracedecode::Outcome o = decode(r.text(), out);
    ASSERT_TRUE(o.input_ok) << o.input_error;
    EXPECT_EQ(o.violations, 0) << out;
    // Poll counts follow from send(): four data bytes take 1 + 4 + 1 = 6 polls, two take 4, none
    // takes 2.
    for (const char* expected :
         {": reset (57)", ": select 2 [polls 1]",
          ": command 17 (SV: set velocity) value 120000 checksum ok [polls 6]",
          ": command 37 (DP: set proportional gain) value 78 checksum ok [polls 4]",
          ": command 77 (SAP: set actual position) value -5 checksum ok",
          ": command 26 (update) checksum ok [polls 2]",
          ": read 55 (TP: actual position) -> -5 [polls 3]", ": read 96 (TF: position error) -> 0",
          ": digital write 193", "summary: 9 transactions, 0 violations"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << " missing in\n" << out;
}

TEST(RoundTrip, FaultsShowInTheDecoding) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=bad_checksum"), 0);
    Recorder bad;
    bad.send(26, 0, 0);
    std::string out;
    decode(bad.text(), out);
    // 65509 is 65535 - 26, the 16-bit complement of the right sum.
    EXPECT_NE(out.find("command 26 (update) checksum BAD (expected 26 got 65509)"),
              std::string::npos)
        << out;

    // The ready bit drops in mid-command: the host's blind bytes are flagged.
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=drop_ready:2"), 0);
    Recorder drop;
    drop.send(17, 120000, 4);
    const tracedecode::Outcome o = decode(drop.text(), out);
    // 120000 is sent as 0, 1, 212, 192, and the last two bytes go out blind, hence at least two
    // violations.
    EXPECT_GE(o.violations, 2) << out;
    EXPECT_NE(out.find("ready poll x5000: not ready (last 0x00)"), std::string::npos) << out;
    EXPECT_NE(out.find("VIOLATION: data byte 212 written while not ready"), std::string::npos)
        << out;
    EXPECT_NE(out.find("command 17 (SV: set velocity) value 120000 checksum not read"),
              std::string::npos)
        << out;
}

}  // namespace
