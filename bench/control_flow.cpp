// Passes per second of the loop commands and the array element walk, each
// running a small body 10,000 times in a fresh interpreter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "host/command_libraries.h"
#include "interp/yarel.h"
#include "interp/array_elements.h"
#include "interp/commands/loops.h"
#include "interp/options.h"

namespace {

// Measures four loop commands through script text and the array walk through a direct call to
// yarelArrayForeach. This class owns one yarelInterp from construction to destruction. run_script
// creates it before the timed loop and evaluates the same text in each iteration, so set-up is not
// measured and whatever a script leaves in the interpreter is still there for the next pass.
class Interpreter {
public:
    Interpreter() {
        yarelInstallCommandLibraries();
        opt_autoexec = 0;
        opt_verbose = 0;
        memset(&interp_, 0, sizeof interp_);
        yarelInitInterp(&interp_);
        yarelRegisterCoreCommands(&interp_, 0);
        yarelSetStartupVars(&interp_, 0, nullptr);
    }
    ~Interpreter() { yarelFreeInterp(&interp_); }
    int run(const char* text) { return yarelEval(&interp_, text, 0); }
    yarelInterp* get() { return &interp_; }

private:
    yarelInterp interp_;
};

void run_script(benchmark::State& state, const char* script) {
    Interpreter interp;
    for (auto _ : state) benchmark::DoNotOptimize(interp.run(script));
    // The count is fixed here, so a script given to run_script must make exactly 10,000 passes for
    // the rate to be right.
    state.SetItemsProcessed(state.iterations() * 10000);
}

void ForLoop(benchmark::State& state) {
    run_script(state, "for {set i 0} {< $i 10000} {incr i} {set x $i}");
}
BENCHMARK(ForLoop)->Unit(benchmark::kMillisecond);

void WhileLoop(benchmark::State& state) {
    // The reset of i belongs to the script: without it a second evaluation would find i already at
    // 10000 and the loop would end at once.
    run_script(state, "set i 0; while {< $i 10000} {incr i}");
}
BENCHMARK(WhileLoop)->Unit(benchmark::kMillisecond);

void LoopCommand(benchmark::State& state) {
    run_script(state, "loop i 0 10000 {set x $i}");
}
BENCHMARK(LoopCommand)->Unit(benchmark::kMillisecond);

void ForeachList(benchmark::State& state) {
    std::string list;
    // Builds the text "0 1 2 ... 9999 " before run_script starts timing.
    for (int i = 0; i < 10000; ++i) list += std::to_string(i) + " ";
    std::string script = "foreach v {" + list + "} {set x $v}";
    run_script(state, script.c_str());
}
BENCHMARK(ForeachList)->Unit(benchmark::kMillisecond);

void ArrayWalk(benchmark::State& state) {
    Interpreter interp;
    for (int i = 0; i < 10000; ++i) {
        std::string key = std::to_string(i);
        yarelArraySet(interp.get(), "a", key.c_str(), key.c_str(), 0, 0, 0);
    }
    // The words are writable arrays because the argument vector holds plain char pointers. The
    // count of 4 passed below leaves out the closing null.
    char sub[] = "foreach", name[] = "a", value[] = "v", body[] = "set x $v";
    char* words[] = {sub, name, value, body, nullptr};
    for (auto _ : state) benchmark::DoNotOptimize(yarelArrayForeach(interp.get(), 4, words));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ArrayWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
