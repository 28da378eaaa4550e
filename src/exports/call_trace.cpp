// The call and return lines of the bus trace, formatted into a line of bounded length and handed
// to the trace as one comment.
#include "exports/call_trace.h"

#include <cstddef>
#include <cstring>

#include "base/decimal.h"
#include "base/generation.h"
#include "exports/exports.h"
#include "platform/platform.h"

namespace tx390 {

namespace {

// Room for the longest line: translate's text and a whole report, each character escaped.
constexpr std::size_t kLineMax = 2400;
// A report is at most 255 characters and its zero.
constexpr std::size_t kReportLook = 256;

class Line {
  public:
    Line& text(const char* s) { return append(s, std::strlen(s)); }
    Line& number(int64_t v) {
        char digits[kDecimalMax];
        return append(digits, static_cast<std::size_t>(put_decimal(digits, v) - digits));
    }
    Line& hex(unsigned v, int digits) {
        static const char kDigits[] = "0123456789abcdef";
        char text[2 + 8] = {'0', 'x'};
        for (int i = 0; i < digits; ++i) text[2 + i] = kDigits[(v >> (4 * (digits - 1 - i))) & 15];
        return append(text, 2 + static_cast<std::size_t>(digits));
    }
    // Quoted, up to a zero but never more than limit characters (nothing past them is read);
    // what the line cannot show plainly is escaped (\" \\ \xNN).
    Line& quoted(const char* s, std::size_t limit) {
        put('"');
        std::size_t n = 0;
        for (; n < limit && s[n] != '\0'; ++n) {
            const auto c = static_cast<unsigned char>(s[n]);
            if (c == '"' || c == '\\') {
                put('\\');
                put(static_cast<char>(c));
            } else if (c < 32 || c > 126) {
                put('\\');
                put('x');
                put("0123456789abcdef"[c >> 4]);
                put("0123456789abcdef"[c & 15]);
            } else {
                put(static_cast<char>(c));
            }
        }
        put('"');
        return *this;
    }
    void write() const { platform::trace_comment(buffer_, length_); }

  private:
    // As much of it as the line has room for, in one copy.
    Line& append(const char* s, std::size_t n) {
        if (n > kLineMax - length_) n = kLineMax - length_;
        std::memcpy(buffer_ + length_, s, n);
        length_ += n;
        return *this;
    }
    void put(char c) {
        if (length_ < kLineMax) buffer_[length_++] = c;
    }
    char buffer_[kLineMax];
    std::size_t length_ = 0;
};

void argument(Line& line, const CallArgument& a) {
    switch (a.kind) {
        case CallArgument::Kind::number:
            line.number(a.number);
            return;
        case CallArgument::Kind::text:
            // translate reads no more than this of its text, and so neither does its line.
            if (a.text == nullptr)
                line.text("NULL");
            else
                line.quoted(a.text, kTextLook);
            return;
        case CallArgument::Kind::entry: {
            // Every field as the record holds it; the name as far as the library reads it.
            const std::size_t length = a.entry.NameLength < 5 ? a.entry.NameLength : 5;
            char name[6] = {};
            for (std::size_t i = 0; i < length; ++i) name[i] = a.entry.Name[i];
            line.text("{").hex(a.entry.Code, 4).text(", ").number(a.entry.NameLength).text(", ");
            // A zero inside the name ends it here as in the report.
            line.quoted(name, length).text("}");
            return;
        }
        case CallArgument::Kind::output:
            line.text(a.pointer == nullptr ? "NULL" : a.text);
            return;
    }
}

}  // namespace

void trace_call(const char* name, std::initializer_list<CallArgument> arguments) {
    Line line;
    line.text("# call ").text(name).text("(");
    bool first = true;
    for (const CallArgument& a : arguments) {
        if (!first) line.text(", ");
        first = false;
        argument(line, a);
    }
    line.text(")");
    line.write();
}

void trace_return(const char* name, CallResult result) {
    Line line;
    line.text("# return ").text(name);
    switch (result.kind) {
        case CallResult::Kind::none:
            break;
        case CallResult::Kind::number:
            line.text(" = ").number(result.number);
            break;
        case CallResult::Kind::report:
            line.text(", report ").quoted(static_cast<const char*>(result.pointer), kReportLook);
            break;
        case CallResult::Kind::positions:
            line.text(", positions [");
            for (int i = 0; i < result.count; ++i) {
                if (i > 0) line.text(", ");
                line.number(static_cast<const int32_t*>(result.pointer)[i]);
            }
            line.text("]");
            break;
    }
    line.write();
}

void trace_load() {
    const char name[] = {'a', 'x', 'd', 'r', 'v', '_', kTraits.letter, '\0'};
    Line line;
    line.text("# load ").text(name);
    line.write();
}

}  // namespace tx390
