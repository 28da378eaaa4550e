// tx390 info: reads, moves nothing.
#include <cstdio>

#include "command.h"
#include "output.h"
#include "session.h"

namespace tx390cli {

int chip_axis_count(const Driver& driver) {
    // The "VE:" row's word: bits 11 to 13 hold the count minus one.
    int version = driver.x().get_qmc(108);
    return ((version & 0x3800) >> 11) + 1;
}

int driven_axes(const Driver& driver) {
    int count = chip_axis_count(driver);
    return count > 4 ? 4 : count;
}

bool board_answers(const Driver& driver) {
    if (driver.generation() != 'a') return (driver.x().board_installed() & 0xFF) != 0;
    int saved = driver.x().get_qmc(80);  // the "GP:" read of the gain the test overwrites
    bool answers = (driver.x().board_installed() & 0xFF) != 0;
    if (answers) driver.x().set_qmc(37, saved);
    return answers;
}

int no_board(const Driver& driver, const std::string& base) {
    std::fprintf(stderr, "tx390: no TX-390 board answers at base %s (axdrv_%c)\n", base.c_str(),
                 driver.generation());
    // Windows' C runtime buffers stderr into a pipe: out now, before anything on stdout.
    std::fflush(stderr);
    return kExitNoBoard;
}

int run_info(const Driver& driver, const std::string& base) {
    // The error status first: it still holds what the library's load-time step met.
    int load_error = driver.error_status();
    int status = driver.x().board_status() & 0xFF;
    bool answers = board_answers(driver);
    // No board first: the status lines then only tell what the ports read, and the load-time
    // step's checksum failure is what an empty bus gives.
    if (!answers) no_board(driver, base);
    std::printf("library: axdrv_%c (%s)\n", driver.generation(), driver.path().c_str());
    std::printf("board: %s\n", answers ? "answers" : "no answer");
    std::printf("base address: %s\n", base.c_str());
    std::printf("board status: %d (0x%02X)\n", status, status);
    if (driver.has_error_status())
        std::printf("error status: %s\n", error_status_text(load_error).c_str());
    else
        std::printf("error status: not kept by axdrv_a\n");
    if (!answers) return unless_output_failed(kExitNoBoard);
    int count = chip_axis_count(driver);
    int axes = count > 4 ? 4 : count;
    if (count > 4)
        std::printf("installed axes: %d (the library drives axes 1 to 4)\n", count);
    else
        std::printf("installed axes: %d\n", count);
    for (int axis = 1; axis <= axes; ++axis) {
        int32_t position = driver.x().get_pos(axis);
        // axdrv_a reads the error as an unsigned word: its 16-bit two's complement.
        int error16 = static_cast<int16_t>(driver.x().get_pos_err(axis) & 0xFFFF);
        int word = driver.x().get_stat(axis) & 0xFFFF;
        std::printf("axis %d: position %ld, position error %d, status %d (0x%04X)\n", axis,
                    static_cast<long>(position), error16, word, word);
    }
    return unless_output_failed(kExitOk);
}

}  // namespace tx390cli
