#include "tx390/recorder.hpp"

#include <future>
#include <stdexcept>
#include <utility>

#include "tx390/board_clock.hpp"
#include "tx390/sample_schedule.hpp"

namespace tx390 {
namespace {

void check_recording(const Recording& recording) {
    if (recording.axes.empty()) throw std::invalid_argument("tx390::Recorder: no axis to record");
    if (recording.interval < std::chrono::milliseconds(1))
        throw std::invalid_argument("tx390::Recorder: the interval must be 1 ms or more");
    if (!recording.on_sample) throw std::invalid_argument("tx390::Recorder: no on_sample");
    // Checked without a read of the board, which would be traffic of its own: an axis the
    // library does not drive is refused by it, with code 51.
    for (int axis : recording.axes)
        if (axis < 1 || axis > 4)
            throw std::invalid_argument("tx390::Recorder: axis " + std::to_string(axis) +
                                        " (axes are 1 to 4)");
}

}  // namespace

Recorder::Recorder(const Board& board, Recording recording)
    : board_(board), recording_(std::move(recording)) {
    check_recording(recording_);
    std::promise<void> first;
    std::future<void> taken = first.get_future();
    thread_ = std::jthread([this, &first](std::stop_token stop) {
        // The constructor returns once the first sample is in; `first` lives until then.
        record_first_then(std::move(stop), first);
    });
    taken.get();  // the first sample's exception, if it threw
}

Recorder::~Recorder() {
    stop();
}

void Recorder::stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void Recorder::wait() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

Sample Recorder::take(uint32_t time_ms) const {
    Sample sample;
    sample.time_ms = time_ms;
    const Exports& x = board_.driver().exports();
    for (int axis : recording_.axes) {
        AxisSample s;
        s.axis = axis;
        s.position = x.get_pos(axis);
        // axdrv_a reads the error as an unsigned word: its 16-bit two's complement.
        s.position_error = static_cast<int16_t>(x.get_pos_err(axis) & 0xFFFF);
        s.status = Status{static_cast<uint16_t>(x.get_stat(axis) & 0xFFFF)};
        s.in_motion = board_.driver().in_motion(axis);
        sample.axes.push_back(s);
    }
    return sample;
}

void Recorder::record_first_then(std::stop_token stop, std::promise<void>& first) {
    bool first_taken = false;
    try {
        BoardClock clock(board_.simulated());
        SampleSchedule schedule(static_cast<uint32_t>(recording_.interval.count()));
        bool go_on = recording_.on_sample(take(schedule.take(clock.now())));
        if (go_on && recording_.after_first_sample) go_on = recording_.after_first_sample();
        first_taken = true;
        first.set_value();
        while (go_on) {
            clock.sleep_until(schedule.next_due(clock.now()), stop);
            if (stop.stop_requested()) break;
            go_on = recording_.on_sample(take(schedule.take(clock.now())));
        }
    } catch (...) {
        if (!first_taken)
            first.set_exception(std::current_exception());
        else
            error_ = std::current_exception();
    }
}

}  // namespace tx390
