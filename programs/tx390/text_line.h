// How translate splits a text command line, for what tx390 does around a command: which axes it
// sets moving, which axes a canceled wait leaves moving.
#pragma once

#include <string>
#include <vector>

namespace tx390cli {

// A line's axis digit (-1 when none leads) and mnemonic, split as translate splits them: blanks
// and control characters around the line dropped, its first 16 characters scanned, the letters
// folded to upper case.
struct SplitLine {
    int axis = -1;
    std::string mnemonic;
};
SplitLine split_line(const std::string& line);

// The text command that stops what a canceled wait on this line waited for: "<axis>ST" after WS
// or WT on one axis; "0ST", every axis, after those on every axis and after WA and WC, which
// wait on no axis of their own.
std::string stop_command_after_wait(const std::string& line);

// The axes 1 to 4 a line sends a move to: MA, MR and GH on the axis named, or on every axis when
// it names 0 or none; the edge searches FEP and FEN on the axis named. None for any other line.
std::vector<int> axes_moved_by(const std::string& line);

}  // namespace tx390cli
