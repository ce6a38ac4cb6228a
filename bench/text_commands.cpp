// The text commands over large texts: mapping by pairs, replacing, deleting
// characters in place, word wrapping and splitting into array elements.
// Each runs at two sizes with a linear complexity fit, so a pass that
// shifts the rest of the text per change shows up as growth beyond O(N).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_interp.h"
#include "interp/variables.h"
#include "interp/yarel.h"

namespace {

// n bytes of words of three to eight letters separated by blanks.
std::string words_text(size_t n) {
    std::string s;
    s.reserve(n);
    const char* words[] = {"abc", "signal", "lever", "down", "up", "block", "train", "bell", "crossing", "line"};
    for (size_t k = 0; s.size() < n; ++k) {
        s += words[k % 10];
        s += ' ';
    }
    s.resize(n);
    return s;
}

void run(BenchInterp& i, const char* script) { benchmark::DoNotOptimize(yarelEval(&i.interp, script, 0)); }

void StringMapTenPairs(benchmark::State& state) {
    BenchInterp i(true);
    set_var(&i.interp, "t", words_text(size_t(state.range(0))).c_str(), 0);
    const char* script = "string map {abc ABC signal SIG lever L down D up U block B train T bell b crossing X line -} $t";
    for (auto _ : state) run(i, script);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StringMapTenPairs)->Arg(256 << 10)->Arg(1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// One occurrence every ten bytes: 100,000 replacements in 1 MB.
void StringReplaceOccurrences(benchmark::State& state) {
    BenchInterp i(true);
    std::string text;
    while (text.size() < size_t(state.range(0))) text += "abcdefghi|";
    set_var(&i.interp, "t", text.c_str(), 0);
    for (auto _ : state) run(i, "string replace $t | {<>}");
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StringReplaceOccurrences)->Arg(256 << 10)->Arg(1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void ReplacecharDeletesEveryOther(benchmark::State& state) {
    BenchInterp i(true);
    std::string text;
    while (text.size() < size_t(state.range(0))) text += "a-";
    for (auto _ : state) {
        state.PauseTiming();
        set_var(&i.interp, "t", text.c_str(), 0);
        state.ResumeTiming();
        run(i, "replacechar t - {}");
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReplacecharDeletesEveryOther)->Arg(256 << 10)->Arg(1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void WrapWordwrap(benchmark::State& state) {
    BenchInterp i(true);
    set_var(&i.interp, "t", words_text(size_t(state.range(0))).c_str(), 0);
    for (auto _ : state) run(i, "wrap $t 72 -wordwrap");
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WrapWordwrap)->Arg(256 << 10)->Arg(1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// range(0) fields of "fieldN" separated by one character (chartok) or by a
// two-character text (strtok), stored as elements of a fresh array.
void SplitIntoElements(benchmark::State& state, const char* command, const char* sep) {
    BenchInterp i(true);
    std::string text;
    for (int64_t k = 0; k < state.range(0); ++k) {
        text += "field" + std::to_string(k);
        text += sep;
    }
    set_var(&i.interp, "t", text.c_str(), 0);
    const std::string script = std::string(command) + " $t {" + sep + "} parts";
    for (auto _ : state) {
        state.PauseTiming();
        yarelUnsetVar(&i.interp, "parts");
        state.ResumeTiming();
        run(i, script.c_str());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ChartokElements(benchmark::State& state) { SplitIntoElements(state, "chartok", ","); }
void StrtokElements(benchmark::State& state) { SplitIntoElements(state, "strtok", "::"); }
BENCHMARK(ChartokElements)->Arg(25000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(StrtokElements)->Arg(25000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
