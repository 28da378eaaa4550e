/*
 * Finds a generation's axdrv library, opens it and gathers its exported functions into an Exports
 * table that a Driver then carries. Driver::load walks the candidate paths in order, resolves the
 * symbols of the first library that opens and refuses it if a required one is missing.
 * Driver::of_exports makes the same check on a table the caller supplies, with no library opened.
 * What differs between generations, such as export names, vector call forms and the sense of the
 * moving answer, comes from the GenerationFacts looked up by letter.
 */
#include "tx390/driver.hpp"

#include <iterator>
#include <stdexcept>
#include <utility>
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
#include "tx390/generations.hpp"

#ifndef TX390_INSTALL_LIBDIR
// Used when the build defines no libdir. With this value candidates adds no directory beyond the
// "../lib/" it already tries.
#define TX390_INSTALL_LIBDIR "lib"
#endif

namespace tx390 {
namespace {

#ifdef _WIN32
void* open_library(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    // GetLastError has to be read straight after the failed load, before another Windows call can
    // overwrite it.
    if (module == nullptr) why = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* find_symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
#else
void* open_library(const std::string& path, std::string& why) {
    // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be tried,
    // rather than at a first call. RTLD_LOCAL keeps the names out of the global scope: generations
    // export the same ones, such as "translate", so lookups must go through the handle.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror hands out its message once and may return null, which a std::string must not be
        // built from.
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
std::vector<std::string> candidates(char generation, const std::string& given) {
    const std::string base = std::string("axdrv_") + generation;
    const std::string directory = program_directory();
    // A given directory replaces the search altogether: neither the program's surroundings nor the
    // loader's own paths are tried after it.
    if (!given.empty()) {
        const char last = given.back();
        const std::string dir = last == '/' || last == '\\' ? given : given + "/";
#ifdef _WIN32
        return {dir + base + ".dll"};
#else
        return {dir + "lib" + base + ".so." + std::to_string(AXDRV_VERSION_MAJOR),
                dir + "lib" + base + ".so"};
#endif
    }
#ifdef _WIN32
    // The DLLs sit beside the programs in bin/.
    std::vector<std::string> names = {base + ".dll"};
    std::vector<std::string> directories = {directory, ""};
#else
    // The versioned name first (the one the packages ship), then the unversioned link.
    std::vector<std::string> names = {"lib" + base + ".so." + std::to_string(AXDRV_VERSION_MAJOR),
                                      "lib" + base + ".so"};
    std::vector<std::string> directories;
    const std::string libdir = TX390_INSTALL_LIBDIR;
    if (!directory.empty()) directories.push_back(directory + "../lib/");
    // For a program in /opt/x/bin/, a libdir of "lib64" adds /opt/x/bin/../lib64/, while
    // "/usr/lib64" is taken as it stands. A plain "lib" is already covered by the line above.
    if (!libdir.empty() && libdir.front() == '/')
        directories.push_back(libdir + "/");  // an absolute install libdir
    else if (!directory.empty() && !libdir.empty() && libdir != "lib")
        directories.push_back(directory + "../" + libdir + "/");
    // An empty directory leaves a bare file name, which is what makes dlopen use its own search
    // path. It comes last so that a library near the program wins.
    directories.push_back("");
#endif
    std::vector<std::string> paths;
    // Directory outside, name inside: both names are tried in one directory before the next is
    // looked at.
    for (const auto& dir : directories)
        for (const auto& name : names) paths.push_back(dir + name);
    return paths;
}

// The facts of a generation. A Driver is made only for a generation that has them (load and
// of_exports refuse any other value), so its members may take them as given.
const GenerationFacts& facts_of(Generation generation) {
    const GenerationFacts* facts = generation_facts(static_cast<char>(generation));
    if (facts == nullptr)
        throw std::invalid_argument(std::string("no generation '") + static_cast<char>(generation) +
                                    "'");
    return *facts;
}

// The cast takes its type from the field, so the signature declared in Exports is the one used for
// the call. Nothing compares it with the library's function; a name that is not found leaves null.
template <typename F>
void take(void* handle, const char* name, F& into) {
    into = reinterpret_cast<F>(find_symbol(handle, name));
}

Exports take_exports(void* handle, const GenerationFacts& facts) {
    Exports e;
    take(handle, "translate", e.translate);
    take(handle, "execute", e.execute);
    take(handle, "Set_BaseAddress", e.set_base_address);
    take(handle, "Board_Installed", e.board_installed);
    take(handle, facts.board_status_export, e.board_status);
    take(handle, "get_ErrorStatus", e.error_status);
    take(handle, "getQMC", e.get_qmc);
    take(handle, "setQMC", e.set_qmc);
    take(handle, "get_pos", e.get_pos);
    take(handle, "get_PosErr", e.get_pos_err);
    take(handle, "get_stat", e.get_stat);
    take(handle, "moving", e.moving);
    take(handle, "MoveA", e.move_a);
    take(handle, "MoveR", e.move_r);
    take(handle, "get_v", e.get_v);
    take(handle, "get_RefSignal", e.get_ref_signal);
    // Two forms share the export names VectorA and VectorR but not their parameters, so the symbol
    // alone cannot tell them apart. The generation's facts choose the field, and with it the
    // signature the call is made with.
    switch (facts.vector_form) {
        case VectorForm::with_acceleration:
            take(handle, "VectorA", e.vector_c);
            take(handle, "VectorR", e.vector_r_c);
            break;
        case VectorForm::velocity_only:
            take(handle, "VectorA", e.vector_b);
            take(handle, "VectorR", e.vector_r_b);
            break;
        case VectorForm::axes_12_velocity_first:
            take(handle, "VectorA_12", e.vector_a);
            take(handle, "VectorR_12", e.vector_r_a);
            break;
    }
#ifndef _WIN32
    // Windows has no such lookup: Driver::cancel signals a named event there.
    take(handle, "axdrv_cancel", e.cancel);
#endif
    return e;
}

// The name of the first export that every generation has and `e` lacks; nullptr when none.
const char* missing_export(const GenerationFacts& facts, const Exports& e) {
    struct Required {
        const char* name;
        const void* pointer;
    };
    // get_ErrorStatus, get_v, get_RefSignal, the vector moves and axdrv_cancel are left out on
    // purpose of this list: a library without them is accepted, and their pointers must be tested
    // before a call.
    const Required required[] = {
        {"translate", reinterpret_cast<const void*>(e.translate)},
        {"execute", reinterpret_cast<const void*>(e.execute)},
        {"Set_BaseAddress", reinterpret_cast<const void*>(e.set_base_address)},
        {"Board_Installed", reinterpret_cast<const void*>(e.board_installed)},
        {facts.board_status_export, reinterpret_cast<const void*>(e.board_status)},
        {"getQMC", reinterpret_cast<const void*>(e.get_qmc)},
        {"setQMC", reinterpret_cast<const void*>(e.set_qmc)},
        {"get_pos", reinterpret_cast<const void*>(e.get_pos)},
        {"get_PosErr", reinterpret_cast<const void*>(e.get_pos_err)},
        {"get_stat", reinterpret_cast<const void*>(e.get_stat)},
        {"moving", reinterpret_cast<const void*>(e.moving)},
        {"MoveA", reinterpret_cast<const void*>(e.move_a)},
        {"MoveR", reinterpret_cast<const void*>(e.move_r)},
    };
    for (const auto& r : required)
        if (r.pointer == nullptr) return r.name;
    return nullptr;
}

void close_library(void* handle) {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

}  // namespace

// Returns the path up to and including the last separator, so callers append to it directly:
// /opt/x/bin/prog gives /opt/x/bin/. Empty when the path cannot be read or does not fit.
std::string program_directory() {
#ifdef _WIN32
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result that fills the buffer means the path was cut off, and a cut path would name the
    // wrong directory.
    if (n == 0 || n >= sizeof buffer) return "";
    std::string path(buffer, n);
    auto slash = path.find_last_of("\\/");
#else
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not end its result with a null and cuts a long one silently, so the length is
    // checked here and passed to the string below.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.rfind('/');
#endif
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Generation names the generations of the build, in their order: a new one needs its name there.
constexpr Generation kNamedGenerations[] = {Generation::c, Generation::b, Generation::a};
// Evaluated at compile time. The sizes are compared first, so the loop cannot index past the
// shorter array.
static_assert(
    [] {
        if (std::size(kNamedGenerations) != std::size(kEveryGeneration)) return false;
        for (size_t i = 0; i < std::size(kNamedGenerations); ++i) {
            if (static_cast<char>(kNamedGenerations[i]) != kEveryGeneration[i].letter) return false;
        }
        return true;
    }(),
    "tx390::Generation must name every generation of kEveryGeneration, newest first");

// The way from an arbitrary letter to a Generation: one without facts gives none, so the cast is
// reached only for a known generation.
std::optional<Generation> generation_of(char letter) noexcept {
    if (generation_facts(letter) == nullptr) return std::nullopt;
    return static_cast<Generation>(letter);
}

// A file that cannot be opened is noted and the search goes on, but one that opens and lacks a
// required export ends it with an exception. If none opens, the exception lists each path tried
// with its reason, one to a line.
std::shared_ptr<Driver> Driver::load(Generation generation, const std::string& directory) {
    const char letter = static_cast<char>(generation);
    std::string reasons;
    for (const auto& path : candidates(letter, directory)) {
        std::string why;
        void* handle = open_library(path, why);
        if (handle == nullptr) {
            reasons += "\n  " + path + ": " + why;
            continue;
        }
        const Exports exports = take_exports(handle, facts_of(generation));
        if (const char* missing = missing_export(facts_of(generation), exports)) {
            close_library(handle);  // not a library of ours: nothing of it is used
            throw std::runtime_error(path + " does not export " + missing +
                                     ": it is not an axdrv_" + letter + " library");
        }
        return std::shared_ptr<Driver>(new Driver(generation, path, exports));
    }
    throw std::runtime_error(std::string("cannot load axdrv_") + letter + reasons);
}

// The origin takes the place of the library path in the Driver. Incomplete exports are the
// caller's error here, hence invalid_argument where load throws runtime_error.
std::shared_ptr<Driver> Driver::of_exports(Generation generation, const Exports& exports,
                                           std::string origin) {
    if (const char* missing = missing_export(facts_of(generation), exports))
        throw std::invalid_argument(std::string("the exports lack ") + missing);
    return std::shared_ptr<Driver>(new Driver(generation, std::move(origin), exports));
}

Driver::Driver(Generation generation, std::string path, const Exports& exports)
    : generation_(generation), path_(std::move(path)), exports_(exports) {
#ifdef _WIN32
    // The event name is built from the generation's letter and this process's id, and kept for
    // cancel() to open.
    axdrv_cancel_event_name_of(letter(), cancel_event_, sizeof cancel_event_,
                               static_cast<unsigned long>(GetCurrentProcessId()));
#endif
}

// The library stays loaded for the rest of the process: its load-time step, its bus trace and
// its cancel event belong to the process, and a library that carries its own C++ runtime leaves
// that runtime's memory behind when unloaded.
Driver::~Driver() = default;

int Driver::number() const noexcept {
    return facts_of(generation_).number;
}

// Answers from the pointers found in the loaded library, not from its generation.
bool Driver::has(Capability capability) const noexcept {
    switch (capability) {
        case Capability::error_status:
            return exports_.error_status != nullptr;
        case Capability::velocity_measurement:
            return exports_.get_v != nullptr;
        case Capability::reference_input:
            return exports_.get_ref_signal != nullptr;
    }
    return false;
}

void Driver::cancel() const noexcept {
#ifdef _WIN32
    // The event is opened afresh for each request. If none of that name exists, the request is
    // dropped without an error, as it is below when the library has no cancel export.
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, cancel_event_);
    if (event != nullptr) {
        SetEvent(event);
        CloseHandle(event);
    }
#else
    if (exports_.cancel != nullptr) exports_.cancel();
#endif
}

bool Driver::in_motion(int axis) const {
    // Only the low byte of the answer counts: 0x0100 is read as 0. That means standing still, or
    // moving for a generation whose answers are inverted.
    const int answer = exports_.moving(axis) & 0xFF;
    return facts_of(generation_).moving_answers_inverted ? answer == 0 : answer != 0;
}

}  // namespace tx390
