// tx390-tango: the TX-390 board as Tango Controls devices, one per axis and one for the board,
// so that any Tango client on the lab's machines drives the stage, and this process alone
// owns the board.
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "options.h"
#include "server.h"
#include "station.h"
#include "tx390/board.hpp"
#include "tx390/generations.hpp"
#include "tx390/profile.hpp"
#include "tx390/settings.hpp"

namespace {

using namespace tx390tango;

// An option left empty leaves its field as BoardOptions set it, so the library's own fallback
// still applies.
tx390::BoardOptions board_options(const ServerOptions& o) {
    tx390::BoardOptions b;
    // The option takes only the names of a bus.
    if (!o.bus.empty()) b.bus = tx390::bus_named(o.bus);
    if (!o.sim.empty()) b.scenario = o.sim;
    if (!o.trace.empty()) b.trace = o.trace;
    b.base = o.base;
    return b;
}

tx390::Board make_board(const ServerOptions& o) {
    // Without a profile the generation letter alone makes the board, the newest one when none is
    // given; one_of() in the parser has already refused letters outside the library's list.
    if (o.profile.empty())
        return tx390::Board(
            *tx390::generation_of(o.generation.empty() ? tx390::kNewestGeneration.letter
                                                       : o.generation[0]),
            board_options(o));
    tx390::Profile profile = tx390::load_profile(o.profile);
    // Has to come before the board is built, so that --generation overrides the letter in the
    // profile.
    if (!o.generation.empty()) profile.board.generation = o.generation[0];
    return tx390::Board(profile, board_options(o));
}

}  // namespace

int main(int argc, char** argv) {
    const ParseResult parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.exit_code == 0 ? stdout : stderr);
        // The messages from failed() carry no newline, while the usage and version texts, printed
        // with exit code 0, end in one.
        if (parsed.exit_code != 0) std::fputc('\n', stderr);
        return parsed.exit_code;
    }
    const ServerOptions& options = *parsed.options;
    try {
        tx390::Board board = make_board(options);
        // parse_options() refuses --load-settings without --profile, so the board was made from a
        // profile whenever this dereference runs.
        if (options.load_settings)
            tx390::load_settings(board, tx390::settings_changes(board, *board.profile()));
        // The station takes the board over: settings are loaded before this line, and board is not
        // to be used after it.
        Station station(std::move(board), options.allow_command,
                        std::chrono::milliseconds(options.wait_bound_ms));
        std::vector<std::string> axes;
        for (const auto& motor : station.motors())
            axes.push_back(axis_device_name(motor->number()));
        // The argument list starts with INSTANCE, so the program's name goes separately.
        return run_server(argv[0], tango_arguments(options, axes), station,
                          std::chrono::milliseconds(options.event_period_ms));
    } catch (const tx390::ProfileError& e) {
        // A bad profile ends with 2, the code of a refused command line; other exceptions end with
        // 4.
        std::fprintf(stderr, "tx390-tango: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tx390-tango: %s\n", e.what());
        return 4;
    }
}
