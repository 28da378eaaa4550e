// The CSV of a recording, as tx390 record writes it and the Python package's tx390.plot reads
// it: a header "time_ms,pos1,poserr1,status1,..." and one line per sample, each line ending
// with a bare "\n".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tx390cli {

// The header line for the axes, in their order.
std::string recording_csv_header(std::span<const int> axes);

// Appends one sample's line: its time, then each axis's position, position error and status
// word. Axes: a range of anything with `position`, `position_error` and `status.word`
// (tx390::AxisSample among them).
template <class Axes>
void append_recording_csv_line(std::string& out, uint32_t time_ms, const Axes& axes) {
    out += std::to_string(time_ms);
    for (const auto& a : axes) {
        out += ',';
        out += std::to_string(a.position);
        out += ',';
        out += std::to_string(a.position_error);
        out += ',';
        out += std::to_string(a.status.word);
    }
    out += '\n';
}

}  // namespace tx390cli
