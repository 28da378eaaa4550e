// Hardware backend for Windows: the x86 in/out instructions themselves.
//
// Windows 9x, or an NT-family system with a port-access driver, lets them through. Everywhere
// else (NT without such a driver, Wine) the first one raises a privileged-instruction fault. A
// vectored exception handler catches exactly that fault at exactly our two instructions, lets
// the instruction read 0xFF and go on, and from then on the library never executes a port
// instruction again: the board behaves as one that is absent, as on Linux without ioperm. One
// trapped instruction per process, never a crash.
//
// Before the first instruction at a base the process takes the board's lock; while another
// process holds it the board is absent in the same way, until the library moves to another base.
#include <windows.h>

#include <atomic>

#include "platform/board_lock.h"
#include "platform/os.h"
#include "platform/platform.h"

#define TX390_STRINGIFY2(x) #x
#define TX390_STRINGIFY(x) TX390_STRINGIFY2(x)
// The C name of an assembler label (i686 symbols carry a leading underscore).
#define TX390_LABEL(name) TX390_STRINGIFY(__USER_LABEL_PREFIX__) #name

// The address of each port instruction, so that the handler claims no fault but ours.
extern "C" const unsigned char tx390_port_in_site[];
extern "C" const unsigned char tx390_port_out_site[];

namespace tx390::platform {

namespace {

constexpr DWORD kPrivilegedInstruction = 0xC0000096;  // STATUS_PRIVILEGED_INSTRUCTION
constexpr uint8_t kAbsentByte = 0xFF;

std::atomic<bool> g_refused{false};
bool g_told = false;
// Another process owns the board at the base in use. Set by Set_BaseAddress, under the export
// lock like every port access.
bool g_busy = false;
PVOID g_handler = nullptr;

// Both instructions are one byte long (in al,dx = EC; out dx,al = EE): noinline and noclone so
// that each label exists exactly once.
__attribute__((noinline, noclone)) uint8_t execute_in(uint16_t port) {
    uint8_t value;
    asm volatile(".globl " TX390_LABEL(tx390_port_in_site) "\n" TX390_LABEL(
                     tx390_port_in_site) ":\n\tinb %w1, %b0"
                 : "=a"(value)
                 : "d"(port));
    return value;
}

__attribute__((noinline, noclone)) void execute_out(uint16_t port, uint8_t value) {
    asm volatile(".globl " TX390_LABEL(tx390_port_out_site) "\n" TX390_LABEL(
                     tx390_port_out_site) ":\n\toutb %b0, %w1"
                 :
                 : "a"(value), "d"(port));
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionCode != kPrivilegedInstruction)
        return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT* c = e->ContextRecord;
#ifdef _WIN64
    auto& ip = c->Rip;
    auto& accumulator = c->Rax;
#else
    auto& ip = c->Eip;
    auto& accumulator = c->Eax;
#endif
    const auto* at = reinterpret_cast<const unsigned char*>(ip);
    if (at == tx390_port_in_site) {
        accumulator |= kAbsentByte;  // AL = 0xFF, the rest of the register as it was
    } else if (at != tx390_port_out_site) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ip += 1;
    g_refused.store(true, std::memory_order_relaxed);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Said after the trapped instruction has returned, not inside the handler.
void tell_refused() {
    if (g_told) return;
    g_told = true;
    os::tell(
        "tx390: the system refused the board's I/O ports (privileged instruction); running "
        "as a board that is absent. Install a port-access driver, or set TX390_BUS=sim for "
        "the simulated board.");
}

uint8_t hw_in(uint16_t port) {
    if (g_busy || g_refused.load(std::memory_order_relaxed)) return kAbsentByte;
    const uint8_t value = execute_in(port);
    if (g_refused.load(std::memory_order_relaxed)) tell_refused();
    return value;
}

void hw_out(uint16_t port, uint8_t value) {
    if (g_busy || g_refused.load(std::memory_order_relaxed)) return;
    execute_out(port, value);
    if (g_refused.load(std::memory_order_relaxed)) tell_refused();
}

void claim_ports(uint16_t base) {
    g_busy = !claim_board(base);
}

}  // namespace

Backend hardware_backend() {
    // First in the chain, so that no other handler of the process sees our fault first.
    if (g_handler == nullptr) g_handler = AddVectoredExceptionHandler(1, on_exception);
    Backend b = absent_backend();
    b.port_in = hw_in;
    b.port_out = hw_out;
    b.ports_changed = claim_ports;
    return b;
}

void detach() {
    if (g_handler != nullptr) RemoveVectoredExceptionHandler(g_handler);
    g_handler = nullptr;
    // Without the handler a port instruction would kill the process.
    g_refused.store(true, std::memory_order_relaxed);
    release_board();
}

}  // namespace tx390::platform
