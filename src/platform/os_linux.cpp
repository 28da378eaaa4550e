// The operating system as the platform layer sees it, on Linux.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/os.h"
#include "tx390/axdrv_version.h"

#define TX390_STRINGIFY2(x) #x
#define TX390_STRINGIFY(x) TX390_STRINGIFY2(x)

namespace tx390::platform::os {

namespace {
// The name of the ABI this driver was built with first (the runtime package holds only that),
// then the development symlink.
constexpr const char* kSimulatorNames[] = {"libtx390sim.so." TX390_STRINGIFY(AXDRV_VERSION_MAJOR),
                                           "libtx390sim.so"};
}  // namespace
const std::span<const char* const> kSimulatorFiles{kSimulatorNames};
// A constructor may dlopen: there is no loader lock to respect.
const bool kSimulatorLoadsAfterAttach = false;
const bool kWaitsSleep = true;

namespace {

uint64_t monotonic_ms() {
    // CLOCK_MONOTONIC, not the coarse clock, whose step of several ms would stretch short waits.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

uint32_t ticks_ms() {
    return static_cast<uint32_t>(monotonic_ms());
}

void sleep_until_tick(uint32_t tick) {
    const uint64_t now = monotonic_ms();
    const auto ahead = static_cast<int32_t>(tick - static_cast<uint32_t>(now));
    if (ahead <= 0) return;
    // Wakes at the very start of that millisecond, where a spinning reader would first see it.
    const uint64_t until = now + static_cast<uint64_t>(ahead);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(until / 1000u);
    ts.tv_nsec = static_cast<long>(until % 1000u * 1000000u);
    // A signal ends the sleep early, so that a cancel raised by its handler is seen at once.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

void pump_once() {}

int escape_key() {
    return 0;
}

bool take_cancel_request() {
    // axdrv_cancel is an export here and raises the library's own flag.
    return false;
}

const char* config_variable(const char* name) {
    const char* value = secure_getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

void tell(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

namespace {

std::string directory_part(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return {};
    std::string result = std::string(cwd) + "/" + path;
    std::free(cwd);
    return result;
}

std::string program_file() {
    char* real = realpath("/proc/self/exe", nullptr);
    if (real == nullptr) return {};
    std::string path = real;
    std::free(real);
    return path;
}

// The directory of the object that holds this code, absolute, with its slash; empty when it
// cannot be known. Never a relative one, which would name a place in whatever the current
// directory is. (dlopen's own $ORIGIN search depends on which object calls it, which an
// interposed dlopen, as under AddressSanitizer, changes.)
std::string directory_of_this_library() {
    Dl_info info{};
    link_map* object = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&directory_of_this_library), &info,
                reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 ||
        object == nullptr || object->l_name == nullptr) {
        return {};
    }
    // The program itself has no name there (dladdr would answer argv[0], which its caller
    // chose freely): its file is asked of the kernel. A library's name is the path the loader
    // opened, relative ones in the current directory of this load-time step.
    const bool in_program = *object->l_name == '\0';
    return directory_part(in_program ? program_file() : absolute(object->l_name));
}

}  // namespace

void* load_library_beside_this_one(std::span<const char* const> file_names) {
    const std::string directory = directory_of_this_library();
    // The first attempt's reason is the one told: it names the preferred file where it belongs.
    std::string first_error;
    const auto load = [&first_error](const std::string& path) {
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr && first_error.empty()) first_error = dlerror();
        return library;
    };
    std::string names;
    for (const char* name : file_names) {
        if (!directory.empty())
            if (void* library = load(directory + name)) return library;
        if (void* library = load(name)) return library;
        names += names.empty() ? name : std::string(", ") + name;
    }
    tell(("tx390: cannot load " + names + " (beside the driver, nor through the loader's search): " +
          first_error)
             .c_str());
    return nullptr;
}

void* find_symbol(void* library, const char* name) {
    return dlsym(library, name);
}

void unload_library(void* library) {
    dlclose(library);
}

bool open_trace_file(const char* path, TraceFile& file) {
    file = TraceFile{};
    const int fd = open(path, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    struct stat st{};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Two windows onto one file would write over each other: a second writer (another
        // process, or another generation's library in this one) is refused.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno == EWOULDBLOCK ? EBUSY : errno;
            close(fd);
            errno = error;
            return false;
        }
        file.fd = fd;
        file.start = static_cast<uint64_t>(st.st_size);
        return true;
    }
    if (fd >= 0) close(fd);
    // Not a regular file (or not readable for mapping): a stream, written in whole blocks.
    file.stream = std::fopen(path, "ab");
    if (file.stream == nullptr) return false;
    std::setvbuf(file.stream, nullptr, _IONBF, 0);
    return true;
}

bool map_trace_window(TraceFile& file, uint64_t offset) {
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t from = offset / page * page;
    const size_t size = static_cast<size_t>(offset - from) + kTraceWindow;
    if (file.window != nullptr) munmap(file.window, file.window_size);
    file.window = nullptr;
    const int error = posix_fallocate(file.fd, static_cast<off_t>(from), static_cast<off_t>(size));
    if (error != 0) {
        errno = error;
        return false;
    }
    void* window = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd,
                        static_cast<off_t>(from));
    if (window == MAP_FAILED) return false;
    file.window = static_cast<char*>(window);
    file.window_size = size;
    file.window_offset = from;
    return true;
}

bool cut_trace_file(TraceFile& file, uint64_t length) {
    if (file.window != nullptr) munmap(file.window, file.window_size);
    file.window = nullptr;
    return file.fd < 0 || ftruncate(file.fd, static_cast<off_t>(length)) == 0;
}

bool close_trace_file(TraceFile& file, uint64_t length) {
    bool ok = cut_trace_file(file, length);
    const int error = errno;
    if (file.stream != nullptr) ok = std::fclose(file.stream) == 0 && ok;
    if (file.fd >= 0) close(file.fd);
    file = TraceFile{};
    if (!ok && errno == 0) errno = error;
    return ok;
}

}  // namespace tx390::platform::os
