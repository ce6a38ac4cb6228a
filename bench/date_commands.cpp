// date and clock scan over many texts: serials in the layouts of date,
// date and time texts, and the slash and blank forms of clock scan.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_interp.h"

namespace {

// Times date and clock scan by evaluating a script of 1,000 commands once per iteration. The
// interpreter and the script are made before the timed loop. The items argument must equal the
// number of commands in the script, since the reported rate is worked out from it.
void run_script(benchmark::State& state, const std::string& script, int items) {
    BenchInterp b(true);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&b.interp, script.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * items);
}

void DateOfSerials(benchmark::State& state) {
    std::string script;
    // The serials run from 30000.75 to 42987.75 in steps of 13.
    for (int i = 0; i < 1000; ++i) script += "date " + std::to_string(30000 + i * 13) + ".75 -list -longmonth\n";
    run_script(state, script, 1000);
}
BENCHMARK(DateOfSerials)->Unit(benchmark::kMicrosecond);

void DateOfTexts(benchmark::State& state) {
    std::string script;
    // The ranges keep each field at a fixed width and within the calendar: i = 25 gives 2015-08-15
    // 12:35.
    for (int i = 0; i < 1000; ++i)
        script += "date {20" + std::to_string(10 + i % 20) + "-0" + std::to_string(1 + i % 9) + "-1" +
                  std::to_string(i % 10) + " 12:" + std::to_string(10 + i % 50) + "}\n";
    run_script(state, script, 1000);
}
BENCHMARK(DateOfTexts)->Unit(benchmark::kMicrosecond);

void ClockScanForms(benchmark::State& state) {
    const char* forms[] = {"3/15/24", "15 March 2024", "Mar 15, 2024 12:30:15", "15/Mar/2024", "1/1/1999 06:00"};
    std::string script;
    // The five forms take turns, 200 commands each, and go into the script without braces.
    for (int i = 0; i < 1000; ++i) script += std::string("clock scan ") + forms[i % 5] + "\n";
    run_script(state, script, 1000);
}
BENCHMARK(ClockScanForms)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
