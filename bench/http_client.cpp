// `http` fetching a large body (8 MB with its length, and the same in
// chunks) from a server of its own on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_interp.h"
#include "interp/yarel.h"
#include "platform/loopback_server.h"

namespace {

// Measures the http command end to end: fetch starts a server holding one prepared reply,
// evaluates the request and stops the server, all within the timed loop. The two benchmarks differ
// in how the reply marks the length of its body.
constexpr size_t BODY = 8u << 20;

void fetch(benchmark::State& state, const std::string& reply) {
    BenchInterp i(true);
    for (auto _ : state) {
        loopback_server server;
        if (!server.start({loopback_send(reply)})) {
            state.SkipWithError("no loopback server");
            return;
        }
        // Built in each iteration because the port is known only once the server has started.
        const std::string script = "http 127.0.0.1:" + std::to_string(server.port()) + "/big - body";
        benchmark::DoNotOptimize(yarelEval(&i.interp, script.c_str(), 0));
        server.stop();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

void HttpLargeBody(benchmark::State& state) {
    fetch(state, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BODY) + "\r\n\r\n" + std::string(BODY, 'x'));
}
BENCHMARK(HttpLargeBody)->Unit(benchmark::kMillisecond);

void HttpLargeChunkedBody(benchmark::State& state) {
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk(4000, 'y');
    // fa0 is 4000 in hexadecimal, the length of chunk. Only whole chunks are added, so 2,098 of
    // them carry 8,392,000 bytes, slightly more than BODY.
    for (size_t sent = 0; sent < BODY; sent += chunk.size()) reply += "fa0\r\n" + chunk + "\r\n";
    // A chunk of length zero ends the body.
    reply += "0\r\n\r\n";
    fetch(state, reply);
}
BENCHMARK(HttpLargeChunkedBody)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
