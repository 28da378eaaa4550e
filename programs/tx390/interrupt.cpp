/*
 * Turns Ctrl-C into a note, a cancel request or the end of the program. The handler set by install
 * notes each interrupt; inside a CommandScope the first one also calls the driver's cancel, and
 * the next one ends the program. The driver given to install must outlive the handler's use of it.
 */
#include "interrupt.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tx390cli::interrupt {
namespace {

const tx390::Driver* g_driver = nullptr;
std::atomic<bool> g_running{false};
std::atomic<int> g_during_command{0};
std::atomic<bool> g_noted{false};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler's flags must be lock-free");

// Returns true when the program should end as Ctrl-C would end it.
bool on_interrupt() {
    g_noted.store(true);
    if (!g_running.load()) return false;
    // fetch_add returns the count before this interrupt: 0 for the first, which cancels, 1 for the
    // second, which returns true.
    if (g_during_command.fetch_add(1) >= 1) return true;
    if (g_driver != nullptr) g_driver->cancel();
    return false;
}

#ifdef _WIN32
BOOL WINAPI console_handler(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    return on_interrupt() ? FALSE : TRUE;
}
#else
void signal_handler(int) {
    if (on_interrupt()) {
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGINT, &fallback, nullptr);
        raise(SIGINT);
    }
}
#endif

}  // namespace

void install(const tx390::Driver& driver) {
    g_driver = &driver;
#ifdef _WIN32
    SetConsoleCtrlHandler(console_handler, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = signal_handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read at the prompt ends with EINTR, so the prompt can clear its line.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
#endif
}

CommandScope::CommandScope() {
    // Reset before g_running is set, or an interrupt in between could meet the last command's
    // count and end the program.
    g_during_command.store(0);
    g_running.store(true);
}

CommandScope::~CommandScope() {
    g_running.store(false);
}

bool take() {
    return g_noted.exchange(false);
}
bool pending() {
    return g_noted.load();
}

}  // namespace tx390cli::interrupt
