// The simulation as a person meets it: how long the real wystane takes from
// its start to the first complete picture of the box, and what a waiting
// simulation costs in processor time (its waits are 20 ms sleeps with cheap
// checks; the aim is well under 2 % of one core).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/child_process.h"

namespace {

const std::string program = std::string(YAREL_BINARY_DIR) + "/wystane";

platform_child_outcome run_wystane(const std::vector<std::string>& env) {
    std::vector<std::string> changes = {"YAREL_WIN_HEADLESS=1", "YAREL_WIN_SIZE=1024x720", "YAREL_WIN_FRAME",
                                        "DISPLAY", "WAYLAND_DISPLAY", "YAREL_WIN_REPAINT_AFTER", "WYSTANE_SEED"};
    changes.insert(changes.end(), env.begin(), env.end());
    platform_child_outcome outcome;
    platform_run_program(program.c_str(), {program, "/silent"}, changes, "", 120000, &outcome);
    return outcome;
}

// The window is inactive from the start: the run draws the whole box and
// leaves at the first check of its first wait.
void StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        platform_child_outcome r = run_wystane({"YAREL_WIN_INACTIVE_AFTER=0", "YAREL_WIN_FAST=1"});
        if (r.exit_code != 0) state.SkipWithError("wystane did not run");
    }
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two real-time runs that differ only in how long they wait (the start
// notice's wait, cut short by the window going inactive): the difference
// in processor time over the difference in waiting.
void WaitingCostPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        platform_child_outcome shorter = run_wystane({"YAREL_WIN_INACTIVE_AFTER=500", "YAREL_WIN_FAST=0"});
        platform_child_outcome longer = run_wystane({"YAREL_WIN_INACTIVE_AFTER=3500", "YAREL_WIN_FAST=0"});
        if (shorter.exit_code != 0 || longer.exit_code != 0) state.SkipWithError("wystane did not run");
        state.counters["cpu_percent_of_one_core"] = (longer.cpu_seconds - shorter.cpu_seconds) / 3.0 * 100.0;
    }
}
BENCHMARK(WaitingCostPerSecond)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
