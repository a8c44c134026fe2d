// Every cell of a closings table of 32 fields shown through the viewer's
// model, as the list asks for them: the cost per cell must not grow with the
// table (about the same ns per cell at 1 000 and at 10 000 records).

#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_table_model_ui.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kClosingsTable = 4; // catalogue position of FP_FMTI_Z_REPORT

void fillTable(parvel::FmRecordBuffer& buffer, int records) {
    buffer.append(parvel::fm_separator::kTable, "FP_FMTI_Z_REPORT");
    for (int f = 1; f <= 32; ++f)
        buffer.append(parvel::fm_separator::kHeaderField, "FM_ZRPT_FIELD" + std::to_string(f));
    for (int r = 1; r <= records; ++r) {
        buffer.append(parvel::fm_separator::kRecord);
        for (int f = 1; f <= 32; ++f)
            buffer.append(parvel::fm_separator::kValue, std::to_string(r * 37 + f * 101) + ".50");
    }
}

void BM_EveryCellThroughTheModel(benchmark::State& state) {
    parvel::FmRecordBuffer buffer;
    fillTable(buffer, static_cast<int>(state.range(0)));
    parvel::FmTableModel model(buffer, kClosingsTable);
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const QVariant cell = model.data(model.index(row, column));
                benchmark::DoNotOptimize(cell);
            }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double cells =
        static_cast<double>(rows) * columns * static_cast<double>(state.iterations());
    state.counters["ns_per_cell"] = cells > 0 ? 1e9 * seconds / cells : 0;
}
BENCHMARK(BM_EveryCellThroughTheModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
