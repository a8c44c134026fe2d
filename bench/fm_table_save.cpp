// Job 46's writing part: one table of 10 000 records x 32 fields from the
// fiscal-memory buffer into its file (formatted, buffered, renamed into place),
// beside writing the very same bytes with plain buffered writes (fwrite), the
// two taking turns in every iteration. The goal: "ratio" at most 2.

#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_table_file.h"
#include "jobs/replacing_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecords = 10000;
constexpr int kFields = 32;

// A closings table as a printer fills it: dates, times, numbers, amounts.
void fillTable(parvel::FmRecordBuffer& buffer) {
    buffer.append(parvel::fm_separator::kTable, "FP_FMTI_Z_REPORT");
    for (int f = 1; f <= kFields; ++f)
        buffer.append(parvel::fm_separator::kHeaderField, "FM_ZRPT_FIELD" + std::to_string(f));
    for (int r = 1; r <= kRecords; ++r) {
        buffer.append(parvel::fm_separator::kRecord);
        for (int f = 1; f <= kFields; ++f) {
            const std::string value = f == 1   ? "08.12.2015"
                                      : f == 2 ? "12:57"
                                               : std::to_string(r * 37 + f * 101) + ".50";
            buffer.append(parvel::fm_separator::kValue, value);
        }
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_TableSaveBesidePlainWrites(benchmark::State& state) {
    parvel::FmRecordBuffer buffer;
    fillTable(buffer);
    const auto folder =
        std::filesystem::temp_directory_path() / ("parvel-fm-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string saved = (folder / "FP_FMTI_Z_REPORT.txt").string();
    const std::string plain = (folder / "plain.txt").string();

    // The bytes the save writes, for the plain writes to write too.
    {
        parvel::ReplacingFile file(saved);
        file.open();
        parvel::writeFmTableFile(buffer, 0, file);
        file.commit();
    }
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};

    std::vector<double> save, write;
    for (auto _ : state) {
        auto start = Clock::now();
        parvel::ReplacingFile file(saved);
        if (file.open() != parvel::ReplacingFile::Result::Ok ||
            !parvel::writeFmTableFile(buffer, 0, file) ||
            file.commit() != parvel::ReplacingFile::Result::Ok) {
            state.SkipWithError("the table was not saved");
            break;
        }
        save.push_back(std::chrono::duration<double>(Clock::now() - start).count());

        start = Clock::now();
        std::FILE* out = std::fopen(plain.c_str(), "wb");
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(4096, bytes.size() - at), out);
        std::fclose(out);
        write.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["save_ms"] = 1000 * median(save);
    state.counters["plain_ms"] = 1000 * median(write);
    state.counters["ratio"] = median(write) > 0 ? median(save) / median(write) : 0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TableSaveBesidePlainWrites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
