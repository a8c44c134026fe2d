// What the frame decoder costs per byte, for ordinary frames and for bytes
// made to cost the most: start marks with sound headers that each announce
// the largest payload, back to back, so that every one of them becomes a
// candidate frame whose check fails. The two figures should be of the same
// order: resynchronisation stays linear in the bytes fed.

#include "wire/frame.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tervo::wire;

std::string ordinaryStream(std::size_t size) {
    std::string out;
    std::uint8_t seq = 0;
    while (out.size() < size) {
        seq = seq == 255 ? 1 : seq + 1;
        out += encode({0, FrameType::Command, seq, commandPayload("gP", "1")});
        out += encode({2, FrameType::Response, seq, responsePayload(0, "1\t1")});
    }
    out.resize(size);
    return out;
}

std::string hostileStream(std::size_t size) {
    const std::string header =
        encode({0, FrameType::Response, 1, std::string(kMaxPayload, '\0')}).substr(0, kHeaderSize);
    std::string out;
    while (out.size() < size)
        out += header;
    out.resize(size);
    return out;
}

void decodeInReads(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        Decoder decoder;
        std::size_t events = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            decoder.feed(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
            while (decoder.next())
                ++events;
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_DecodeOrdinaryFrames(benchmark::State& state) {
    decodeInReads(state, ordinaryStream(static_cast<std::size_t>(state.range(0))));
}

void BM_DecodeFullSizeHeaders(benchmark::State& state) {
    decodeInReads(state, hostileStream(static_cast<std::size_t>(state.range(0))));
}

BENCHMARK(BM_DecodeOrdinaryFrames)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_DecodeFullSizeHeaders)->Arg(64 << 10)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
