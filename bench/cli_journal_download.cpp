// parvel-cli as a shell runs it: "journal download text DIR" of 10 000 and
// 100 000 lines beside the window's job 37 run in this process and bare
// library round trips of "gJL" for the same lines on the same printer, the
// three taking turns (the goal, as for the window's job: a ratio to the bare
// round trips of at most 1.3, and nothing measurable over the window's job),
// with the program's peak resident size; and a fleet of 4 and of 8 printers
// at --parallel 4 (the goal: 8 take at most about twice as long as 4).

#include "journal_bench.h"

#include <tervocomm.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace journal_bench;
// The window's job in this process, as bench_journal_download runs it.
bool jobDownload(const parvel::test::SimProcess& sim, const fs::path& store, const fs::path& target) {
    pointAt(sim, store);
    return download(target);
}

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKib = 0;
};

// parvel-cli with `args`, its output thrown away; its time and peak size.
Run runCli(std::vector<std::string> args) {
    args.insert(args.begin(), PARVEL_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What it says goes into a file that is shown when it fails.
    const std::string log = (fs::temp_directory_path() / ("parvel-cli-bench-" + std::to_string(::getpid()) + ".log")).string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    Run run;
    pid_t pid = -1;
    const auto start = Clock::now();
    if (::posix_spawn(&pid, PARVEL_CLI_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.peakKib = usage.ru_maxrss;
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!run.ok) {
        std::ifstream in(log);
        std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    }
    fs::remove(log);
    return run;
}

fs::path scratch(const char* name) {
    return fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

void BM_CliJournalDownload(benchmark::State& state) {
    parvel::test::SimProcess sim;
    const long long lines = fill(sim, state.range(0));
    const fs::path target = scratch("parvel-cli-bench");
    std::vector<double> perLine, job, bare;
    long peak = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!jobDownload(sim, target.string() + "-store", target.string() + "-job")) {
            state.SkipWithError("the window's job failed");
            break;
        }
        job.push_back(std::chrono::duration<double>(Clock::now() - start).count() /
                      static_cast<double>(lines));
        fs::remove_all(target);
        const Run run = runCli({"--ethernet", sim.tcpAddress(), "--no-progress", "journal", "download",
                                "text", target.string()});
        if (!run.ok) {
            state.SkipWithError("parvel-cli failed");
            break;
        }
        peak = std::max(peak, run.peakKib);
        perLine.push_back(run.seconds / static_cast<double>(lines));
        bare.push_back(bareRoundTrips(sim, lines));
    }
    const double ratio = median(bare) > 0 ? median(perLine) / median(bare) : 0;
    const double overJob = median(job) > 0 ? median(perLine) / median(job) : 0;
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["ratio"] = ratio;
    state.counters["cli_over_job"] = overJob;
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    std::printf("%lld lines: parvel-cli %.1f us/line, window's job %.1f us/line, bare %.1f us/line, "
                "ratio to bare %.3f, to the job %.3f, peak RSS %ld KiB\n",
                lines, median(perLine) * 1e6, median(job) * 1e6, median(bare) * 1e6, ratio, overJob,
                peak);
    parvel::settings::setStoreFolder({});
    fs::remove_all(target);
    fs::remove_all(target.string() + "-store");
    fs::remove_all(target.string() + "-job");
    sim.stop();
}
BENCHMARK(BM_CliJournalDownload)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A fleet of 4 and of 8 printers, each with the same journal, at --parallel 4.
void BM_CliFleet(benchmark::State& state) {
    constexpr int kPrinters = 8;
    std::vector<std::unique_ptr<parvel::test::SimProcess>> sims;
    for (int i = 0; i < kPrinters; ++i) {
        sims.push_back(std::make_unique<parvel::test::SimProcess>());
        fill(*sims.back(), 5000, 30);
    }
    const fs::path folder = scratch("parvel-cli-fleet-bench");
    fs::create_directories(folder);
    auto printersFile = [&](int count) {
        const fs::path file = folder / ("printers" + std::to_string(count) + ".txt");
        std::ofstream out(file);
        for (int i = 0; i < count; ++i)
            out << "ethernet " << sims[static_cast<std::size_t>(i)]->tcpAddress() << "\n";
        return file.string();
    };
    const std::string four = printersFile(4);
    const std::string eight = printersFile(8);
    std::vector<double> fours, eights;
    for (auto _ : state) {
        for (const auto& [file, times] : {std::pair{four, &fours}, std::pair{eight, &eights}}) {
            fs::remove_all(folder / "archive");
            const Run run = runCli({"--printers", file, "--parallel", "4", "journal", "download", "text",
                                    (folder / "archive").string()});
            if (!run.ok) {
                state.SkipWithError("the fleet failed");
                break;
            }
            times->push_back(run.seconds);
        }
    }
    const double ratio = median(fours) > 0 ? median(eights) / median(fours) : 0;
    state.counters["four_s"] = median(fours);
    state.counters["eight_s"] = median(eights);
    state.counters["ratio"] = ratio;
    std::printf("fleet at --parallel 4: 4 printers %.2f s, 8 printers %.2f s, ratio %.2f\n", median(fours),
                median(eights), ratio);
    fs::remove_all(folder);
    for (auto& sim : sims)
        sim->stop();
}
BENCHMARK(BM_CliFleet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
