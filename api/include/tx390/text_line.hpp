// How translate splits a text command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** @file
 * How translate splits a text command line, for what is done around a command: which axes it
 * sets moving and with which value, which axes a canceled wait leaves moving. */

namespace tx390 {

/** A line's axis digit and mnemonic, split as translate splits them. */
struct SplitLine {
    int axis = -1;         ///< the leading axis digit, -1 when none leads
    std::string mnemonic;  ///< the letters, folded to upper case
    /** The value: the digits after the axis digit as one number, negated for a '-' anywhere
     * (0 without digits); std::nullopt when no 32-bit number holds it (the library refuses
     * such a line). */
    std::optional<int32_t> value = 0;
};

/** Splits a line as translate does: blanks and control characters around it dropped, its first
 * 16 characters scanned. @param line the line. @return the split. */
SplitLine split_line(const std::string& line);

/** The text command that stops what a canceled wait on this line waited for.
 * @param line the wait's line.
 * @return "<axis>ST" after WS or WT on one axis; "0ST", every axis, after those on every axis
 *         and after WA and WC, which wait on no axis of their own. */
std::string stop_command_after_wait(const std::string& line);

/** The axes 1 to 4 a line sends a move to. @param line the line.
 * @return MA, MR and GH: the axis named, or every axis when it names 0 or none; the edge
 *         searches FEP and FEN: the axis named; none for any other line. */
std::vector<int> axes_moved_by(const std::string& line);

}  // namespace tx390
