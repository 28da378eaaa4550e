// tx390 record: samples axes at a fixed interval into CSV, while a command runs, until the axes
// have settled or a duration ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "board_clock.h"
#include "command.h"
#include "interrupt.h"
#include "output.h"
#include "sample_schedule.h"
#include "session.h"
#include "strict_line.h"
#include "terminal.h"

namespace tx390cli {
namespace {

struct Sample {
    int32_t position;
    int32_t error;
    int status;
    bool in_motion;
};

Sample take_sample(const Driver& driver, int axis) {
    Sample s;
    s.position = driver.x().get_pos(axis);
    // axdrv_a reads the error as an unsigned word: its 16-bit two's complement.
    s.error = static_cast<int16_t>(driver.x().get_pos_err(axis) & 0xFFFF);
    s.status = driver.x().get_stat(axis) & 0xFFFF;
    s.in_motion = driver.in_motion(axis);
    return s;
}

// Runs the --run commands in order; false after the first that failed (told on stderr).
bool run_commands(const Driver& driver, const Options& options) {
    for (const auto& text : options.run) {
        Outcome outcome = run_command(driver, text, run_options(options, text));
        if (outcome.failed) {
            std::fprintf(stderr, "tx390: %s: %s\n", printable(text).c_str(), outcome.why.c_str());
            return false;
        }
        if (interrupt::pending()) return true;
    }
    return true;
}

}  // namespace

int run_record(const Driver& driver, const Options& options) {
    const int axes = driven_axes(driver);
    for (int axis : options.axes) {
        if (axis < 1 || axis > axes) {
            std::fprintf(stderr, "tx390 record: axis %d is not installed (axes 1 to %d)\n", axis,
                         axes);
            return kExitUsage;
        }
    }
    // Binary: the CSV's lines end with a bare "\n" on Windows too.
    FILE* out = stdout;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (!options.output.empty() && options.output != "-") {
        out = std::fopen(options.output.c_str(), "wb");
        if (out == nullptr) {
            std::perror(("tx390: cannot write " + options.output).c_str());
            return kExitSystem;
        }
    }
    Output file(out);
    Output& csv = out == stdout ? standard_output() : file;
    const bool progress = is_terminal(stderr);
    // The axes' settling ends the recording when there is a motion to wait for: after --run
    // commands, or when no duration was given. A duration alone records for all of it.
    const bool settle_ends = !options.run.empty() || options.duration_ms < 0;

    std::fprintf(out, "time_ms");
    for (int axis : options.axes) std::fprintf(out, ",pos%d,poserr%d,status%d", axis, axis, axis);
    std::fprintf(out, "\n");

    interrupt::CommandScope scope;
    BoardClock clock(options.simulated);
    bool commands_run = false, commands_failed = false;
    std::vector<Sample> previous;
    bool previous_after_commands = false;
    unsigned long samples = 0;
    bool interrupted = false;
    auto last_progress = std::chrono::steady_clock::now();
    SampleSchedule schedule(static_cast<uint32_t>(options.interval_ms));
    uint32_t last_elapsed = 0;
    for (;;) {
        const bool after_commands = commands_run;
        const uint32_t elapsed = schedule.take(clock.now());
        last_elapsed = elapsed;
        std::vector<Sample> current;
        std::fprintf(out, "%lu", static_cast<unsigned long>(elapsed));
        for (int axis : options.axes) {
            Sample s = take_sample(driver, axis);
            std::fprintf(out, ",%ld,%ld,%d", static_cast<long>(s.position),
                         static_cast<long>(s.error), s.status);
            current.push_back(s);
        }
        std::fprintf(out, "\n");
        ++samples;
        if (progress) {
            auto wall = std::chrono::steady_clock::now();
            if (wall - last_progress >= std::chrono::milliseconds(200)) {
                last_progress = wall;
                std::fprintf(stderr, "\rrecording: %lu ms, %lu samples, axis %d at %ld   ",
                             static_cast<unsigned long>(elapsed), samples, options.axes[0],
                             static_cast<long>(current[0].position));
            }
        }

        // Settled: every axis at rest and moved by at most one count (a servo's dither) since
        // the sample before, in two samples running, both after the commands returned.
        bool still = previous_after_commands && after_commands;
        for (size_t i = 0; still && i < current.size(); ++i)
            still = !current[i].in_motion && !previous[i].in_motion &&
                    std::labs(static_cast<long>(current[i].position) - previous[i].position) <= 1;
        previous = current;
        previous_after_commands = after_commands;

        if (interrupt::pending()) {
            interrupted = true;
            break;
        }
        // The commands right after the first sample, on this thread: in the simulated board's
        // fast mode time passes only as the clock is read, so a thread of their own would race
        // the sampling clock ahead of them. A command that waits (1WS) is recorded from its
        // return on.
        if (!commands_run) {
            commands_run = true;
            commands_failed = !run_commands(driver, options);
            if (commands_failed || interrupt::pending()) {
                interrupted = interrupt::pending();
                break;
            }
        }
        if (options.duration_ms >= 0 && static_cast<long>(elapsed) >= options.duration_ms) break;
        if (settle_ends && still) break;

        clock.sleep_until(schedule.next_due(clock.now()));
    }
    if (progress)
        std::fprintf(stderr, "\rrecorded %lu samples over %lu ms%-24s\n", samples,
                     static_cast<unsigned long>(last_elapsed), interrupted ? ", interrupted" : "");
    if (out != stdout) {
        csv.close();
        if (csv.error() != 0) {
            std::fprintf(stderr, "tx390: cannot write %s: %s\n", options.output.c_str(),
                         std::strerror(csv.error()));
            return kExitSystem;
        }
    } else if (unless_output_failed(kExitOk) != kExitOk) {
        return kExitSystem;
    }
    if (interrupted) {
        interrupt::take();
        return kExitInterrupted;
    }
    return commands_failed ? kExitCommandFailed : kExitOk;
}

}  // namespace tx390cli
