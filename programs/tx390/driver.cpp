/*
 * Finds, loads and checks one generation's driver library, then calls it through function
 * pointers. The Driver constructor tries the paths from candidates in order, keeps the first
 * handle that opens, fills exports_ by name through take, and throws unless each export in its
 * required list was found. From then on in_motion evens out how the generations answer moving, and
 * cancel raises the cancel request, on Windows through the event name that the constructor left in
 * g_cancel_event. The two loaders sit behind open_library and find_symbol, so the search itself is
 * the same code on both platforms.
 */
#include "driver.h"

#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "tx390/axdrv_ext.h"
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

#include "tx390/axdrv_version.h"

#ifndef TX390_INSTALL_LIBDIR
#define TX390_INSTALL_LIBDIR "lib"
#endif

namespace tx390cli {
namespace {

#ifdef _WIN32
void* open_library(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) why = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* find_symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
// The named event that each DLL creates when it loads, of the generation picked at run time.
char g_cancel_event[64];
#else
void* open_library(const std::string& path, std::string& why) {
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails this path and the
    // search goes on, instead of ending the program at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may answer null, and a std::string must not be built from a null pointer.
        const char* error = dlerror();
        why = error != nullptr ? error : "unknown error";
    }
    return handle;
}
void* find_symbol(void* handle, const char* name) {
    return dlsym(handle, name);
}
#endif

// Where the library may lie, first found first: beside the program's lib directory (the build
// tree's out/<preset>/lib, an installed tree's libdir), then the loader's own search.
std::vector<std::string> candidates(char generation) {
    const std::string base = std::string("axdrv_") + generation;
    const std::string directory = program_directory();
#ifdef _WIN32
    // The DLLs sit beside the programs in bin/.
    std::vector<std::string> names = {base + ".dll"};
    std::vector<std::string> directories = {directory, ""};
#else
    // The versioned name first (the one the packages ship), then the unversioned link.
    std::vector<std::string> names = {"lib" + base + ".so." + std::to_string(AXDRV_VERSION_MAJOR),
                                      "lib" + base + ".so"};
    // With the program in /opt/t/bin/ and a libdir of lib64 the order is /opt/t/bin/../lib/,
    // /opt/t/bin/../lib64/, then the empty directory: with two names each, six paths. A libdir of
    // "lib" adds nothing, being the first entry already.
    std::vector<std::string> directories;
    const std::string libdir = TX390_INSTALL_LIBDIR;
    if (!directory.empty()) directories.push_back(directory + "../lib/");
    if (!libdir.empty() && libdir.front() == '/')
        directories.push_back(libdir + "/");  // an absolute install libdir
    else if (!directory.empty() && !libdir.empty() && libdir != "lib")
        directories.push_back(directory + "../" + libdir + "/");
    // An empty directory leaves a bare file name; dlopen searches the system's places only for a
    // name without a slash.
    directories.push_back("");
#endif
    std::vector<std::string> paths;
    for (const auto& dir : directories)
        for (const auto& name : names) paths.push_back(dir + name);
    return paths;
}

// Stores null when the library lacks the name. F is deduced from the Exports field, whose declared
// type must therefore match the library's function.
template <typename F>
void take(void* handle, const char* name, F& into) {
    into = reinterpret_cast<F>(find_symbol(handle, name));
}

}  // namespace

std::string program_directory() {
#ifdef _WIN32
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) return "";
    std::string path(buffer, n);
    auto slash = path.find_last_of("\\/");
#else
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path silently and adds no terminating null, so a full buffer counts as
    // unknown and the length is passed on explicitly.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.rfind('/');
#endif
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

Driver::Driver(char generation) : generation_(generation) {
    std::string reasons;
    for (const auto& path : candidates(generation)) {
        std::string why;
        handle_ = open_library(path, why);
        // The first library that opens ends the search; if it then lacks a required export, the
        // constructor throws and tries no further path.
        if (handle_ != nullptr) {
            path_ = path;
            break;
        }
        reasons += "\n  " + path + ": " + why;
    }
    if (handle_ == nullptr)
        throw std::runtime_error(std::string("cannot load axdrv_") + generation + reasons);

    Exports& e = exports_;
    take(handle_, "translate", e.translate);
    take(handle_, "Set_BaseAddress", e.set_base_address);
    take(handle_, "Board_Installed", e.board_installed);
    take(handle_, generation == 'c' ? "get_BoardStatus" : "StatusBoard", e.board_status);
    take(handle_, "get_ErrorStatus", e.error_status);
    take(handle_, "getQMC", e.get_qmc);
    take(handle_, "setQMC", e.set_qmc);
    take(handle_, "get_pos", e.get_pos);
    take(handle_, "get_PosErr", e.get_pos_err);
    take(handle_, "get_stat", e.get_stat);
    take(handle_, "moving", e.moving);
    // Only this generation's pair of vector moves is looked up; the other four pointers stay null.
    if (generation == 'c') {
        take(handle_, "VectorA", e.vector_c);
        take(handle_, "VectorR", e.vector_r_c);
    } else if (generation == 'b') {
        take(handle_, "VectorA", e.vector_b);
        take(handle_, "VectorR", e.vector_r_b);
    } else {
        take(handle_, "VectorA_12", e.vector_a);
        take(handle_, "VectorR_12", e.vector_r_a);
    }
#ifdef _WIN32
    axdrv_cancel_event_name_of(generation, g_cancel_event, sizeof g_cancel_event,
                               static_cast<unsigned long>(GetCurrentProcessId()));
#else
    take(handle_, "axdrv_cancel", e.cancel);
#endif

    struct Required {
        const char* name;
        const void* pointer;
    };
    // The error status, the vector moves and the Linux cancel export are left out, so they may be
    // null; error_status() and cancel() test for that.
    const Required required[] = {
        {"translate", reinterpret_cast<const void*>(e.translate)},
        {"Set_BaseAddress", reinterpret_cast<const void*>(e.set_base_address)},
        {"Board_Installed", reinterpret_cast<const void*>(e.board_installed)},
        {generation == 'c' ? "get_BoardStatus" : "StatusBoard",
         reinterpret_cast<const void*>(e.board_status)},
        {"getQMC", reinterpret_cast<const void*>(e.get_qmc)},
        {"setQMC", reinterpret_cast<const void*>(e.set_qmc)},
        {"get_pos", reinterpret_cast<const void*>(e.get_pos)},
        {"get_PosErr", reinterpret_cast<const void*>(e.get_pos_err)},
        {"get_stat", reinterpret_cast<const void*>(e.get_stat)},
        {"moving", reinterpret_cast<const void*>(e.moving)},
    };
    for (const auto& r : required)
        if (r.pointer == nullptr)
            throw std::runtime_error(path_ + " does not export " + r.name +
                                     ": it is not an axdrv_" + generation + " library");
}

int Driver::generation_number() const {
    return generation_ == 'c' ? 3 : generation_ == 'b' ? 2 : 1;
}

void Driver::cancel() const {
#ifdef _WIN32
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, g_cancel_event);
    if (event != nullptr) {
        SetEvent(event);
        CloseHandle(event);
    }
#else
    if (exports_.cancel != nullptr) exports_.cancel();
#endif
}

bool Driver::in_motion(int axis) const {
    // Only the low byte counts: 0x0100 is taken as 0, which means in motion for b and at rest for
    // the others.
    int answer = exports_.moving(axis) & 0xFF;
    return generation_ == 'b' ? answer == 0 : answer != 0;
}

}  // namespace tx390cli
