// Opening the turnover chart of the daily closings against opening the
// viewer's list of the same table, both from the same buffer and both drawn
// once (offscreen): chart_to_list is the chart's time as a multiple of the
// list's. Also the cost of a zoom (to a month and back to every day) with
// its drawing.

#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_viewer_dialog.h"
#include "fiscalmem/turnover_chart_dialog.h"
#include "fiscalmem/turnover_days.h"

#include <QApplication>
#include <QDate>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Given to the viewer's constructor to choose what it lists. The chart receives the buffer itself
// instead.
constexpr int kClosingsPosition = 4;

// Formats non-negative cents as whole units, a dot and two digits. For example, 12345 gives
// "123.45", and 1205 gives "12.05" because a remainder below 10 gets a leading "0".
std::string money(long long cents) {
    return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

// `days` closings, one a day from 1 January 2021, with turnover in three groups.
void fillClosings(int days) {
    parvel::fmRelease();
    parvel::FmRecordBuffer& buffer = parvel::fmBuffer();
    // Declares 32 header fields: 7 keys, 7 group amounts, 7 VAT amounts and 11 counters. Each
    // record below appends exactly 32 values in the same order.
    buffer.append(parvel::fm_separator::kTable, "FP_FMTI_Z_REPORT");
    const char* keys[] = {"FM_ZRPT_DATE", "FM_ZRPT_TIME", "FM_ZRPT_NUM", "FM_ZRPT_SALEDATE",
                          "FM_ZRPT_GROSS", "FM_ZRPT_GROSSNEG", "FM_ZRPT_GT"};
    for (const char* key : keys)
        buffer.append(parvel::fm_separator::kHeaderField, key);
    for (int g = 1; g <= 7; ++g)
        buffer.append(parvel::fm_separator::kHeaderField, "FM_ZRPT_GROSS" + std::to_string(g));
    for (int g = 1; g <= 7; ++g)
        buffer.append(parvel::fm_separator::kHeaderField, "FM_ZRPT_VAT" + std::to_string(g));
    for (const char* key : {"FM_ZRPT_REC_CNT", "FM_ZRPT_DISC_CNT", "FM_ZRPT_DSC", "FM_ZRPT_RFND_CNT",
                            "FM_ZRPT_RFND", "FM_ZRPT_INVREC_CNT", "FM_ZRPT_INVREC", "FM_ZRPT_CNTNR_CNT",
                            "FM_ZRPT_CNTNR", "FM_ZRPT_MR_NUM", "FM_ZRPT_VAT_NUM"})
        buffer.append(parvel::fm_separator::kHeaderField, key);
    const QDate first(2021, 1, 1);
    long long grandTotal = 0;
    for (int d = 0; d < days; ++d) {
        const QDate date = first.addDays(d);
        const std::string dotted = date.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
        // Only the first three groups carry turnover. At d = 0 they are 12000, 3000 and 0 cents
        // (gross "150.00"). At d = 1 they are 19919, 7729 and 31. The products stay within int for
        // the largest argument of 3650 days.
        const long long groups[7] = {12000 + (d * 7919) % 90000, 3000 + (d * 104729) % 20000,
                                     (d * 31) % 5000, 0, 0, 0, 0};
        const long long gross = groups[0] + groups[1] + groups[2];
        grandTotal += gross;
        buffer.append(parvel::fm_separator::kRecord);
        auto value = [&](const std::string& text) { buffer.append(parvel::fm_separator::kValue, text); };
        value(dotted);
        value("22:05");
        value(std::to_string(d + 1));
        value(dotted);
        value(money(gross));
        value("0.00");
        // The grand total is a running sum that already includes this day's gross.
        value(money(grandTotal));
        for (long long cents : groups)
            value(money(cents));
        // VAT is a sixth of each group, rounded down in cents: 15000 gives "25.00".
        for (long long cents : groups)
            value(money(cents / 6));
        // The receipt count runs from 40 to 129. The ten zeros that follow fill the remaining
        // counters.
        value(std::to_string(40 + (d * 13) % 90));
        for (int i = 0; i < 10; ++i)
            value("0");
    }
    parvel::fmSyncJobState();
}

// Times one call with a steady clock. Because each lambda's dialog is local, the figure covers
// construction, showing, drawing and destruction.
template <class Open> double secondsToOpenAndDraw(Open open) {
    const auto start = std::chrono::steady_clock::now();
    open();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ChartToList(benchmark::State& state) {
    fillClosings(static_cast<int>(state.range(0)));
    const auto openList = [] {
        parvel::FmViewerDialog viewer(nullptr, kClosingsPosition, true);
        viewer.show();
        // grab() paints the widget into a pixmap, which forces a full draw even offscreen.
        // DoNotOptimize keeps that work from being dropped.
        benchmark::DoNotOptimize(viewer.grab());
    };
    const auto openChart = [] {
        parvel::TurnoverChartDialog dialog(nullptr, parvel::fmBuffer());
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    };
    // Fonts and styles are loaded once, outside the measurement.
    openList();
    openChart();
    // These sums accumulate seconds over all iterations and become per-iteration milliseconds
    // after the loop.
    double list = 0;
    double chart = 0;
    for (auto _ : state) {
        list += secondsToOpenAndDraw(openList);
        chart += secondsToOpenAndDraw(openChart);
    }
    // Registration fixes iterations at 10, so n is the divisor for both averages.
    const double n = static_cast<double>(state.iterations());
    state.counters["list_ms"] = 1e3 * list / n;
    state.counters["chart_ms"] = 1e3 * chart / n;
    // The ratio is guarded against a zero list time. For example, a list at 20 ms and a chart at
    // 50 ms give 2.5.
    state.counters["chart_to_list"] = list > 0 ? chart / list : 0;
}
// The arguments are the numbers of daily closings filled into the buffer for each run.
BENCHMARK(BM_ChartToList)->Arg(120)->Arg(1800)->Arg(3650)->Unit(benchmark::kMillisecond)->Iterations(10);

// The dialog is opened once before the loop, so only the two zooms and their draws are timed.
void BM_ZoomAndDraw(benchmark::State& state) {
    fillClosings(static_cast<int>(state.range(0)));
    parvel::TurnoverChartDialog dialog(nullptr, parvel::fmBuffer());
    dialog.show();
    for (auto _ : state) {
        dialog.zoom(parvel::TurnoverScale::Month, 3);
        benchmark::DoNotOptimize(dialog.grab());
        // Returning to every day leaves each iteration starting from the same view.
        dialog.zoom(parvel::TurnoverScale::All);
        benchmark::DoNotOptimize(dialog.grab());
    }
}
BENCHMARK(BM_ZoomAndDraw)->Arg(1800)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Offscreen is set only when no platform is given, so a caller can still choose one. The
    // variable must be set before QApplication is constructed, since that is when the platform is
    // picked.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The buffer is released while the QApplication still exists.
    parvel::fmRelease();
    return 0;
}
