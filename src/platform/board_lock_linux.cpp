// The board's lock on Linux: flock on /run/lock/tx390-0x<base>.lock. The lock belongs to the open
// file, so the kernel lets go of it when the process ends, killed or not; the file stays, and
// holds the id of the process that took the lock last.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/board_lock.h"
#include "platform/os.h"

namespace tx390::platform::os {

namespace {

constexpr const char* kDefaultLockDirectory = "/run/lock";

int g_fd = -1;  // the lock file while this process holds its lock
uint16_t g_base = 0;

std::string lock_path(uint16_t base) {
    const char* directory = config_variable(kLockDirVariable);
    return std::string(directory != nullptr ? directory : kDefaultLockDirectory) + "/tx390-" +
           board_name(base) + ".lock";
}

// The file, made when missing. Opened without O_CREAT when it exists: in a sticky directory such
// as /run/lock the kernel refuses O_CREAT on another user's file (protected_regular), even to
// root. Never through a symbolic link, nor anything but a regular file.
int open_lock_file(const std::string& path) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT) fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno == EEXIST) continue;  // made by another process in between
        if (fd < 0) return -1;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return -1;
}

uint32_t read_owner(int fd) {
    char text[16] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    uint32_t owner = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        owner = owner * 10 + static_cast<uint32_t>(text[i] - '0');
    return owner;
}

void write_owner(int fd) {
    const std::string text = std::to_string(getpid()) + "\n";
    // The id only helps the message of another process: a failure here leaves the lock held.
    [[maybe_unused]] const bool written =
        ftruncate(fd, 0) == 0 && pwrite(fd, text.data(), text.size(), 0) > 0;
}

LockAttempt unavailable(const std::string& path, int error) {
    return {LockAttempt::Result::unavailable, 0, path + ": " + std::strerror(error)};
}

}  // namespace

LockAttempt lock_board(uint16_t base) {
    if (g_fd >= 0 && g_base == base) return {LockAttempt::Result::owned, 0, {}};
    unlock_board();
    const std::string path = lock_path(base);
    const int fd = open_lock_file(path);
    if (fd < 0) return unavailable(path, errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const uint32_t owner = read_owner(fd);
        close(fd);
        if (error == EWOULDBLOCK) return {LockAttempt::Result::busy, owner, {}};
        return unavailable(path, error);
    }
    write_owner(fd);
    g_fd = fd;
    g_base = base;
    return {LockAttempt::Result::owned, 0, {}};
}

void unlock_board() {
    if (g_fd < 0) return;
    close(g_fd);  // lets go of the lock
    g_fd = -1;
}

}  // namespace tx390::platform::os
