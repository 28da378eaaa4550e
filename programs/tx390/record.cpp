// tx390 record: samples axes at a fixed interval into CSV, while a command runs, until the axes
// have settled or a duration ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "command.h"
#include "interrupt.h"
#include "output.h"
#include "recording_csv.h"
#include "session.h"
#include "terminal.h"
#include "tx390/recorder.hpp"
#include "tx390/strict_line.hpp"

namespace tx390cli {
namespace {

// Runs the --run commands in order; false after the first that failed (told on stderr).
bool run_commands(const Board& board, const Options& options) {
    for (const auto& text : options.run) {
        Outcome outcome = run_command(board, text, run_options(options, text));
        if (outcome.failed) {
            std::fprintf(stderr, "tx390: %s: %s\n", printable(text).c_str(), outcome.why.c_str());
            return false;
        }
        if (interrupt::pending()) return true;
    }
    return true;
}

// What the recording's thread writes and decides, sample by sample.
class CsvRecording {
  public:
    CsvRecording(const Board& board, const Options& options, FILE* out)
        : board_(board),
          options_(options),
          out_(out),
          progress_(is_terminal(stderr)),
          // The axes' settling ends the recording when there is a motion to wait for: after
          // --run commands, or when no duration was given. A duration alone records for all
          // of it.
          settle_ends_(!options.run.empty() || options.duration_ms < 0) {}

    // Writes the sample; false when the recording ends with it. The first sample's end is
    // decided after the commands, which run right after it.
    bool on_sample(const tx390::Sample& sample) {
        write(sample);
        if (interrupt::pending()) {
            interrupted_ = true;
            return false;
        }
        return samples_ == 1 || !ends_with(sample);
    }

    // The commands right after the first sample, on the recording's thread: in the simulated
    // board's fast mode time passes only as the clock is read, so a thread of their own would
    // race the sampling clock ahead of them. A command that waits (1WS) is recorded from its
    // return on.
    bool after_first_sample() {
        commands_failed_ = !run_commands(board_, options_);
        if (commands_failed_ || interrupt::pending()) {
            interrupted_ = interrupt::pending();
            return false;
        }
        return !ends_with(first_);
    }

    bool interrupted() const { return interrupted_; }
    bool commands_failed() const { return commands_failed_; }
    unsigned long samples() const { return samples_; }
    uint32_t last_elapsed() const { return last_elapsed_; }

  private:
    void write(const tx390::Sample& sample) {
        line_.clear();
        append_recording_csv_line(line_, sample.time_ms, sample.axes);
        std::fputs(line_.c_str(), out_);
        if (++samples_ == 1) first_ = sample;
        last_elapsed_ = sample.time_ms;
        if (!progress_) return;
        const auto wall = std::chrono::steady_clock::now();
        if (wall - last_progress_ < std::chrono::milliseconds(200)) return;
        last_progress_ = wall;
        std::fprintf(stderr, "\rrecording: %lu ms, %lu samples, axis %d at %ld   ",
                     static_cast<unsigned long>(sample.time_ms), samples_, options_.axes[0],
                     static_cast<long>(sample.axes[0].position));
    }

    // The end of the duration, or settled: every axis at rest and moved by at most one count
    // (a servo's dither) since the sample before, in two samples running, both after the
    // commands returned (which the first is not).
    bool ends_with(const tx390::Sample& current) {
        const bool after_commands = samples_ > 1;
        bool still = previous_after_commands_ && after_commands;
        for (size_t i = 0; still && i < current.axes.size(); ++i)
            still = !current.axes[i].in_motion && !previous_.axes[i].in_motion &&
                    std::labs(static_cast<long>(current.axes[i].position) -
                              previous_.axes[i].position) <= 1;
        previous_ = current;
        previous_after_commands_ = after_commands;
        if (options_.duration_ms >= 0 && static_cast<long>(current.time_ms) >= options_.duration_ms)
            return true;
        return settle_ends_ && still;
    }

    const Board& board_;
    const Options& options_;
    FILE* out_;
    const bool progress_;
    const bool settle_ends_;
    std::string line_;  // kept: no allocation per sample
    tx390::Sample first_, previous_;
    bool previous_after_commands_ = false;
    unsigned long samples_ = 0;
    uint32_t last_elapsed_ = 0;
    bool interrupted_ = false, commands_failed_ = false;
    std::chrono::steady_clock::time_point last_progress_ = std::chrono::steady_clock::now();
};

// False, told on stderr, when an axis to record is not installed.
bool axes_installed(const Board& board, const Options& options) {
    const int axes = board.driven_axes();
    for (int axis : options.axes) {
        if (axis < 1 || axis > axes) {
            std::fprintf(stderr, "tx390 record: axis %d is not installed (axes 1 to %d)\n", axis,
                         axes);
            return false;
        }
    }
    return true;
}

// Where the CSV goes: standard output, or the --output file; nullptr, told on stderr, when the
// file cannot be opened. Binary: the CSV's lines end with a bare "\n" on Windows too.
FILE* open_csv(const Options& options) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (options.output.empty() || options.output == "-") return stdout;
    FILE* out = std::fopen(options.output.c_str(), "wb");
    if (out == nullptr) std::perror(("tx390: cannot write " + options.output).c_str());
    return out;
}

// Samples until the recording ends.
void record_samples(const Board& board, const Options& options, CsvRecording& recording) {
    tx390::Recording what;
    what.axes = options.axes;
    what.interval = std::chrono::milliseconds(options.interval_ms);
    what.on_sample = [&](const tx390::Sample& s) { return recording.on_sample(s); };
    what.after_first_sample = [&] { return recording.after_first_sample(); };
    tx390::Recorder recorder(board, std::move(what));
    recorder.wait();
}

// The progress line's last word, on a terminal.
void tell_recorded(const CsvRecording& recording) {
    if (!is_terminal(stderr)) return;
    std::fprintf(stderr, "\rrecorded %lu samples over %lu ms%-24s\n", recording.samples(),
                 static_cast<unsigned long>(recording.last_elapsed()),
                 recording.interrupted() ? ", interrupted" : "");
}

// Closes a CSV file; false, told on stderr, when some of the CSV did not get there.
bool csv_written(FILE* out, const Options& options) {
    if (out == stdout) return unless_output_failed(kExitOk) == kExitOk;
    Output file(out);
    file.close();
    if (file.error() == 0) return true;
    std::fprintf(stderr, "tx390: cannot write %s: %s\n", options.output.c_str(),
                 std::strerror(file.error()));
    return false;
}

}  // namespace

int run_record(const Board& board, const Options& options) {
    if (!axes_installed(board, options)) return kExitUsage;
    FILE* const out = open_csv(options);
    if (out == nullptr) return kExitSystem;
    std::fputs(recording_csv_header(options.axes).c_str(), out);

    interrupt::CommandScope scope;
    CsvRecording recording(board, options, out);
    record_samples(board, options, recording);
    tell_recorded(recording);
    if (!csv_written(out, options)) return kExitSystem;
    if (recording.interrupted()) {
        interrupt::take();
        return kExitInterrupted;
    }
    return recording.commands_failed() ? kExitCommandFailed : kExitOk;
}

}  // namespace tx390cli
