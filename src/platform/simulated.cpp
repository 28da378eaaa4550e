// Simulated-board backend: loads the simulator library into the process and takes the ports, the
// tick counter and the Escape key from it. The driver does not link against the simulator; it is
// found beside the driver library (RUNPATH $ORIGIN) or through the loader's usual search.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace tx390::platform {

namespace {

template <typename F>
bool resolve(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    if (out == nullptr) std::fprintf(stderr, "tx390: simulated board lacks %s\n", name);
    return out != nullptr;
}

constexpr const char kSimulator[] = "libtx390sim.so";

// The simulator beside this library first: the directory of the object that holds this code.
// (dlopen's own $ORIGIN search depends on which object calls it, which an interposed dlopen, as
// under AddressSanitizer, changes.)
void* open_beside_this_library() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&open_beside_this_library), &info) == 0 ||
        info.dli_fname == nullptr) {
        return nullptr;
    }
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    path.replace(slash + 1, std::string::npos, kSimulator);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

bool simulated_backend(Backend& b) {
    void* lib = open_beside_this_library();
    if (lib == nullptr) lib = dlopen(kSimulator, RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "tx390: %s\n", dlerror());
        return false;
    }
    Backend sim = absent_backend();
    if (!resolve(lib, "tx390sim_port_in", sim.port_in) ||
        !resolve(lib, "tx390sim_port_out", sim.port_out) ||
        !resolve(lib, "tx390sim_ticks_ms", sim.ticks_ms) ||
        !resolve(lib, "tx390sim_escape", sim.escape_state)) {
        return false;
    }
    b = sim;
    return true;
}

}  // namespace tx390::platform
