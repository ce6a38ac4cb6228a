// Dictionaries, stacks and the text store at 100,000 items: filling a
// dictionary variable and asking it about each key, writing it as text and
// searching that text, pushing and popping a stack, and collecting many
// pieces in one store entry.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_interp.h"
#include "commands/data/dictionary_commands.h"
#include "commands/data/text_store_commands.h"
#include "interp/variables.h"
#include "interp/yarel.h"

namespace {

// Times dict, stack and store commands, with this item count shared by the benchmarks. Their
// scripts come from lines, which writes one command per number from 0 up, placing the number
// between two given texts. Three benchmarks create an interpreter in each iteration, so its set-up
// and release are timed too. DictToListAndGet instead fills one dictionary before timing and then
// repeats the conversion, the assignment and the lookup.
constexpr int ITEMS = 100000;

std::string lines(const std::string& before, const std::string& after, int n) {
    std::string script;
    // The 16 spare characters per line hold the newline and the number, at most five digits for
    // 99999, so appending does not have to reallocate.
    script.reserve(size_t(n) * (before.size() + after.size() + 16));
    for (int i = 0; i < n; ++i) script += before + std::to_string(i) + after + "\n";
    return script;
}

void DictSetExistsSize(benchmark::State& state) {
    const std::string set = lines("dict set d k", " v", ITEMS);
    const std::string exists = lines("dict exists d k", "", ITEMS);
    const std::string size = lines("dict size d", "", ITEMS);
    for (auto _ : state) {
        BenchInterp i(true);
        benchmark::DoNotOptimize(yarelEval(&i.interp, set.c_str(), 0));
        benchmark::DoNotOptimize(yarelEval(&i.interp, exists.c_str(), 0));
        benchmark::DoNotOptimize(yarelEval(&i.interp, size.c_str(), 0));
    }
    state.SetItemsProcessed(state.iterations() * ITEMS * 3);
}
BENCHMARK(DictSetExistsSize)->Unit(benchmark::kMillisecond);

void DictToListAndGet(benchmark::State& state) {
    BenchInterp i(true);
    yarelEval(&i.interp, lines("dict set d k", " v", ITEMS).c_str(), 0);
    // Looked up once before timing. The loop assigns only t, so the dictionary variable d is not
    // written again while this pointer is in use.
    yarelVar* d = yarelGetVar(&i.interp, "d", -1);
    for (auto _ : state) {
        char* text = yarelDictToList(&i.interp, d);
        benchmark::DoNotOptimize(text);
        set_var(&i.interp, "t", text, -1);
        // The text belongs to the caller and is released only after set_var has read it.
        free(text);
        // The set-up script numbers its keys from 0 to 99999, so this asks for the last key it
        // wrote.
        benchmark::DoNotOptimize(yarelEval(&i.interp, "dict get $t k99999", 0));
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(DictToListAndGet)->Unit(benchmark::kMillisecond);

void StackPushPop(benchmark::State& state) {
    const std::string push = lines("stack push s item", "", ITEMS);
    const std::string pop = lines("stack pop s", "", ITEMS);
    for (auto _ : state) {
        BenchInterp i(true);
        // The number is spelled out in the script text and equals ITEMS, so a change to one needs
        // the same change to the other.
        yarelEval(&i.interp, "stack create s 100000", 0);
        benchmark::DoNotOptimize(yarelEval(&i.interp, push.c_str(), 0));
        benchmark::DoNotOptimize(yarelEval(&i.interp, pop.c_str(), 0));
    }
    state.SetItemsProcessed(state.iterations() * ITEMS * 2);
}
BENCHMARK(StackPushPop)->Unit(benchmark::kMillisecond);

void StoreAddAndGet(benchmark::State& state) {
    const std::string add = lines("store add log {piece number ", "}", ITEMS);
    for (auto _ : state) {
        BenchInterp i(true);
        // Clearing first means that log collects just the 100,000 pieces of this iteration.
        // yarelStoreClear takes no interpreter, so it is called separately from creating one.
        yarelStoreClear();
        benchmark::DoNotOptimize(yarelEval(&i.interp, add.c_str(), 0));
        benchmark::DoNotOptimize(yarelEval(&i.interp, "store get log -var all", 0));
    }
    // Empties the store once more, so the last iteration's pieces do not stay behind after the
    // benchmark.
    yarelStoreClear();
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(StoreAddAndGet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
