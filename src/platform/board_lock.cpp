/*
 * Turns the outcome of the os layer's lock attempt into a yes or no for the ports at a base
 * address. A refusal or a missing lock is also told to the user, and the two file-level variables
 * keep repeated claims from repeating the message.
 */
#include "platform/board_lock.h"

#include <cstdio>
#include <optional>

#include "platform/os.h"

namespace tx390::platform {

namespace {

std::optional<uint16_t> g_told_busy;  // the base last said to be in use, until one is owned
// Never reset, so one message serves for every base.
bool g_told_unavailable = false;

void tell_busy(uint16_t base, uint32_t owner) {
    if (g_told_busy == base) return;
    g_told_busy = base;
    const std::string by =
        owner != 0 ? "process " + std::to_string(owner) : std::string("another process");
    os::tell(("tx390: the board at " + board_name(base) + " is in use by " + by +
              "; running as a board that is absent")
                 .c_str());
}

void tell_unavailable(uint16_t base, const std::string& where) {
    if (g_told_unavailable) return;
    g_told_unavailable = true;
    os::tell(("tx390: cannot lock the board at " + board_name(base) + " (" + where +
              "); using it without the lock, so another process may use it at the same time")
                 .c_str());
}

}  // namespace

std::string board_name(uint16_t base) {
    // Fits the longest name: 65535 gives "0xffff", six characters and the terminator.
    char name[8];
    std::snprintf(name, sizeof name, "0x%x", static_cast<unsigned>(base));
    return name;
}

bool claim_board(uint16_t base) {
    const LockAttempt attempt = os::lock_board(base);
    switch (attempt.result) {
        case LockAttempt::Result::owned:
            // Forgets the refused base, so that a later refusal there is told again.
            g_told_busy.reset();
            return true;
        case LockAttempt::Result::busy:
            tell_busy(base, attempt.owner);
            return false;
        case LockAttempt::Result::unavailable:
            tell_unavailable(base, attempt.where);
            return true;
    }
    // Reached only by a result outside the three enumerators, which counts as a refusal.
    return false;
}

void release_board() {
    os::unlock_board();
}

}  // namespace tx390::platform
