// Splitting and joining list text, array element reads and writes, and
// variable links.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_interp.h"
#include "host/command_libraries.h"
#include "interp/yarel.h"

namespace {

// Times splitting and rebuilding list text, array element access and writes through upvar. The
// first two benchmarks call the list functions directly on text from sample_list and release the
// words with free_words. The other two keep one interpreter for all their iterations, so its
// variables outlive each pass.
std::string sample_list(int n) {
    std::string s;
    // Every third element is braced because it contains a blank: n = 3 gives "{item 0} plain1
    // plain2 " with a blank at the end.
    for (int k = 0; k < n; ++k) s += (k % 3 == 0 ? "{item " : "plain") + std::to_string(k) + (k % 3 == 0 ? "} " : " ");
    return s;
}

// Each word is an allocation of its own, and so is the array. The words go first because the array
// holds the only pointers to them.
void free_words(char** a, int n) {
    for (int i = 0; i < n; ++i) free(a[i]);
    free(a);
}

void SplitTokenised3(benchmark::State& state) {
    std::string text = sample_list(int(state.range(0)));
    for (auto _ : state) {
        char** a = nullptr;
        int n = TclTokenised3(text.c_str(), &a, 0);
        free_words(a, n);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(SplitTokenised3)->Arg(100)->Arg(10000);

void SplitListAndRebuild(benchmark::State& state) {
    std::string text = sample_list(int(state.range(0)));
    for (auto _ : state) {
        char** a = nullptr;
        int n = yarelSplitList(text.c_str(), &a, nullptr, 0, 0);
        // The list is rebuilt from the words, so they must stay allocated until this call returns.
        char* joined = yarelBuildList(a, n, 0);
        free(joined);
        free_words(a, n);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(SplitListAndRebuild)->Arg(100)->Arg(10000);

void ArrayElementWritesAndReads(benchmark::State& state) {
    BenchInterp i;
    const int n = int(state.range(0));
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) {
            std::string key = std::to_string(k);
            // Only the first iteration creates the elements; later ones overwrite them, since the
            // interpreter is not renewed.
            yarelArraySet(&i.interp, "a", key.c_str(), "value", 0, 0, 0);
        }
        char* v = nullptr;
        for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(yarelArrayGet(&i.interp, "a", std::to_string(k).c_str(), &v, 0));
    }
    // An iteration makes n writes and n reads, so n = 1000 counts as 2,000 items.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(ArrayElementWritesAndReads)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void WritesThroughLinks(benchmark::State& state) {
    BenchInterp i;
    // upvar makes y in the procedure another name for the global g, so the three set commands
    // write to g through the link.
    yarelEval(&i.interp, "set g 0; proc p {} {upvar g y; set y 1; set y 2; set y 3}", 0);
    std::string script;
    for (int k = 0; k < 1000; ++k) script += "p\n";
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, script.c_str(), 0));
    // The rate counts calls of p, each with one link made and three writes through it.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(WritesThroughLinks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
