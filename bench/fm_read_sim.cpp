// A full read of the ten fiscal-memory tables (job 34 through RunJob,
// tervocomm and tervo-sim over loopback) from a printer seeded with 1800 days,
// as records per second, beside bare library round trips of "gFTR" for the
// same records of the same printer, the two taking turns. The records are
// those of all ten tables (a seeded printer has 1800 closings and as many
// journal digests), read by both.

#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/job_engine.h"
#include "sim_process.h"
#include "store/settings_store.h"

#include <tervocomm.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSeedDays = 1800;
parvel::test::SimProcess* gSim = nullptr;
char gAnswer[16384];

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds per round trip of bare "gFTR" requests of the records that each
// table (from 1) holds: `counts[t - 1]` for table t.
double bareRoundTrip(const std::vector<std::int64_t>& counts) {
    TervoLink* link = tervo_open_ethernet(gSim->tcpAddress().c_str());
    if (link == nullptr)
        return 0;
    char argument[48];
    std::int64_t total = 0;
    const auto start = Clock::now();
    for (std::size_t t = 0; t < counts.size(); ++t) {
        for (std::int64_t r = 1; r <= counts[t]; ++r) {
            std::snprintf(argument, sizeof argument, "%zu\t%lld", t + 1,
                          static_cast<long long>(r));
            tervo_send_command(link, "gFTR", argument);
            tervo_read_response(link, gAnswer, sizeof gAnswer);
        }
        total += counts[t];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tervo_close(link);
    return total > 0 ? seconds / static_cast<double>(total) : 0;
}

void BM_FullReadBesideBareRoundTrips(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("parvel-fm-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    parvel::settings::setStoreFolder(folder);
    parvel::settings::setConnectionType(2);
    parvel::settings::setNetworkAddress(gSim->tcpAddress().c_str());

    std::vector<double> perRecord, bare;
    std::int64_t records = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        parvel::GetJobState().jobCode = parvel::kFmReadJob;
        parvel::RunJob(nullptr);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!parvel::jobSucceeded()) {
            state.SkipWithError("the read failed");
            break;
        }
        records = 0;
        std::vector<std::int64_t> counts;
        for (int t = 0; t < parvel::fmTableCount(); ++t) {
            counts.push_back(parvel::fmRecordCount(parvel::fmTableAt(t)->key));
            records += counts.back();
        }
        parvel::fmRelease();
        perRecord.push_back(seconds / static_cast<double>(records));
        bare.push_back(bareRoundTrip(counts));
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_s"] = median(perRecord) > 0 ? 1 / median(perRecord) : 0;
    state.counters["bare_per_s"] = median(bare) > 0 ? 1 / median(bare) : 0;
    state.counters["ratio"] = median(bare) > 0 ? median(perRecord) / median(bare) : 0;
    parvel::settings::setStoreFolder({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FullReadBesideBareRoundTrips)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    parvel::test::SimProcess sim;
    sim.start({"--seed-days", std::to_string(kSeedDays)});
    gSim = &sim;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
