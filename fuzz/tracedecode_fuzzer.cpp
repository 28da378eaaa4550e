// The trace decoder (tracedecode::decode) on any text, for one, four and eight axes. A trace it
// reads must end with the summary line, whose counts are the outcome's, after lines that report
// at least every transaction and violation; one it cannot read must say which line and why.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "decoder.h"

namespace {

// The decoder carries out a repeated access until the run stops changing its state, which can
// take long for large counts and finds nothing new: inputs asking for more accesses than this in
// all are left out.
constexpr std::uint64_t kMostRepeats = 1000;

bool asks_for_too_many_repeats(std::string_view text) {
    std::uint64_t total = 0;
    for (auto star = text.find('*'); star != std::string_view::npos;
         star = text.find('*', star + 1)) {
        std::string_view count = text.substr(star + 1);
        count = count.substr(0, count.find_first_of(" \t\r\n"));
        int radix = 10;
        if (count.size() > 2 && count[0] == '0' && (count[1] == 'x' || count[1] == 'X')) {
            radix = 16;
            count.remove_prefix(2);
        }
        std::uint64_t n = 0;
        const auto [end, error] =
            std::from_chars(count.data(), count.data() + count.size(), n, radix);
        if (error == std::errc::result_out_of_range) return true;
        if (error == std::errc{}) total += n;
        if (total > kMostRepeats) return true;
    }
    return false;
}

// Keeps what the checks need of the output: how many events its lines report (a line ending in
// "(xN)" reports N alike), and the last line.
class LastLine : public std::streambuf {
  public:
    long long events() const { return events_; }
    const std::string& last() const { return last_; }

  protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) take(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) take(s[i]);
        return n;
    }

  private:
    void take(char c) {
        if (c == '\n') {
            events_ += repeats_of(current_);
            last_.swap(current_);
            current_.clear();
        } else {
            current_ += c;
        }
    }

    static long long repeats_of(const std::string& line) {
        const auto open = line.rfind("(x");
        if (open == std::string::npos || line.back() != ')') return 1;
        long long n = 0;
        const char* first = line.data() + open + 2;
        const char* last = line.data() + line.size() - 1;
        const auto [end, error] = std::from_chars(first, last, n);
        return error == std::errc{} && end == last ? n : 1;
    }

    long long events_ = 0;
    std::string current_;
    std::string last_;
};

void decode_and_check(const std::string& text, int axes) {
    std::istringstream in(text);
    LastLine sink;
    std::ostream out(&sink);
    tracedecode::Options options;
    options.axes = axes;
    const tracedecode::Outcome o = tracedecode::decode(in, out, options);
    out.flush();
    if (!o.input_ok) {
        if (o.input_error.rfind("line ", 0) != 0) __builtin_trap();
        return;
    }
    const std::string summary = "summary: " + std::to_string(o.transactions) + " transactions, " +
                                std::to_string(o.violations) + " violations";
    if (sink.last() != summary || sink.events() < o.transactions + o.violations + 1) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (asks_for_too_many_repeats(text)) return -1;
    for (const int axes : {1, 4, 8}) decode_and_check(text, axes);
    return 0;
}
