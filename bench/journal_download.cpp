// The text journal's download (job 37 through RunJob, tervocomm and tervo-sim
// over loopback, versions written to a temporary folder) beside bare library
// round trips of "gJL" for the same lines on the same printer, the two taking
// turns; the goal is a ratio of at most 1.3 for 100 000 lines.
//
// Peak memory: each download of 10 000 and of 100 000 lines also runs once in
// a child process of its own, whose peak resident size is printed; the
// download streams, so the two should be the same.
//
// The printer's journal is filled by seeded days and then by copies of its
// first lines ("pJC"), which go into the journal like any printout.

#include "journal_bench.h"

#include <tervocomm.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace journal_bench;
// The peak resident size in KiB of a child that runs one download.
long peakOfDownloadInChild(const fs::path& target) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(download(target) ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_TextJournalDownload(benchmark::State& state) {
    const long long wanted = state.range(0);
    parvel::test::SimProcess sim;
    const long long lines = fill(sim, wanted);
    const fs::path folder =
        fs::temp_directory_path() / ("parvel-journal-bench-" + std::to_string(::getpid()));
    pointAt(sim, folder / "store");
    const fs::path target = folder / "journal";

    const long peak = peakOfDownloadInChild(target);
    std::vector<double> perLine, bare;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!download(target)) {
            state.SkipWithError(parvel::jobState().errorText);
            break;
        }
        perLine.push_back(std::chrono::duration<double>(Clock::now() - start).count() /
                          static_cast<double>(lines));
        bare.push_back(bareRoundTrips(sim, lines));
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["lines_per_s"] = median(perLine) > 0 ? 1 / median(perLine) : 0;
    state.counters["bare_per_s"] = median(bare) > 0 ? 1 / median(bare) : 0;
    state.counters["ratio"] = median(bare) > 0 ? median(perLine) / median(bare) : 0;
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    std::printf("%lld lines: download %.1f us/line, bare %.1f us/line, ratio %.3f, "
                "peak RSS %ld KiB\n",
                lines, median(perLine) * 1e6, median(bare) * 1e6,
                median(bare) > 0 ? median(perLine) / median(bare) : 0, peak);
    parvel::settings::setStoreFolder({});
    fs::remove_all(folder);
    sim.stop();
}
BENCHMARK(BM_TextJournalDownload)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
