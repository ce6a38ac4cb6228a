// The number and format commands on their heavy inputs: vfract of a value
// with no small fraction (every denominator up to 10,000 is tried), format
// with 1,000 conversions, and scan over a 100,000-character text.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_interp.h"

namespace {

void run_script(benchmark::State& state, const std::string& script) {
    BenchInterp b(true);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&b.interp, script.c_str(), 0));
}

void VfractWithoutSmallFraction(benchmark::State& state) { run_script(state, "vfract 0.333333"); }
BENCHMARK(VfractWithoutSmallFraction)->Unit(benchmark::kMicrosecond);

void FormatThousandConversions(benchmark::State& state) {
    std::string format, args;
    for (int i = 0; i < 250; ++i) {
        format += "%5d|%-8.3f|%x|%s ";
        args += " " + std::to_string(i) + " " + std::to_string(i) + ".25 " + std::to_string(i * 7) + " w" +
                std::to_string(i);
    }
    run_script(state, "format {" + format + "}" + args);
}
BENCHMARK(FormatThousandConversions)->Unit(benchmark::kMicrosecond);

void ScanLongText(benchmark::State& state) {
    std::string text, format;
    for (int i = 0; i < 20000; ++i) {
        text += "1234 ";
        format += "%*d ";
    }
    run_script(state, "scan {" + text + "} {" + format + "%n} count");
}
BENCHMARK(ScanLongText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
