// Lines of bounded length from a stream: a line longer than the bound is read to its end and
// dropped, never held whole, so that input of any line length costs at most the bound.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tx390cli {

// The longest line the shell takes, without its line break: far more than any command and its
// comment need (the library reads 16 characters of a command, 255 at most with --raw).
inline constexpr std::size_t kMaxLineLength = 4096;

enum class LineStatus {
    Read,     // a line, in `line`, without its line break (and a CR before it)
    TooLong,  // a line longer than the bound, consumed to its end; `line` is empty
    End,      // the end of the input, before any character of a line
};

LineStatus read_bounded_line(std::FILE* in, std::size_t max_length, std::string& line);

}  // namespace tx390cli
