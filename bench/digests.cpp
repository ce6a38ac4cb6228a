// MD5 and base64 throughput over a 1 MiB buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "support/digests.h"

namespace {

// Times MD5 and base64 in both directions on data computed from the byte index, so the input is
// the same in each run. The data is built before the timed loops, and the decode benchmark also
// encodes its text there. All rates count the raw bytes rather than the longer base64 text, which
// makes encoding and decoding comparable.
std::string make_data(size_t n) {
    std::string data(n, '\0');
    // The cast keeps the low byte. The product alone would repeat every 256 bytes; the shifted
    // index varies it. For i = 128, 16768 ^ 1 is 16769, stored as 0x81.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 7));
    return data;
}

void Md5OneMiB(benchmark::State& state) {
    const std::string data = make_data(1 << 20);
    // Room for the 32 hexadecimal digits of an MD5 digest and the terminator.
    char out[33];
    for (auto _ : state) {
        md5_string(out, data.data(), data.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(Md5OneMiB)->Unit(benchmark::kMillisecond);

void Base64EncodeOneMiB(benchmark::State& state) {
    const std::string data = make_data(1 << 20);
    for (auto _ : state) {
        char* text = nullptr;
        EncodeString64(reinterpret_cast<const unsigned char*>(data.data()), &text, static_cast<int>(data.size()), 76, 1);
        benchmark::DoNotOptimize(text);
        // The encoder hands back a new buffer through text, so it is released in each iteration
        // and its release is timed as well.
        std::free(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(Base64EncodeOneMiB)->Unit(benchmark::kMillisecond);

void Base64DecodeOneMiB(benchmark::State& state) {
    const std::string data = make_data(1 << 20);
    char* text = nullptr;
    EncodeString64(reinterpret_cast<const unsigned char*>(data.data()), &text, static_cast<int>(data.size()), 76, 1);
    for (auto _ : state) {
        char* bytes = nullptr;
        int n = DecodeString64(text, &bytes);
        benchmark::DoNotOptimize(n);
        std::free(bytes);
    }
    std::free(text);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(Base64DecodeOneMiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
