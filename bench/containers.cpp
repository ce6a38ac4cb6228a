// Hash table set/get of 100k keys, and Buffer appends.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/hash_table.h"
#include "support/stack.h"

namespace {

// Times filling a hash_table, reading it back and growing a Buffer by small appends. The key
// strings are made before the timed loops, so their formatting is not measured. The set benchmark
// fills a new table in each iteration, while the get benchmark fills one table up front and then
// only reads it.
std::vector<std::string> make_keys(int n) {
    std::vector<std::string> keys;
    keys.reserve(n);
    for (int i = 0; i < n; i++) keys.push_back("element_" + std::to_string(i));
    return keys;
}

void HashTableSet100k(benchmark::State& state) {
    const std::vector<std::string> keys = make_keys(100000);
    for (auto _ : state) {
        // The table lives for one iteration, so its construction and destruction are part of the
        // measured time.
        hash_table t;
        for (const std::string& k : keys) t.set(k.c_str(), k.c_str(), 1);
        benchmark::DoNotOptimize(t.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(HashTableSet100k)->Unit(benchmark::kMillisecond);

void HashTableGet100k(benchmark::State& state) {
    const std::vector<std::string> keys = make_keys(100000);
    hash_table t;
    for (const std::string& k : keys) t.set(k.c_str(), k.c_str(), 1);
    for (auto _ : state) {
        int64_t found = 0;
        for (const std::string& k : keys) {
            char* v = nullptr;
            // Summing the results and passing the sum to DoNotOptimize keeps the compiler from
            // dropping the lookups.
            found += t.get(k.c_str(), &v);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(HashTableGet100k)->Unit(benchmark::kMillisecond);

void BufferAppends(benchmark::State& state) {
    const int64_t pieces = state.range(0);
    for (auto _ : state) {
        Buffer b;
        for (int64_t i = 0; i < pieces; i++) {
            b.addstr("piece of text ");
            b.addchar(';');
        }
        char* s = b.detach();
        benchmark::DoNotOptimize(s);
        std::free(s);
    }
    // Each piece is 14 characters of text plus the semicolon, 15 bytes, so 1,000 pieces count as
    // 15,000 bytes.
    state.SetBytesProcessed(state.iterations() * pieces * 15);
}
BENCHMARK(BufferAppends)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
