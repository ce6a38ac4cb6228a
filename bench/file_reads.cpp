// Reading a file of some megabytes: readfile as one text, readfile into an
// array of lines, and gets line by line through a stream handle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_interp.h"
#include "platform/filesystem.h"

namespace {

// A folder of its own holding a file of about 4 MB of text lines; removed
// when the program ends.
struct LineFile {
    char folder[4096] = "";
    std::string path;
    int lines = 0;
    int64_t bytes = 0;
    // Returning early leaves lines and bytes at 0, the figures from which the benchmarks work out
    // their rates.
    LineFile() {
        if (!platform_make_unique_directory("yarel-bench-", folder, sizeof folder)) return;
        path = std::string(folder) + "/lines.txt";
        // Binary mode writes the line ends as given, so a line is 66 bytes on any platform and
        // 60,000 lines make 3,960,000 bytes.
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        // The member itself is the loop counter and so ends at the number of lines written.
        for (lines = 0; lines < 60000; ++lines)
            std::fprintf(f, "%06d the quick brown fox jumps over the lazy dog, line of text\r\n", lines);
        // The position must be read before fclose, while the stream is still valid.
        bytes = int64_t(std::ftell(f));
        std::fclose(f);
    }
    ~LineFile() {
        // Skipped when folder holds no name, so the tree removal is not called without one.
        if (folder[0]) platform_remove_tree(folder);
    }
};

const LineFile& line_file() {
    // Created on the first call and shared by the three benchmarks. Each makes its first call
    // while building its script, before timing starts, so writing the file is not measured.
    static LineFile file;
    return file;
}

void ReadfileWhole(benchmark::State& state) {
    BenchInterp b(true);
    const std::string script = "readfile {" + line_file().path + "}";
    for (auto _ : state) {
        int status = yarelEval(&b.interp, script.c_str(), 0);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(state.iterations() * line_file().bytes);
}

void ReadfileArray(benchmark::State& state) {
    BenchInterp b(true);
    // The unset makes each iteration fill a new array instead of one left by the iteration before;
    // -nocomplain covers the first, when there is none.
    const std::string script = "unset L -nocomplain; readfile {" + line_file().path + "} -array L";
    for (auto _ : state) {
        int status = yarelEval(&b.interp, script.c_str(), 0);
        benchmark::DoNotOptimize(status);
    }
    state.SetItemsProcessed(state.iterations() * line_file().lines);
}

void GetsEveryLine(benchmark::State& state) {
    BenchInterp b(true);
    const std::string open = "set h [open {" + line_file().path + "}]";
    for (auto _ : state) {
        // Reading uses up the handle, so each iteration opens the file again and closes it after
        // the last line.
        yarelEval(&b.interp, open.c_str(), 0);
        // Counts until gets fails or gives an empty result.
        int count = 0;
        while (yarelEval(&b.interp, "gets $h line", 0) == 0 && yarelResultText(&b.interp)[0]) ++count;
        yarelEval(&b.interp, "close $h", 0);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * line_file().lines);
}

}  // namespace

BENCHMARK(ReadfileWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadfileArray)->Unit(benchmark::kMillisecond);
BENCHMARK(GetsEveryLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
