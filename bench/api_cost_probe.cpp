// Instructions of a call through the C++ API against the C export it wraps, counted by
// callgrind (scripts/api_cost.sh): each loop below makes N calls of one kind, on the simulated
// board in fast mode with axis 1 at 20000 (not the failure value 0), through the linked axdrv_c.
//   api_cost_probe
//   <c_get_pos|cpp_position|c_move_a|cpp_move_to|c_translate|c_translate_checked|cpp_command> N
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tx390/axdrv.h"
#include "tx390/linked_driver.hpp"
#include "tx390/tx390.hpp"

// Not inlined, under names callgrind's --toggle-collect takes.
extern "C" {
__attribute__((noinline)) void c_get_pos(long n) {
    for (long i = 0; i < n; ++i) {
        volatile int32_t p = get_pos(1);
        (void)p;
    }
}
__attribute__((noinline)) void cpp_position(const tx390::Axis* axis, long n) {
    for (long i = 0; i < n; ++i) {
        volatile int32_t p = axis->position();
        (void)p;
    }
}
__attribute__((noinline)) void c_move_a(long n) {
    for (long i = 0; i < n; ++i) MoveA(1, 20000);
}
__attribute__((noinline)) void cpp_move_to(const tx390::Axis* axis, long n) {
    for (long i = 0; i < n; ++i) axis->move_to(20000);
}
__attribute__((noinline)) void c_translate(long n) {
    char report[256];
    for (long i = 0; i < n; ++i) translate("1SV80000", report);
}
// What a C program that checks its commands does, and command_raw does: translate and the code.
__attribute__((noinline)) void c_translate_checked(long n) {
    char report[256];
    for (long i = 0; i < n; ++i) {
        translate("1SV80000", report);
        if (get_ErrorStatus() != 0) std::abort();
    }
}
__attribute__((noinline)) void cpp_command(const tx390::Board* board, long n) {
    for (long i = 0; i < n; ++i) board->command_raw("1SV80000");
}
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: api_cost_probe KIND N\n");
        return 2;
    }
    const long n = std::atol(argv[2]);
    const tx390::Board board(tx390::linked_driver());
    const tx390::Axis axis = board.axis(1);
    axis.set_velocity(80000);
    axis.set_acceleration(800);
    axis.move_to(20000);
    if (axis.wait() != tx390::WaitResult::done) return 1;
    const std::string kind = argv[1];
    if (kind == "c_get_pos")
        c_get_pos(n);
    else if (kind == "cpp_position")
        cpp_position(&axis, n);
    else if (kind == "c_move_a")
        c_move_a(n);
    else if (kind == "cpp_move_to")
        cpp_move_to(&axis, n);
    else if (kind == "c_translate")
        c_translate(n);
    else if (kind == "c_translate_checked")
        c_translate_checked(n);
    else if (kind == "cpp_command")
        cpp_command(&board, n);
    else
        return 2;
    return 0;
}
