#include "decoder.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "opcode_names.h"
#include "qmc_shapes.h"

namespace tracedecode {

namespace {

// other: a port outside the four, which the trace names so and the board does not answer.
enum class Port { data, command, config, digital, other };

struct Access {
    bool in = false;
    Port port = Port::data;
    std::uint8_t value = 0;
    std::uint64_t repeat = 1;
};

// The shape of an opcode in the vocabulary the options chose.
qmc::Shape shape_in(Chip chip, std::uint8_t op) {
    switch (chip) {
        case Chip::newer:
            return qmc::shape_of(qmc::Chip::newer, op);
        case Chip::older:
            return qmc::shape_of(qmc::Chip::older, op);
        case Chip::either:
            break;
    }
    const qmc::Shape newer = qmc::shape_of(qmc::Chip::newer, op);
    return newer != qmc::Shape::none ? newer : qmc::shape_of(qmc::Chip::older, op);
}

// Either chip's vocabulary gives each opcode one data length, so "either" decodes both.
constexpr bool vocabularies_agree_on_lengths() {
    for (int op = 0; op < 256; ++op) {
        const qmc::Shape n = qmc::newer_shapes[op];
        const qmc::Shape o = qmc::older_shapes[op];
        if (n == qmc::Shape::none || o == qmc::Shape::none) continue;
        if (qmc::is_command(n) != qmc::is_command(o) || qmc::data_bytes(n) != qmc::data_bytes(o))
            return false;
    }
    return true;
}
static_assert(vocabularies_agree_on_lengths());

std::string hex2(unsigned v) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

bool parse_number(std::string_view s, std::uint64_t max, std::uint64_t& out) {
    int radix = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, radix);
    return ec == std::errc{} && end == s.data() + s.size() && out <= max;
}

// Splits a line into words; returns false with a reason when it is not an access.
bool parse_access(std::string_view line, Access& a, std::string& why) {
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.size() == 4 && words[3].starts_with('*')) {
        // "<value> *N": fold the count into the value word
    } else if (words.size() != 3) {
        why = "expected '<in|out> <data|command|config|digital|other> <value>[*N]'";
        return false;
    }
    if (words[0] == "in")
        a.in = true;
    else if (words[0] == "out")
        a.in = false;
    else {
        why = "direction must be 'in' or 'out', not '" + std::string(words[0]) + "'";
        return false;
    }
    if (words[1] == "data")
        a.port = Port::data;
    else if (words[1] == "command")
        a.port = Port::command;
    else if (words[1] == "config")
        a.port = Port::config;
    else if (words[1] == "digital")
        a.port = Port::digital;
    else if (words[1] == "other")
        a.port = Port::other;
    else {
        why = "unknown port '" + std::string(words[1]) + "'";
        return false;
    }
    std::string_view value = words[2];
    std::string_view count;
    if (words.size() == 4) {
        count = words[3].substr(1);
    } else if (const auto star = value.find('*'); star != std::string_view::npos) {
        count = value.substr(star + 1);
        value = value.substr(0, star);
    }
    std::uint64_t v = 0;
    if (!parse_number(value, 255, v)) {
        why = "value must be 0..255, not '" + std::string(value) + "'";
        return false;
    }
    a.value = static_cast<std::uint8_t>(v);
    a.repeat = 1;
    if (words.size() == 4 || words[2].find('*') != std::string_view::npos) {
        if (!parse_number(count, 1000000000, a.repeat) || a.repeat == 0) {
            why = "repeat count must be 1..1000000000, not '" + std::string(count) + "'";
            return false;
        }
    }
    return true;
}

class Decoder {
  public:
    Decoder(std::ostream& out, const Options& o) : out_(out), axes_(o.axes), chip_(o.chip) {}

    void access(const Access& a, long line) {
        line_ = line;
        if (a.in && a.port == Port::command) {
            status_reads(a.value, a.repeat, line);
            return;
        }
        end_polls();
        write_lines();
        repeats(a);
    }

    // A line of the library's story (a call, a return, the load step, a new base address),
    // passed through where it stands: what came before it is reported first.
    void story(std::string_view text, long line) {
        end_polls();
        write_lines();
        out_ << line << ": " << text << "\n";
    }

    Outcome finish() {
        end_polls();
        if (s_.pending != Pending::none) cut_short();
        if (s_.polls > 0) {
            emit(std::to_string(s_.poll_line) + ": ready poll x" + std::to_string(s_.polls) +
                 ": ready (last " + hex2(s_.last_status) + ")");
            s_.polls = 0;
        }
        write_lines();
        out_ << "summary: " << outcome_.transactions << " transactions, " << outcome_.violations
             << " violations\n";
        return outcome_;
    }

  private:
    // reset_checksum: after the reset opcode, whose checksum phase the host may still run (the
    // driver's setQMC of 57 reads two bytes that the chip does not offer).
    enum class Pending { none, data, checksum, reply, reset_checksum };

    // Everything the decoding of an access may change but the counts.
    struct State {
        // Status reads: the run in progress, and the successful ones not yet shown.
        std::uint64_t run = 0;
        long run_line = 0;
        std::uint64_t polls = 0;
        long poll_line = 0;
        std::uint8_t last_status = 0;
        bool ready = true;  // nothing read yet: assume the host knew

        // The exchange in progress.
        Pending pending = Pending::none;
        std::uint8_t op = 0;
        long start = 0;
        int need = 0;
        int got = 0;
        int words = 0;
        bool is_signed = false;
        std::uint32_t value = 0;
        std::uint32_t command_value = 0;

        bool operator==(const State&) const = default;
    };

    // The repeats of one access (*N), decoded one by one until a repeat leaves the state as it
    // found it: every later one would then report exactly the same. Repeats in a row that
    // report the same are written once with their number, so the output stays as short as the
    // trace however long the run.
    void repeats(const Access& a) {
        std::vector<std::string> alike;  // the report of the latest repeats,
        std::uint64_t times = 0;         // and how many reported it
        for (std::uint64_t left = a.repeat; left > 0; --left) {
            const State before = s_;
            const Outcome counted = outcome_;
            one(a);
            if (times > 0 && lines_ == alike) {
                ++times;
            } else {
                write(alike, times);
                alike = lines_;
                times = 1;
            }
            lines_.clear();
            if (left > 1 && s_ == before) {
                const auto more = static_cast<long long>(left - 1);
                outcome_.transactions += (outcome_.transactions - counted.transactions) * more;
                outcome_.violations += (outcome_.violations - counted.violations) * more;
                times += left - 1;
                break;
            }
        }
        write(alike, times);
    }

    // Lines reported `times` times, marked "(xN)" when that is more than once.
    void write(const std::vector<std::string>& lines, std::uint64_t times) {
        for (const std::string& line : lines) {
            out_ << line;
            if (times > 1) out_ << " (x" << times << ")";
            out_ << "\n";
        }
    }

    // The lines reported so far and not yet written.
    void write_lines() {
        write(lines_, 1);
        lines_.clear();
    }

    void emit(std::string line) { lines_.push_back(std::move(line)); }

    // Runs are kept all ready or all not ready, so a wait that ended ready still shows how
    // long the chip was busy.
    void status_reads(std::uint8_t value, std::uint64_t n, long line) {
        const bool ready = (value & 0x80) != 0;
        if (s_.run > 0 && ready != s_.ready) end_polls();
        write_lines();
        if (s_.run == 0) s_.run_line = line;
        s_.run += n;
        s_.last_status = value;
        s_.ready = ready;
    }

    // A run of status reads ends: a failed one is worth a line, a successful one is counted
    // with the transaction it paced.
    void end_polls() {
        if (s_.run == 0) return;
        if (!s_.ready) {
            emit(std::to_string(s_.run_line) + ": ready poll x" + std::to_string(s_.run) +
                 ": not ready (last " + hex2(s_.last_status) + ")");
        } else {
            if (s_.polls == 0) s_.poll_line = s_.run_line;
            s_.polls += s_.run;
        }
        s_.run = 0;
    }

    void violation(const std::string& what) {
        ++outcome_.violations;
        emit(std::to_string(line_) + ": VIOLATION: " + what);
    }

    void transaction(long line, const std::string& text) {
        ++outcome_.transactions;
        std::string shown = std::to_string(line) + ": " + text;
        if (s_.polls > 0) shown += " [polls " + std::to_string(s_.polls) + "]";
        emit(std::move(shown));
        s_.polls = 0;
    }

    void one(const Access& a) {
        switch (a.port) {
            case Port::config:
            case Port::digital:
            case Port::other: {
                const char* name = a.port == Port::config    ? "config"
                                   : a.port == Port::digital ? "digital"
                                                             : "other port";
                transaction(line_, std::string(name) + (a.in ? " read " : " write ") +
                                       std::to_string(a.value));
                return;
            }
            case Port::command:
                check_ready("command byte " + std::to_string(a.value) + " written");
                command(a.value);
                return;
            case Port::data:
                if (a.in)
                    data_in(a.value);
                else
                    data_out(a.value);
                return;
        }
    }

    void check_ready(const std::string& what) {
        if (!s_.ready) violation(what + " while not ready");
    }

    void command(std::uint8_t v) {
        if (s_.pending != Pending::none) cut_short();
        if (v >= 1 && v <= axes_) {
            transaction(line_, "select " + std::to_string(v));
            return;
        }
        if (v == qmc::reset_opcode) {
            reset();
            return;
        }
        const qmc::Shape shape = shape_in(chip_, v);
        s_.op = v;
        s_.start = line_;
        s_.got = 0;
        s_.need = qmc::data_bytes(shape);
        s_.value = 0;
        if (qmc::is_command(shape)) {
            s_.pending = s_.need > 0 ? Pending::data : Pending::checksum;
            s_.words = s_.need / 2;
            if (s_.pending == Pending::checksum) s_.need = 2;
        } else if (qmc::is_read(shape)) {
            s_.pending = Pending::reply;
            s_.is_signed = shape == qmc::Shape::signed_word;
        } else {
            transaction(line_, "unknown opcode " + std::to_string(v));
            violation("unknown opcode " + std::to_string(v));
        }
    }

    void reset() {
        transaction(line_, "reset (57)");
        s_.pending = Pending::reset_checksum;
        s_.start = line_;
        s_.got = 0;
        s_.need = 2;
    }

    // A read of the checksum that the reset does not offer: the chip delivers nothing, so
    // whatever the host reads is no reply; the reads end the reset's exchange.
    void reset_checksum_read() {
        if (++s_.got < s_.need) return;
        transaction(s_.start, "reset (57) checksum phase read: nothing offered");
        s_.pending = Pending::none;
    }

    void data_out(std::uint8_t v) {
        check_ready("data byte " + std::to_string(v) + " written");
        if (s_.pending == Pending::reset_checksum) s_.pending = Pending::none;
        if (s_.pending != Pending::data) {
            violation("data byte " + std::to_string(v) + " written out of step");
            return;
        }
        s_.value = (s_.value << 8) | v;
        if (++s_.got < s_.need) return;
        s_.command_value = s_.value;
        s_.pending = Pending::checksum;
        s_.got = 0;
        s_.need = 2;
        s_.value = 0;
    }

    void data_in(std::uint8_t v) {
        check_ready("data byte read");
        if (s_.pending == Pending::data) {
            violation("data byte read while command " + std::to_string(s_.op) + " awaits data");
            return;
        }
        if (s_.pending == Pending::reset_checksum) {
            reset_checksum_read();
            return;
        }
        if (s_.pending == Pending::none) {
            violation("data byte read with nothing pending");
            return;
        }
        s_.value = (s_.value << 8) | v;
        if (++s_.got < s_.need) return;
        if (s_.pending == Pending::checksum)
            checksum_done();
        else
            reply_done();
        s_.pending = Pending::none;
    }

    std::string command_text() const {
        std::string s = "command " + named_opcode(s_.op);
        if (s_.words == 2)
            s += " value " + std::to_string(static_cast<std::int32_t>(s_.command_value));
        else if (s_.words == 1)
            s += " value " + std::to_string(s_.command_value & 0xFFFF);
        return s;
    }

    // The chip sums the opcode and the words it received.
    std::uint32_t expected_checksum() const {
        std::uint32_t sum = s_.op;
        if (s_.words == 2) sum += s_.command_value >> 16;
        if (s_.words >= 1) sum += s_.command_value & 0xFFFF;
        return sum & 0xFFFF;
    }

    void checksum_done() {
        const std::uint32_t expected = expected_checksum();
        const std::uint32_t got = s_.value & 0xFFFF;
        if (got == expected)
            transaction(s_.start, command_text() + " checksum ok");
        else
            transaction(s_.start, command_text() + " checksum BAD (expected " +
                                      std::to_string(expected) + " got " + std::to_string(got) +
                                      ")");
    }

    void reply_done() {
        std::int64_t v;
        if (s_.need == 4)
            v = static_cast<std::int32_t>(s_.value);
        else if (s_.is_signed)
            v = static_cast<std::int16_t>(s_.value);
        else
            v = s_.value & 0xFFFF;
        transaction(s_.start, "read " + named_opcode(s_.op) + " -> " + std::to_string(v));
    }

    void cut_short() {
        const std::string n = std::to_string(s_.got) + " of " + std::to_string(s_.need);
        const std::string op = std::to_string(s_.op);
        switch (s_.pending) {
            case Pending::data:
                transaction(s_.start, "command " + named_opcode(s_.op) + " cut short after " + n +
                                          " data bytes");
                violation("command " + op + " cut short");
                break;
            case Pending::checksum:
                transaction(s_.start, command_text() + " checksum not read");
                violation("checksum of command " + op + " not read");
                break;
            case Pending::reply:
                transaction(s_.start,
                            "read " + named_opcode(s_.op) + " cut short after " + n + " bytes");
                violation("reply to " + op + " not read in full");
                break;
            case Pending::none:
            case Pending::reset_checksum:  // the host need not read it
                break;
        }
        s_.pending = Pending::none;
    }

    std::ostream& out_;
    int axes_;
    Chip chip_;
    Outcome outcome_;
    long line_ = 0;
    State s_;
    std::vector<std::string> lines_;
};

// The comment lines that the library writes to tell what happened; other comments (a file's
// heading, a note, the blank rest of a mapped window) are left out of the report.
bool is_story(std::string_view comment) {
    for (const std::string_view kind : {"# call ", "# return ", "# load ", "# base "})
        if (comment.starts_with(kind)) return true;
    return false;
}

Outcome unreadable(std::string why) {
    Outcome o;
    o.input_ok = false;
    o.input_error = std::move(why);
    return o;
}

// One line of the trace, read no further than the cap: a longer line is not kept (its rest is
// left in the input), so that no input, however long its lines, makes the decoder grow.
enum class LineRead { line, too_long, end };

class LineReader {
  public:
    explicit LineReader(std::istream& in) : in_(in) {}

    LineRead next(std::string_view& line) {
        in_.getline(buffer_, sizeof buffer_);
        const auto got = static_cast<std::size_t>(in_.gcount());
        if (in_.bad()) return LineRead::end;  // a failed read: what it brought is no line
        if (in_.fail() && !in_.eof() && got == sizeof buffer_ - 1) {
            in_.clear(in_.rdstate() & ~std::ios::failbit);
            line = std::string_view(buffer_, got);
            return LineRead::too_long;
        }
        if (got == 0 && in_.fail()) return LineRead::end;
        // The line break was taken, and counted, unless the input ended first.
        std::size_t length = in_.eof() ? got : got - 1;
        if (length > 0 && buffer_[length - 1] == '\r') --length;
        line = std::string_view(buffer_, length);
        return length > kMaxLineLength ? LineRead::too_long : LineRead::line;
    }

    // Passes over the rest of a line that was too long.
    void skip_rest() { in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

  private:
    std::istream& in_;
    // The longest line, a carriage return and the terminating zero getline stores.
    char buffer_[kMaxLineLength + 2];
};

std::string_view comment_of(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#' ? line.substr(first)
                                                                 : std::string_view{};
}

}  // namespace

Outcome decode(std::istream& in, std::ostream& out, const Options& options) {
    Decoder d(out, options);
    LineReader reader(in);
    std::string_view s;
    long line = 0;
    for (LineRead read; (read = reader.next(s)) != LineRead::end;) {
        ++line;
        const std::string_view comment = comment_of(s);
        if (read == LineRead::too_long) {
            // A comment of any length is no part of the story: skipped, as a killed program's
            // blank window rest must be.
            if (comment.empty() || is_story(comment))
                return unreadable("line " + std::to_string(line) + ": longer than " +
                                  std::to_string(kMaxLineLength) + " characters");
            reader.skip_rest();
            continue;
        }
        if (!comment.empty()) {
            if (is_story(comment)) d.story(comment, line);
            continue;
        }
        if (s.find_first_not_of(" \t") == std::string_view::npos) continue;
        Access a;
        std::string why;
        if (!parse_access(s, a, why))
            return unreadable("line " + std::to_string(line) + ": " + why);
        d.access(a, line);
    }
    if (in.bad()) return unreadable("read error after line " + std::to_string(line));
    return d.finish();
}

}  // namespace tracedecode
