// The operating system as the platform layer sees it, on Linux.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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
    tell(("tx390: cannot load " + names +
          " (beside the driver, nor through the loader's search): " + first_error)
             .c_str());
    return nullptr;
}

void* find_symbol(void* library, const char* name) {
    return dlsym(library, name);
}

void unload_library(void* library) {
    dlclose(library);
}

namespace {

// Held back from the program while the trace writes: the signals a write may raise, SIGPIPE
// (a FIFO whose reader went away) and SIGXFSZ (a file past its size limit), whose default is to
// end the program. The failed write's error tells the trace instead, and the signal it raised is
// taken before the program's mask comes back. One that was pending before is the program's own
// (it blocks it) and is left alone.
class QuietSignals {
  public:
    QuietSignals() {
        sigset_t pending;
        sigemptyset(&quiet_);
        sigpending(&pending);
        for (const int signal : kSignals)
            if (sigismember(&pending, signal) == 0) sigaddset(&quiet_, signal);
        pthread_sigmask(SIG_BLOCK, &quiet_, &program_);
    }
    ~QuietSignals() {
        const int error = errno;
        sigset_t pending;
        sigpending(&pending);
        for (const int signal : kSignals) {
            if (sigismember(&quiet_, signal) == 1 && sigismember(&pending, signal) == 1) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                const timespec now{};
                sigtimedwait(&one, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &program_, nullptr);
        errno = error;
    }
    QuietSignals(const QuietSignals&) = delete;
    QuietSignals& operator=(const QuietSignals&) = delete;

  private:
    static constexpr int kSignals[] = {SIGPIPE, SIGXFSZ};
    sigset_t quiet_;
    sigset_t program_;
};

// All of the pieces at offset, in order. False with errno set.
bool write_at(int fd, iovec* pieces, int count, uint64_t offset) {
    while (count > 0) {
        const ssize_t n = pwritev(fd, pieces, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        offset += static_cast<uint64_t>(n);
        for (auto left = static_cast<size_t>(n); left > 0;) {
            const size_t taken = std::min(left, pieces->iov_len);
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + taken;
            pieces->iov_len -= taken;
            left -= taken;
            if (pieces->iov_len == 0) {
                ++pieces;
                --count;
            }
        }
    }
    return true;
}

// The window's bytes as one comment line, in one write (so that the page cache may take them
// in large pages): its '#' first and its line break last, so that the file cut short anywhere
// in between ends with a comment (or a blank line).
bool write_blank_comment(int fd, uint64_t offset, size_t size) {
    constexpr size_t kBlanks = 64 << 10;
    static const auto* const blanks = [] {
        static char text[kBlanks];
        std::memset(text, ' ', sizeof text);
        return text;
    }();
    static_assert(kTraceWindow / kBlanks + 2 <= IOV_MAX);
    iovec pieces[kTraceWindow / kBlanks + 2];
    int count = 0;
    pieces[count++] = {const_cast<char*>("#"), 1};
    for (size_t left = size - 2; left > 0; ++count) {
        pieces[count] = {const_cast<char*>(blanks), std::min(left, kBlanks)};
        left -= pieces[count].iov_len;
    }
    pieces[count++] = {const_cast<char*>("\n"), 1};
    const QuietSignals quiet;
    return write_at(fd, pieces, count, offset);
}

bool out_of_room(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

}  // namespace

bool open_trace_file(const char* path, TraceFile& file) {
    file = TraceFile{};
    // Not blocking: a FIFO that no process reads is refused (ENXIO) instead of waited for.
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    struct stat st {};
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        // Mapping needs the file open for reading as well: the same file, opened again (without
        // O_APPEND, under which Linux puts every pwrite at the end).
        const int mappable = open(path, O_RDWR | O_CLOEXEC | O_NOCTTY);
        struct stat again {};
        if (mappable >= 0 && fstat(mappable, &again) == 0 && again.st_dev == st.st_dev &&
            again.st_ino == st.st_ino) {
            close(fd);
            // Two windows onto one file would write over each other: a second writer (another
            // process, or another generation's library in this one) is refused.
            if (flock(mappable, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno == EWOULDBLOCK ? EBUSY : errno;
                close(mappable);
                errno = error;
                return false;
            }
            file.mapped = true;
            file.fd = mappable;
            file.start = static_cast<uint64_t>(again.st_size);
            return true;
        }
        if (mappable >= 0) close(mappable);
    }
    // A stream (or a file that cannot be read for mapping): its writes wait for the reader.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd = fd;
    return true;
}

bool map_trace_window(TraceFile& file, uint64_t offset) {
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t from = offset / page * page;
    if (file.window != nullptr) munmap(file.window, file.window_size);
    file.window = nullptr;
    size_t room = kTraceWindow;
    while (!write_blank_comment(file.fd, offset, room)) {
        if (!out_of_room(errno) || room / 2 < kMinTraceWindow) return false;
        room /= 2;
    }
    const size_t size = static_cast<size_t>(offset - from) + room;
    void* window =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, static_cast<off_t>(from));
    if (window == MAP_FAILED) return false;
#ifdef MADV_POPULATE_WRITE
    // The window's pages made writable in one call, not by a page fault at each one's first
    // store (an older kernel refuses, and they fault as before).
    madvise(window, size, MADV_POPULATE_WRITE);
#endif
    file.window = static_cast<char*>(window);
    file.window_size = size;
    file.window_offset = from;
    return true;
}

bool write_trace_stream(TraceFile& file, const char* data, size_t size) {
    const QuietSignals quiet;
    while (size > 0) {
        const ssize_t n = write(file.fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool cut_trace_file(TraceFile& file, uint64_t length) {
    if (file.window != nullptr) munmap(file.window, file.window_size);
    file.window = nullptr;
    return !file.mapped || ftruncate(file.fd, static_cast<off_t>(length)) == 0;
}

bool close_trace_file(TraceFile& file, uint64_t length) {
    bool ok = cut_trace_file(file, length);
    int error = errno;
    if (file.fd >= 0 && close(file.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    file = TraceFile{};
    errno = error;
    return ok;
}

}  // namespace tx390::platform::os
