// The process environment, which the driver and the simulated board read their configuration from.
#pragma once

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tx390 {

inline void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
    // The process environment, which the driver and the simulated board read.
    SetEnvironmentVariableA(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// "" for a variable that is not set.
inline std::string environment(const char* name) {
#ifdef _WIN32
    char value[64] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : "";
#else
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
#endif
}

}  // namespace tx390
