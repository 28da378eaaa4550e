// Cost of one simulated port access in fast mode. Items processed = port accesses, so the
// reported items_per_second is accesses per second (50M/s = 20 ns per access).
#include <benchmark/benchmark.h>

#include "tx390sim.h"

namespace {

constexpr std::uint16_t data_port = 528;
constexpr std::uint16_t command_port = 529;

void StatusRead(benchmark::State& state) {
    tx390sim_configure("mode=fast");
    for (auto _ : state) benchmark::DoNotOptimize(tx390sim_port_in(command_port));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StatusRead);

// A data byte written into a two-word command; every fourth completes it and the checksum is
// then left unread (the next opcode abandons it).
void DataWrite(benchmark::State& state) {
    tx390sim_configure("mode=fast");
    std::uint8_t b = 0;
    for (auto _ : state) {
        tx390sim_port_out(command_port, 17);
        tx390sim_port_out(data_port, b);
        tx390sim_port_out(data_port, b);
        tx390sim_port_out(data_port, b);
        tx390sim_port_out(data_port, ++b);
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(DataWrite);

// A full command as the driver sends it: a ready poll before the opcode and before each data
// byte and the checksum, opcode, four data bytes, two checksum bytes: 13 accesses.
void FullCommand(benchmark::State& state) {
    tx390sim_configure("mode=fast");
    std::int32_t value = 0;
    for (auto _ : state) {
        const auto v = static_cast<std::uint32_t>(++value);
        benchmark::DoNotOptimize(tx390sim_port_in(command_port));
        tx390sim_port_out(command_port, 17);
        for (int shift : {24, 16, 8, 0}) {
            benchmark::DoNotOptimize(tx390sim_port_in(command_port));
            tx390sim_port_out(data_port, static_cast<std::uint8_t>(v >> shift));
        }
        benchmark::DoNotOptimize(tx390sim_port_in(command_port));
        benchmark::DoNotOptimize(tx390sim_port_in(data_port));
        benchmark::DoNotOptimize(tx390sim_port_in(data_port));
    }
    state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(FullCommand);

}  // namespace

BENCHMARK_MAIN();
