// What the job engine adds to a command's round trip.
//
// 1. One-entry RunBatch calls against the scripted fake printer with the
//    progress dialog already up, beside the bare fake call: the executor's
//    own cost (locking, clearing, no wait for the dialog).
// 2. A 1000-line job through RunJob (one RunBatch per line, as the journal
//    jobs do), tervocomm and tervo-sim over loopback, beside 1000 bare
//    library round trips of the same command, taking turns in the same run.
//    The counter "ratio" is job / bare (the goal is at most 1.3), of the
//    medians of whole runs; "line_ratio" the same for single lines.
//
// On a machine with few cores the scheduler decides most of it: a round trip
// between threads on different cores costs several times one on the same
// core (measured on a 2-core VM: 13 us pinned, up to 90 us spread), and the
// job's worker thread lands elsewhere than the bare loop. For numbers that
// compare the code rather than the placement, run it on one core:
//   taskset -c 0 build/bench_job_roundtrip

#include "fake_printer.h"
#include "jobs/batch.h"
#include "jobs/comm_api.h"
#include "jobs/job_engine.h"
#include "jobs/job_table.h"
#include "sim_process.h"
#include "store/settings_store.h"

#include <tervocomm.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using parvel::CommandEntry;

constexpr int kLines = 1000;
constexpr int kBenchJob = 63;
char gAnswer[256];

std::filesystem::path useSettingsFolder(const std::string& address) {
    auto folder =
        std::filesystem::temp_directory_path() / ("parvel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    parvel::settings::setStoreFolder(folder);
    parvel::settings::setConnectionType(2);
    parvel::settings::setNetworkAddress(address.c_str());
    return folder;
}

void BM_FakeBareCall(benchmark::State& state) {
    parvel::test::FakePrinter printer;
    printer.keepRecord(false);
    printer.on("gP", {0, "1\tTervo"});
    const parvel::CommApi& api = parvel::commApi();
    TervoLink* link = api.openEthernet("fake");
    for (auto _ : state) {
        benchmark::DoNotOptimize(api.sendCommand(link, "gP", "1"));
        benchmark::DoNotOptimize(api.readResponse(link, gAnswer, sizeof gAnswer));
    }
    api.close(link);
}
BENCHMARK(BM_FakeBareCall);

void BM_FakeRunBatchOneEntry(benchmark::State& state) {
    parvel::test::FakePrinter printer;
    printer.keepRecord(false);
    printer.on("gP", {0, "1\tTervo"});
    const auto folder = useSettingsFolder("fake:9101");
    parvel::JobState& job = parvel::GetJobState();
    job.dialogReady = 1; // the dialog has ticked: no wait
    job.cancelRequested = 0;
    parvel::OpenLink();
    CommandEntry entry{"gP", "1", gAnswer, sizeof gAnswer};
    for (auto _ : state)
        parvel::RunBatch(&entry, 1, 0);
    parvel::CloseLink();
    parvel::settings::setStoreFolder({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FakeRunBatchOneEntry);

struct SimRun {
    parvel::test::SimProcess sim;
    SimRun() { sim.start(); }
};
SimRun* gSim = nullptr;
int gJobLines = kLines;

// Medians: single round trips here take 13 us as a rule and now and then
// milliseconds (the virtual printer's disk, other programs), which swings a
// whole run of 1000 by several times.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Clock = std::chrono::steady_clock;
std::vector<double> gJobLineTimes;  // seconds per line of the last job
std::vector<double> gBareLineTimes; // seconds per round trip of the last bare loop

void thousandLineJob(void*) {
    CommandEntry open{"+++"};
    parvel::RunBatch(&open, 1, 0);
    gJobLineTimes.clear();
    for (int i = 0; i < gJobLines; ++i) {
        const auto start = Clock::now();
        CommandEntry line{"gP", "1", gAnswer, sizeof gAnswer};
        parvel::RunBatch(&line, 1, 0);
        gJobLineTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    CommandEntry close{"---"};
    parvel::RunBatch(&close, 1, 0);
    parvel::LockJobState();
    parvel::jobState().progress = 101.0;
    parvel::UnlockJobState();
}

double bareRoundTrips(TervoLink* link) {
    const auto start = Clock::now();
    gBareLineTimes.clear();
    for (int i = 0; i < kLines; ++i) {
        const auto lineStart = Clock::now();
        tervo_send_command(link, "gP", "1");
        tervo_read_response(link, gAnswer, sizeof gAnswer);
        gBareLineTimes.push_back(std::chrono::duration<double>(Clock::now() - lineStart).count());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double jobThroughRunJob() {
    const auto start = Clock::now();
    parvel::GetJobState().jobCode = kBenchJob;
    parvel::RunJob(nullptr);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The job and the bare round trips take turns in every iteration, so that a
// machine busy with other work slows both alike. range(0): lines of the job;
// with 0 it shows what a job costs around its lines (link, threads, ticks).
void BM_SimJobBesideBareRoundTrips(benchmark::State& state) {
    gJobLines = static_cast<int>(state.range(0));
    const auto folder = useSettingsFolder(gSim->sim.tcpAddress());
    parvel::overrideJob({kBenchJob, thousandLineJob});
    std::vector<double> bare;
    std::vector<double> job;
    std::vector<double> bareLine;
    std::vector<double> jobLine;
    for (auto _ : state) {
        // Closed while the job runs: the printer serves one link at a time.
        TervoLink* link = tervo_open_ethernet(gSim->sim.tcpAddress().c_str());
        if (link == nullptr) {
            state.SkipWithError("cannot open the link to tervo-sim");
            break;
        }
        bare.push_back(bareRoundTrips(link));
        bareLine.push_back(median(gBareLineTimes));
        tervo_close(link);
        job.push_back(jobThroughRunJob());
        jobLine.push_back(median(gJobLineTimes));
        if (parvel::jobState().resultCode != 0) {
            state.SkipWithError("the job failed");
            break;
        }
    }
    const double bareMedian = median(bare);
    state.counters["bare_ms"] = 1000 * bareMedian;
    state.counters["job_ms"] = 1000 * median(job);
    state.counters["ratio"] = bareMedian > 0 ? median(job) / bareMedian : 0;
    if (!jobLine.empty() && median(bareLine) > 0) {
        state.counters["line_us"] = 1e6 * median(jobLine);
        state.counters["bare_line_us"] = 1e6 * median(bareLine);
        state.counters["line_ratio"] = median(jobLine) / median(bareLine);
    }
    parvel::clearJobOverrides();
    parvel::settings::setStoreFolder({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SimJobBesideBareRoundTrips)
    ->Arg(0)
    ->Arg(kLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

// Prints the ratio of the one-entry batch to the bare fake call.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (name.find("BM_FakeBareCall") == 0)
                fakeBare_ = run.GetAdjustedRealTime();
            if (name.find("BM_FakeRunBatchOneEntry") == 0)
                fakeBatch_ = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (fakeBare_ > 0 && fakeBatch_ > 0)
            std::printf("one-entry RunBatch / bare fake call: %.2f\n", fakeBatch_ / fakeBare_);
    }

private:
    double fakeBare_ = 0, fakeBatch_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SimRun sim;
    gSim = &sim;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
