// The library-level commands that execute dispatches by opcode byte, gathered from the modules
// that implement them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "command/executor.h"
#include "command/io_commands.h"
#include "command/motion_commands.h"
#include "command/route.h"

namespace tx390 {

namespace detail {
template <std::size_t A, std::size_t B>
constexpr std::array<Route, A + B> join(const std::array<Route, A>& a,
                                        const std::array<Route, B>& b) {
    std::array<Route, A + B> r{};
    for (std::size_t i = 0; i < A; ++i) r[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) r[A + i] = b[i];
    return r;
}
}  // namespace detail

// Rows of the table whose opcode has no route here ("TE:", "TG:", "SL:", "GJ:", "SJ:") keep
// giving the "Command not found" report.
inline constexpr auto kLibraryCommands = detail::join(kMotionCommands, kIoCommands);

}  // namespace tx390
