// A graphic logo of the largest size the virtual printer takes (384 × 512)
// from pixels to the printer's memory.
//
// 1. The row texts of the pixels (and of a logo 10000 pixels wide, the widest
//    figure the program believes): the Qt-free encoder alone.
// 2. Job 22 through RunJob, tervocomm and tervo-sim over loopback: the header
//    and 512 rows, one command each, then "sAB". The counter "row_us" is the
//    time per command of the job.

#include "jobs/job_engine.h"
#include "service/logo_rows.h"
#include "sim_process.h"
#include "store/settings_store.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

parvel::LogoPixels randomPixels(int width, int height) {
    std::mt19937 random(7);
    parvel::LogoPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.black.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto& pixel : pixels.black)
        pixel = static_cast<std::uint8_t>(random() & 1);
    return pixels;
}

void BM_EncodeRows(benchmark::State& state) {
    const parvel::LogoPixels pixels = randomPixels(static_cast<int>(state.range(0)), 512);
    for (auto _ : state) {
        parvel::LogoRows rows;
        benchmark::DoNotOptimize(rows.encode(pixels, 1));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pixels.black.size()));
}
BENCHMARK(BM_EncodeRows)->Arg(384)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_WriteAndProgramOnSim(benchmark::State& state) {
    parvel::test::SimProcess sim;
    sim.start();
    const auto folder =
        std::filesystem::temp_directory_path() / ("parvel-bench-logo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    parvel::settings::setStoreFolder(folder);
    parvel::settings::setConnectionType(2);
    parvel::settings::setNetworkAddress(sim.tcpAddress().c_str());

    const parvel::LogoPixels pixels = randomPixels(384, 512);
    parvel::LogoRows rows;
    rows.encode(pixels, 1);
    for (auto _ : state) {
        parvel::JobState& job = parvel::GetJobState();
        auto& image = parvel::jobDataAs<parvel::LogoImage>(job);
        std::memset(&image, 0, sizeof image);
        image.logoNumber = 1;
        image.width = pixels.width;
        image.height = pixels.height;
        for (int i = 0; i < rows.count(); ++i)
            image.rows[i] = rows.row(i);
        job.jobCode = 22;
        parvel::RunJob(nullptr);
        if (!parvel::jobSucceeded()) {
            state.SkipWithError("job 22 failed");
            break;
        }
        parvel::GetJobState().jobCode = 44;
        parvel::RunJob(nullptr);
    }
    state.counters["row_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * (pixels.height + 2),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    parvel::settings::setStoreFolder({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteAndProgramOnSim)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
