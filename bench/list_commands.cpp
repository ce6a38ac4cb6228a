// The list commands on long lists: each should cost time in proportion to
// the list text (a doubled size should cost about twice the time), and
// lappend in a loop should copy only what it adds, beside the copy of the
// new value that its result is (and, while a variable does not record the
// length of its value, one scan of the old value for its end).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_interp.h"
#include "interp/variables.h"

namespace {

std::string numbers_list(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
        if (k) s += ' ';
        s += (k % 4 == 0) ? "{item " + std::to_string(k) + "}" : "e" + std::to_string(k);
    }
    return s;
}

// Evaluates script once per iteration with the variable l holding an
// n-element list.
void run_on_list(benchmark::State& state, const std::string& script) {
    BenchInterp i(true);
    const int n = int(state.range(0));
    const std::string list = numbers_list(n);
    set_var(&i.interp, "l", list.c_str(), 0);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, script.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * n);
}

void LAppendLoop(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string script =
        "catch {unset l}; for {set i 0} {< $i " + std::to_string(n) + "} {incr i} {lappend l $i}";
    BenchInterp i(true);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, script.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(LAppendLoop)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void LIndex(benchmark::State& state) { run_on_list(state, "lindex $l end-1; lindex $l 700"); }
BENCHMARK(LIndex)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LLength(benchmark::State& state) { run_on_list(state, "llength $l"); }
BENCHMARK(LLength)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LRange(benchmark::State& state) { run_on_list(state, "lrange $l 10 end-10"); }
BENCHMARK(LRange)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LSearchExact(benchmark::State& state) { run_on_list(state, "lsearch -exact $l nothere"); }
BENCHMARK(LSearchExact)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LReverse(benchmark::State& state) { run_on_list(state, "lreverse $l"); }
BENCHMARK(LReverse)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LRemove(benchmark::State& state) { run_on_list(state, "lremove $l e7 -all"); }
BENCHMARK(LRemove)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LReplace(benchmark::State& state) { run_on_list(state, "lreplace $l 5 end-5 x y"); }
BENCHMARK(LReplace)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void LSet(benchmark::State& state) { run_on_list(state, "lset l 4 1 changed"); }
BENCHMARK(LSet)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void Join(benchmark::State& state) { run_on_list(state, "join $l ,"); }
BENCHMARK(Join)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void Split(benchmark::State& state) {
    BenchInterp i(true);
    const int n = int(state.range(0));
    std::string text;
    for (int k = 0; k < n; ++k) text += (k ? "," : "") + std::to_string(k);
    set_var(&i.interp, "t", text.c_str(), 0);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, "split $t ,", 0));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Split)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// One push and one pop on a queue of n elements held in a variable.
void PushPopQueue(benchmark::State& state) { run_on_list(state, "lpush l tail -var; lpop l -var"); }
BENCHMARK(PushPopQueue)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void ListToArrayAndBack(benchmark::State& state) {
    run_on_list(state, "catch {unset A}; list_to_array $l A; array_to_list A");
}
BENCHMARK(ListToArrayAndBack)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// lrand -norepeat on a one-element list ends at once instead of redrawing.
void LRandNoRepeatSingle(benchmark::State& state) {
    BenchInterp i(true);
    for (auto _ : state) benchmark::DoNotOptimize(yarelEval(&i.interp, "lrand {x} -norepeat", 0));
}
BENCHMARK(LRandNoRepeatSingle);

}  // namespace

BENCHMARK_MAIN();
