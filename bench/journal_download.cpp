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

#include "fiscalmem/fm_jobs.h"
#include "jobs/job_engine.h"
#include "journal/journal_jobs.h"
#include "sim_process.h"
#include "store/settings_store.h"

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

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
char gAnswer[16384];

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string ask(TervoLink* link, const char* command, const std::string& arguments) {
    if (tervo_send_command(link, command, arguments.c_str()) != 0 ||
        tervo_read_response(link, gAnswer, sizeof gAnswer) < 0)
        return {};
    return gAnswer;
}

long long journalLines(TervoLink* link) {
    const std::string summary = ask(link, "gJSI", "1");
    const auto tab = summary.find('\t');
    return tab == std::string::npos ? 0 : std::stoll(summary.substr(tab + 1));
}

// A printer whose text journal has at least `lines` lines; returns how many.
long long fill(parvel::test::SimProcess& sim, long long lines) {
    sim.start({"--seed-days", "100"});
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (link == nullptr)
        return 0;
    long long have = journalLines(link);
    while (have > 0 && have < lines) {
        ask(link, "SIMPAPER", "20000");
        const long long copy = std::min<long long>(999, lines - have);
        ask(link, "pJC", "1\t1\t" + std::to_string(std::max<long long>(copy - 1, 1)));
        const long long now = journalLines(link);
        if (now <= have)
            break;
        have = now;
    }
    tervo_close(link);
    return have;
}

void pointAt(const parvel::test::SimProcess& sim, const fs::path& store) {
    fs::create_directories(store);
    parvel::settings::setStoreFolder(store);
    parvel::settings::setConnectionType(2);
    parvel::settings::setNetworkAddress(sim.tcpAddress().c_str());
}

bool download(const fs::path& target) {
    fs::remove_all(target);
    parvel::JobState& state = parvel::GetJobState();
    state.jobCode = parvel::kTextDownloadJob;
    if (!parvel::setJobPath(target.c_str()))
        return false;
    parvel::RunJob(nullptr);
    return parvel::jobSucceeded();
}

// Seconds per round trip of "gJL" for lines 1..lines.
double bareRoundTrips(const parvel::test::SimProcess& sim, long long lines) {
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (link == nullptr)
        return 0;
    char argument[32];
    const auto start = Clock::now();
    for (long long n = 1; n <= lines; ++n) {
        std::snprintf(argument, sizeof argument, "1\t%lld", n);
        tervo_send_command(link, "gJL", argument);
        tervo_read_response(link, gAnswer, sizeof gAnswer);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tervo_close(link);
    return seconds / static_cast<double>(lines);
}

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
