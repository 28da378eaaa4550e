// The board's lock on Windows: a named mutex, Global\tx390.board.0x<base>, whose existence is the
// lock (it belongs to the process, whichever thread loaded the DLL, and goes with the process's
// last handle, however the process ends). Beside it a named section of four bytes holds the
// owner's process id; where it cannot be made (a global section needs a privilege that mutexes
// do not), the id stays unknown and the message says "another process".
#include <windows.h>

#include "platform/board_lock.h"
#include "platform/os.h"

namespace tx390::platform::os {

namespace {

HANDLE g_mutex = nullptr;    // while this process holds the lock
HANDLE g_section = nullptr;  // the owner's id, while it holds the lock
uint16_t g_base = 0;

// TX390_LOCK_DIR, when set, joins the name (its backslashes, which a name must not hold, as
// slashes), so that processes naming different ones never meet.
std::string mutex_name(uint16_t base) {
    std::string name = "Global\\tx390.board." + board_name(base);
    if (const char* scope = config_variable(kLockDirVariable)) {
        name += '@';
        for (const char* c = scope; *c != '\0'; ++c) name += *c == '\\' ? '/' : *c;
    }
    return name;
}

std::string section_name(const std::string& mutex) {
    return mutex + ".owner";
}

HANDLE make_owner_section(const std::string& name) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(DWORD), name.c_str());
    if (section == nullptr) return nullptr;
    if (void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
        *static_cast<volatile DWORD*>(view) = GetCurrentProcessId();
        UnmapViewOfFile(view);
    }
    return section;
}

uint32_t read_owner(const std::string& name) {
    HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    if (section == nullptr) return 0;
    uint32_t owner = 0;
    if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
        owner = *static_cast<const volatile DWORD*>(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(section);
    return owner;
}

}  // namespace

LockAttempt lock_board(uint16_t base) {
    if (g_mutex != nullptr && g_base == base) return {LockAttempt::Result::owned, 0, {}};
    unlock_board();
    const std::string name = mutex_name(base);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return {LockAttempt::Result::unavailable, 0,
                name + ": error " + std::to_string(GetLastError())};
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);  // at once: a handle kept would keep the mutex after its owner ends
        return {LockAttempt::Result::busy, read_owner(section_name(name)), {}};
    }
    g_mutex = mutex;
    g_section = make_owner_section(section_name(name));
    g_base = base;
    return {LockAttempt::Result::owned, 0, {}};
}

void unlock_board() {
    if (g_mutex == nullptr) return;
    if (g_section != nullptr) CloseHandle(g_section);
    CloseHandle(g_mutex);
    g_section = nullptr;
    g_mutex = nullptr;
}

}  // namespace tx390::platform::os
