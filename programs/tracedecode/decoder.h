// Bus trace to chip transactions. A trace has one port access per line,
//   <in|out> <data|command|config|digital|other> <value>[*N]
// (value 0..255, the optional *N, also as a separate word, repeats the access N times); blank
// lines are skipped, and so are lines starting with '#' except the library's story: the lines
// "# call ...", "# return ...", "# load ..." and "# base ..." are passed through into the
// report where they stand, prefixed with their line number; they are neither transactions nor
// violations.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace tracedecode {

// The chip whose vocabulary decodes the opcodes: the newer one (axdrv_c, axdrv_b), the older
// one (axdrv_a), or either: an opcode that one chip knows takes that chip's shape (the two never
// give one opcode different data lengths), and a read both know as a word (46, 96) is shown
// signed, as the newer chip means it.
enum class Chip { either, newer, older };

// The longest line read, without its line break; a longer one that is no comment is an error.
// Longer than any line the library writes but the blank rest of its window, a comment.
constexpr std::size_t kMaxLineLength = 4096;

struct Options {
    int axes = 4;  // command-port bytes 1..axes are axis selects
    Chip chip = Chip::either;
};

struct Outcome {
    bool input_ok = true;
    // "line N: ..." when the trace could not be parsed, "read error after line N" when the
    // stream failed (badbit). Nothing is written after the error, no summary either.
    std::string input_error;
    // Each repeat of an access counts: a long run may count billions.
    long long transactions = 0;
    long long violations = 0;
};

// Writes one line per transaction (and per violation) to `out`, prefixed with the trace line
// where it began, and a summary line at the end. Once the repeats of one access (*N) report
// the same thing each, that report is written once, each of its lines ending in "(xK)" for the
// K repeats it stands for; the repeats before (those that finish an exchange, say) are
// reported one by one.
Outcome decode(std::istream& in, std::ostream& out, const Options& options);

}  // namespace tracedecode
