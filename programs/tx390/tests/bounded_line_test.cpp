// The shell's input lines: a line longer than the bound is dropped whole and said so, the lines
// around it are read as they are, and no more than the bound is ever held.
#include "bounded_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tx390cli {
namespace {

// A stream that holds `text`, read from its start.
class Input {
  public:
    explicit Input(const std::string& text) : file_(std::tmpfile()) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::rewind(file_);
    }
    ~Input() { std::fclose(file_); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    std::FILE* get() const { return file_; }

  private:
    std::FILE* file_;
};

struct Read {
    LineStatus status;
    std::string line;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& r, std::ostream* os) {
    *os << (r.status == LineStatus::Read      ? "Read"
            : r.status == LineStatus::TooLong ? "TooLong"
                                              : "End")
        << " \"" << r.line << "\"";
}

std::vector<Read> read_all(const std::string& text, std::size_t max_length) {
    Input input(text);
    std::vector<Read> reads;
    std::string line;
    for (;;) {
        const LineStatus status = read_bounded_line(input.get(), max_length, line);
        reads.push_back({status, line});
        EXPECT_LE(line.capacity(), max_length + 32) << "held more than the bound";
        if (status == LineStatus::End) return reads;
    }
}

TEST(BoundedLine, ReadsLinesUpToTheBoundAndDropsLongerOnesWhole) {
    constexpr auto R = LineStatus::Read;
    constexpr auto L = LineStatus::TooLong;
    constexpr auto E = LineStatus::End;
    struct Case {
        std::string input;
        std::vector<Read> reads;
    };
    const std::string eight(8, 'x'), nine(9, 'x');
    const Case cases[] = {
        {"", {{E, ""}}},
        {"\n", {{R, ""}, {E, ""}}},
        {"1TP\n2TP", {{R, "1TP"}, {R, "2TP"}, {E, ""}}},
        {"1TP\r\n\r\n", {{R, "1TP"}, {R, ""}, {E, ""}}},
        // Exactly the bound, with or without a CR before the line break.
        {eight + "\n" + eight + "\r\n", {{R, eight}, {R, eight}, {E, ""}}},
        // One more, and far more: dropped, and the next line is read as it is.
        {nine + "\n1TP\n", {{L, ""}, {R, "1TP"}, {E, ""}}},
        {nine + "\r\n1TP\n", {{L, ""}, {R, "1TP"}, {E, ""}}},
        {std::string(100000, 'y') + "\n1TP", {{L, ""}, {R, "1TP"}, {E, ""}}},
        {"1TP\n" + nine, {{R, "1TP"}, {L, ""}, {E, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(read_all(c.input, 8), c.reads);
    }
}

}  // namespace
}  // namespace tx390cli
