// The console's transcript at its cap: what one sent line costs it (the echo,
// an answer of five fields, the new prompt and the longest line for the
// scroll width), against finding the longest line by looking at every line.

#include "service/console_transcript.h"
#include "service/console_syntax.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

parvel::ConsoleTranscript fullTranscript() {
    parvel::ConsoleTranscript transcript;
    for (std::size_t i = 0; i < parvel::ConsoleTranscript::kDefaultMaxLines; ++i)
        transcript.add(std::string(i % 78, 'x'));
    return transcript;
}

void BM_SendIntoFullTranscript(benchmark::State& state) {
    parvel::ConsoleTranscript transcript = fullTranscript();
    const std::string answer = "1\t0\t1825\tPopis udalosti\tSprava\t0";
    for (auto _ : state) {
        transcript.echo("gIR<HT>REQ<HT>1");
        for (const std::string& line : parvel::formatConsoleAnswer(0, {}, answer))
            transcript.add(line);
        transcript.prompt();
        benchmark::DoNotOptimize(transcript.longestLine());
    }
}
BENCHMARK(BM_SendIntoFullTranscript);

void BM_RescanForTheLongestLine(benchmark::State& state) {
    const parvel::ConsoleTranscript transcript = fullTranscript();
    for (auto _ : state) {
        std::size_t longest = 0;
        for (const std::string& line : transcript.lines())
            longest = std::max(longest, line.size());
        benchmark::DoNotOptimize(longest);
    }
}
BENCHMARK(BM_RescanForTheLongestLine);

} // namespace

BENCHMARK_MAIN();
