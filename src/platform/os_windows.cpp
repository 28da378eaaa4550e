// The operating system as the platform layer sees it, on Windows.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "base/generation.h"
#include "platform/os.h"
#define AXDRV_GENERATION AXDRV_GEN
#include "tx390/axdrv_ext.h"

namespace tx390::platform::os {

namespace {
constexpr const char* kSimulatorNames[] = {"tx390sim.dll"};
}  // namespace
const std::span<const char* const> kSimulatorFiles{kSimulatorNames};
// DllMain runs under the loader lock, under which LoadLibrary may deadlock.
const bool kSimulatorLoadsAfterAttach = true;
const bool kWaitsSleep = false;

void sleep_until_tick(uint32_t) {}

uint32_t ticks_ms() {
    return GetTickCount();
}

void pump_once() {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

int escape_key() {
    return GetAsyncKeyState(VK_ESCAPE) != 0;
}

namespace {

// Created with the library, so that an application's axdrv_cancel finds it at any time after
// the library is loaded. Auto-reset: a request is consumed by the query that sees it.
HANDLE create_cancel_event() {
    char name[64];
    axdrv_cancel_event_name(name, sizeof name, GetCurrentProcessId());
    return CreateEventA(nullptr, FALSE, FALSE, name);
}

const HANDLE g_cancel_event = create_cancel_event();

std::string last_error_text() {
    char* text = nullptr;
    const DWORD error = GetLastError();
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = text != nullptr ? text : "error " + std::to_string(error);
    LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

// The directory of the module (DLL or program) that holds this code, with its separator.
std::string directory_of_this_module() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&directory_of_this_module), &module)) {
        return {};
    }
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string{} : path.substr(0, separator + 1);
}

}  // namespace

bool take_cancel_request() {
    return g_cancel_event != nullptr && WaitForSingleObject(g_cancel_event, 0) == WAIT_OBJECT_0;
}

const char* config_variable(const char* name) {
    // Read from the process environment (not the C runtime's copy of it), so that a value an
    // application sets with SetEnvironmentVariable before loading the library counts.
    static std::map<std::string, std::string> values;
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    if (size <= 1) return nullptr;
    std::string value(size, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), size);
    if (n == 0 || n >= size) return nullptr;
    value.resize(n);
    return (values[name] = std::move(value)).c_str();
}

void tell(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    OutputDebugStringA((std::string(line) + "\n").c_str());
}

void* load_library_beside_this_one(std::span<const char* const> file_names) {
    const std::string directory = directory_of_this_module();
    std::string names;
    std::string error;
    for (const char* file_name : file_names) {
        HMODULE library = nullptr;
        // Never from the current directory, neither the board nor a DLL it needs: one planted
        // there must not run. (LOAD_WITH_ALTERED_SEARCH_PATH would look there for its
        // dependencies.) Its dependencies are looked for beside it, then in the system's places.
        if (!directory.empty()) {
            library =
                LoadLibraryExA((directory + file_name).c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        }
        if (library == nullptr)
            library = LoadLibraryExA(file_name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (library != nullptr) return reinterpret_cast<void*>(library);
        if (error.empty()) error = last_error_text();
        names += names.empty() ? file_name : std::string(", ") + file_name;
    }
    tell(("tx390: cannot load " + names + " (looked beside the driver in \"" + directory +
          "\" and in the system's directories): " + error)
             .c_str());
    return nullptr;
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unload_library(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

bool open_trace_file(const char* path, TraceFile& file) {
    file = TraceFile{};
    file.stream = std::fopen(path, "ab");
    if (file.stream == nullptr) return false;
    // The trace hands over whole blocks; the C runtime adds no buffer of its own.
    std::setvbuf(file.stream, nullptr, _IONBF, 0);
    return true;
}

bool map_trace_window(TraceFile&, uint64_t) {
    // Never asked: a stream is written, not mapped.
    return false;
}

bool write_trace_stream(TraceFile& file, const char* data, size_t size) {
    // A pipe whose reader went away fails the write (EPIPE or EINVAL); Windows raises no signal.
    return std::fwrite(data, 1, size, file.stream) == size;
}

bool cut_trace_file(TraceFile&, uint64_t) {
    return true;
}

bool close_trace_file(TraceFile& file, uint64_t) {
    const bool ok = file.stream == nullptr || std::fclose(file.stream) == 0;
    file = TraceFile{};
    return ok;
}

}  // namespace tx390::platform::os
