// tx390 info: reads, moves nothing.
#include <cstdio>

#include "command.h"
#include "output.h"
#include "session.h"
#include "stage.h"

namespace tx390cli {

int no_board(const Board& board, const std::string& base) {
    std::fprintf(stderr, "tx390: no TX-390 board answers at base %s (axdrv_%c)\n", base.c_str(),
                 board.driver().letter());
    // Windows' C runtime buffers stderr into a pipe: out now, before anything on stdout.
    std::fflush(stderr);
    return kExitNoBoard;
}

int run_info(const Board& board, const std::string& base) {
    // The error status first: it still holds what the library's load-time step met.
    const std::optional<int> load_error = board.load_error_status();
    const int status = board.status_byte();
    const bool answers = board.answers();
    // No board first: the status lines then only tell what the ports read, and the load-time
    // step's checksum failure is what an empty bus gives.
    if (!answers) no_board(board, base);
    std::printf("library: axdrv_%c (%s)\n", board.driver().letter(), board.driver().path().c_str());
    std::printf("board: %s\n", answers ? "answers" : "no answer");
    std::printf("base address: %s\n", base.c_str());
    std::printf("board status: %d (0x%02X)\n", status, status);
    if (load_error)
        std::printf("error status: %s\n", error_status_text(*load_error).c_str());
    else
        std::printf("error status: not kept by axdrv_a\n");
    if (!answers) return unless_output_failed(kExitNoBoard);
    const int count = board.chip_axis_count();
    const int axes = count > 4 ? 4 : count;
    if (count > 4)
        std::printf("installed axes: %d (the library drives axes 1 to 4)\n", count);
    else
        std::printf("installed axes: %d\n", count);
    const tx390::Exports& x = board.driver().exports();
    for (int axis = 1; axis <= axes; ++axis) {
        // The plain reads, not Axis's: info shows what they answer, a failed one's 0 included.
        const int32_t position = x.get_pos(axis);
        // axdrv_a reads the error as an unsigned word: its 16-bit two's complement.
        const int error16 = static_cast<int16_t>(x.get_pos_err(axis) & 0xFFFF);
        const int word = x.get_stat(axis) & 0xFFFF;
        std::printf("axis %d: position %ld, position error %d, status %d (0x%04X)\n", axis,
                    static_cast<long>(position), error16, word, word);
    }
    print_stage_axes(board);
    return unless_output_failed(kExitOk);
}

}  // namespace tx390cli
