// One owner per board: two processes driving one board interleave their port exchanges and
// corrupt each other's commands, so the hardware backend holds a lock of the base address while it
// uses the ports there. On Linux an advisory lock (flock) of a file in /run/lock that holds the
// owner's process id; on Windows a named mutex, with the owner's id in a small named section.
// Either is released by the system when the owner ends, however it ends.
#pragma once

#include <cstdint>
#include <string>

namespace tx390::platform {

// The setting that puts the locks elsewhere (tests, a system without /run/lock): on Linux the
// directory of the lock files, on Windows a name that the mutexes' names carry.
inline constexpr const char* kLockDirVariable = "TX390_LOCK_DIR";

struct LockAttempt {
    enum class Result {
        owned,        // this process holds the lock of the base now
        busy,         // another process holds it
        unavailable,  // no lock can be had here (the directory missing or not writable, ...)
    };
    Result result = Result::unavailable;
    uint32_t owner = 0;  // busy: the owner's process id, 0 when it cannot be told
    std::string where;   // unavailable: the lock's file or name and why, for the message
};

namespace os {
// Takes the lock of the board at base for this process, letting go of the one it held for
// another base; the same base again keeps it. Never blocks.
LockAttempt lock_board(uint16_t base);
// Lets go of the lock held, if any.
void unlock_board();
}  // namespace os

// The hardware backend's step before it uses the ports at base: true when this process may use
// them (it owns the board, or no lock can be had here, which is said once), false when another
// process owns the board (said once for each base found so).
bool claim_board(uint16_t base);
// The library lets go of the ports (unloaded while the process goes on).
void release_board();

// The text of the message, for the two that name a board.
std::string board_name(uint16_t base);

}  // namespace tx390::platform
