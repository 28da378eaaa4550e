/*
 * Builds the header line, whose three columns per axis must match the order
 * append_recording_csv_line writes values in.
 */
#include "recording_csv.h"

namespace tx390cli {

std::string recording_csv_header(std::span<const int> axes) {
    std::string header = "time_ms";
    for (int axis : axes) {
        const std::string n = std::to_string(axis);
        header += ",pos" + n + ",poserr" + n + ",status" + n;
    }
    return header + "\n";
}

}  // namespace tx390cli
