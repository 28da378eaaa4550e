// Hardware backend for Linux: ioperm() for the four ports, then inb/outb.
//
// When the kernel refuses port access (EPERM without privilege, ENOSYS on kernels built without
// it) the process must never execute in/out, which would kill it with SIGSEGV. The board then
// behaves as one that is absent: reads give 0xFF as an empty ISA bus does, writes go nowhere, and
// stderr says once why. Before asking for the ports the process takes the board's lock; while
// another process holds it the board is absent in the same way, and the ports are not asked for.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/board_lock.h"
#include "platform/platform.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define TX390_HAVE_PORT_IO 1
#endif

namespace tx390::platform {

namespace {

bool g_access = false;
bool g_told = false;

void tell_once(int err) {
    if (g_told) return;
    g_told = true;
    std::fprintf(
        stderr,
        "tx390: no access to the board's I/O ports (%s); running as a board that is "
        "absent. Run with the privilege for ioperm, or set TX390_BUS=sim for the simulated "
        "board.\n",
        std::strerror(err));
}

#ifdef TX390_HAVE_PORT_IO
bool grant_ports(uint16_t base) {
    for (unsigned i = 0; i < 4; ++i) {
        const auto port = static_cast<uint16_t>(base + i);
        if (ioperm(port, 1, 1) != 0) {
            tell_once(errno);
            return false;
        }
    }
    return true;
}

void request_ports(uint16_t base) {
    g_access = claim_board(base) && grant_ports(base);
}

uint8_t hw_in(uint16_t port) {
    return g_access ? inb(port) : 0xFF;
}
void hw_out(uint16_t port, uint8_t value) {
    if (g_access) outb(value, port);
}
#else
void request_ports(uint16_t base) {
    if (claim_board(base)) tell_once(ENOSYS);
}
uint8_t hw_in(uint16_t) {
    return 0xFF;
}
void hw_out(uint16_t, uint8_t) {}
#endif

}  // namespace

Backend hardware_backend() {
    Backend b = absent_backend();
    b.port_in = hw_in;
    b.port_out = hw_out;
    b.ports_changed = request_ports;
    return b;
}

void detach() {
    // ioperm grants nothing that outlives the process, and the lock goes with it: nothing to
    // undo before then.
}

}  // namespace tx390::platform
