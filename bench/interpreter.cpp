// Interpreter start-up (registering every built-in command) and evaluation
// of plain commands, substitutions and procedure calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/bench_interp.h"
#include "host/command_libraries.h"
#include "interp/yarel.h"

namespace {

// Measures interpreter start-up, nested set commands and procedure calls separately. Only this
// benchmark creates its interpreter inside the timed loop, so its release counts as well. The
// other two prepare interpreter and script first and time evaluation alone.
void StartInterpreter(benchmark::State& state) {
    for (auto _ : state) {
        BenchInterp i;
        benchmark::DoNotOptimize(i.interp.command_count);
    }
}
BENCHMARK(StartInterpreter)->Unit(benchmark::kMicrosecond);

void EvalTenThousandCommands(benchmark::State& state) {
    BenchInterp i;
    std::string script;
    // The remainder limits the script to 50 variables, v0 to v49. The $k inside the text is the
    // script variable set below, not this counter.
    for (int k = 0; k < 10000; ++k) script += "set v" + std::to_string(k % 50) + " [set x \"a $k b\"]\n";
    yarelEval(&i.interp, "set k 1", 0);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, script.c_str(), 0));
    // Each of the 10,000 lines runs two commands, the bracketed set and the outer one.
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(EvalTenThousandCommands)->Unit(benchmark::kMillisecond);

void ProcedureCalls(benchmark::State& state) {
    BenchInterp i;
    yarelEval(&i.interp, "proc p {a {b 2}} {set c $a; return $b}", 0);
    std::string script;
    // Passing one argument leaves b to its default of 2.
    for (int k = 0; k < 1000; ++k) script += "p 1\n";
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, script.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ProcedureCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
