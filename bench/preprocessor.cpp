// Preprocessing a large script: plain text, text with macros in use, and
// one very long word after a #define (each position of a word is a place
// where a macro name may end).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/command_libraries.h"
#include "interp/options.h"
#include "interp/preprocessor.h"

namespace {

std::string plain_script(int lines) {
    std::string text;
    for (int i = 0; i < lines; i++) {
        text += "set value_" + std::to_string(i) + " [list a b {c d}]   # note\n";
        text += "if {$value_" + std::to_string(i) + " ne {}} { puts \"line\\t" + std::to_string(i) + "\" }\n\n";
    }
    return text;
}

void preprocess_text(benchmark::State& state, const std::string& text) {
    yarelInstallCommandLibraries();
    opt_verbose = 0;
    for (auto _ : state) {
        char* copy = strdup(text.c_str());
        benchmark::DoNotOptimize(yarelPreprocess(&copy, "", 1, 1, 0));
        std::free(copy);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void PreprocessPlain(benchmark::State& state) { preprocess_text(state, plain_script(5000)); }
BENCHMARK(PreprocessPlain)->Unit(benchmark::kMillisecond);

void PreprocessWithMacros(benchmark::State& state) {
    preprocess_text(state, "#define LIMIT 100\n#define NAME \"a b\"\n" + plain_script(5000) + "puts LIMIT NAME\n");
}
BENCHMARK(PreprocessWithMacros)->Unit(benchmark::kMillisecond);

void PreprocessLongWord(benchmark::State& state) {
    preprocess_text(state, "#define X 1\nset blob " + std::string(1 << 20, 'A') + "\nputs X\n");
}
BENCHMARK(PreprocessLongWord)->Unit(benchmark::kMillisecond);

// One short line, as the interactive command line hands over.
void PreprocessOneLine(benchmark::State& state) { preprocess_text(state, "set a [list 1 2 3]"); }
BENCHMARK(PreprocessOneLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
