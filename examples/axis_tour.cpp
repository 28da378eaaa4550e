// A C++ application of the library through its C++ API: loads axdrv_c at run time, checks the
// board, moves axis 1 and waits with a time limit, records axes 1 and 2 during a straight-line
// move, and shows what a failed command throws. On the simulated board:
//   TX390_BUS=sim TX390_SIM=mode=fast ./axis_tour
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "tx390/tx390.hpp"

using namespace std::chrono_literals;

int main() try {
    const tx390::Board board(tx390::Generation::c);
    if (!board.answers()) {
        std::fprintf(stderr, "axis_tour: no TX-390 board answers at base %d\n", board.base());
        return 1;
    }
    const tx390::Axis axis = board.axis(1);
    axis.set_velocity(80000);
    axis.set_acceleration(800);
    axis.move_to(20000);
    if (axis.wait(tx390::Limits::after(10s)) != tx390::WaitResult::done) {
        std::fprintf(stderr, "axis_tour: the move did not end within 10 s; axis 1 stopped\n");
        return 1;
    }
    const tx390::Status status = axis.status();
    std::printf("axis 1 at %ld (target %ld), status 0x%04X%s\n", static_cast<long>(axis.position()),
                static_cast<long>(axis.target()), status.word,
                status.motor_on() ? ", motor on" : "");

    std::vector<tx390::Sample> samples;
    tx390::Recording recording;
    recording.axes = {1, 2};
    recording.interval = 10ms;
    recording.on_sample = [&](const tx390::Sample& sample) {
        samples.push_back(sample);
        return samples.size() < 3 || sample.axes[0].in_motion || sample.axes[1].in_motion;
    };
    recording.after_first_sample = [&] {
        board.vector_by({.axis1 = 1,
                         .axis2 = 2,
                         .value1 = 30000,
                         .value2 = 40000,
                         .velocity = 50000,
                         .acceleration = 200});
        return true;
    };
    tx390::Recorder recorder(board, recording);
    recorder.wait();
    const tx390::Sample& last = samples.back();
    std::printf("recorded %zu samples over %u ms: axis 1 at %ld, axis 2 at %ld\n", samples.size(),
                static_cast<unsigned>(last.time_ms), static_cast<long>(last.axes[0].position),
                static_cast<long>(last.axes[1].position));

    try {
        board.command("1XY");
    } catch (const tx390::CommandFailed& failed) {
        std::printf("1XY failed: %s (code %d: %s)\n", failed.report().c_str(),
                    failed.code().value(), failed.code().message().c_str());
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "axis_tour: %s\n", e.what());
    return 1;
}
