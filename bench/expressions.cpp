// Expression engine: run-time evaluation with expr against compiled calc,
// the precedence pass and decomposition alone, and the literal rewrite.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_interp.h"
#include "host/command_libraries.h"
#include "interp/expr_compile.h"
#include "interp/number_literals.h"
#include "interp/options.h"
#include "interp/yarel.h"

namespace {

// One interpreter for a whole benchmark, with error output off and the
// variables the expressions read.
struct Interp : BenchInterp {
    // The base constructor runs first, so the interpreter is ready by the time this script sets
    // the two variables.
    Interp() : BenchInterp(true) { yarelEval(&interp, "set a 3; set b 4", 0); }
};

void ExprRunTime(benchmark::State& state) {
    Interp in;
    for (auto _ : state) {
        // With a = 3 and b = 4 this works out as 6 + 8 - 7 / 2. The braces leave the variables for
        // expr itself to read.
        int status = yarelEval(&in.interp, "expr {$a * 2 + $b * ($a - 1) - 7 / 2}", 0);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(ExprRunTime);

void CalcCompiledEachTime(benchmark::State& state) {
    Interp in;
    for (auto _ : state) {
        // The expression is the same as in ExprRunTime, so the two times can be compared directly.
        int status = yarelEval(&in.interp, "calc {$a * 2 + $b * ($a - 1) - 7 / 2}", 0);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(CalcCompiledEachTime);

void PrefixFormOnly(benchmark::State& state) {
    Interp in;
    char* out = nullptr;
    // A heap copy is needed because the precedence pass takes the address of the pointer and may
    // put another buffer in its place.
    char* text = strdup("$a * 2 + $b * ($a - 1) - 7 / 2");
    yarelExprApplyPrecedence(&text);
    DecomposeExpression(text, &out, nullptr);
    // Copies the prefix form before its buffer is freed. The loop then evaluates a ready command,
    // leaving the precedence pass and the decomposition out of the time.
    std::string prefix = out;
    std::free(out);
    std::free(text);
    for (auto _ : state) {
        int status = yarelEval(&in.interp, prefix.c_str(), 0);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(PrefixFormOnly);

void PrecedenceAndDecompose(benchmark::State& state) {
    Interp in;
    for (auto _ : state) {
        // The pass changes its argument, so each iteration starts from a new copy, and copying and
        // freeing are timed too. The result is not evaluated, so x, c and d need no values.
        char* text = strdup("max($x, 1) + $a * 2 - ($b + 3) * 4 && $c || $d");
        yarelExprApplyPrecedence(&text);
        char* out = nullptr;
        DecomposeExpression(text, &out, nullptr);
        benchmark::DoNotOptimize(out);
        std::free(out);
        std::free(text);
    }
}
BENCHMARK(PrecedenceAndDecompose);

void LiteralRewrite100k(benchmark::State& state) {
    std::string script;
    while (script.size() < 100000) script += "set a 0x1F; puts \"0x10\"; set b &b1010 {0o17}\n";
    for (auto _ : state) {
        // Rewriting in place would leave the next iteration with text already converted, so each
        // one gets the original literals again.
        char* text = strdup(script.c_str());
        yarelConvertNumberLiterals(&text);
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
    // The script grows by whole lines until it reaches 100,000 characters, so its real size is
    // used here instead of the round number.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}
BENCHMARK(LiteralRewrite100k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
