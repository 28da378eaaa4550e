// The report text a command builds: at most 255 characters, appends past that are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exports/exports.h"

namespace tx390 {

inline constexpr std::size_t kReportMax = 255;
// The work report area of the library's own callers.
inline constexpr std::size_t kWorkReportSize = 129;

class Report {
  public:
    void append(std::string_view text);
    void append_number(int64_t value);
    // The axis label ("1", "  2", "  3", "  4"); axes above 4 get the same two-blank form.
    void append_label(uint8_t axis);
    void append_name(const CommandEntry& entry);
    void set(std::string_view text) {
        length_ = 0;
        append(text);
    }
    std::string_view view() const { return {text_, length_}; }
    bool contains(std::string_view needle) const { return view().find(needle) != view().npos; }
    // Copies the text into a caller's buffer of `capacity` bytes, zero-terminated.
    void write_to(char* out, std::size_t capacity) const;

  private:
    char text_[kReportMax]{};
    std::size_t length_ = 0;
};

// A work report area of the library's own (the 129-byte buffer its internal callers pass).
struct WorkReport {
    char text[kWorkReportSize]{};
};

}  // namespace tx390
