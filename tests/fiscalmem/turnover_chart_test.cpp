// The turnover chart of the daily closings, offscreen, on a printer with 40
// days of history: its series are the table's own values, it zooms to a
// month, names the day under the mouse, and is saved as a PNG picture and
// printed to PDF through the print dialog.

#include "widget_ids.h"
#include "app_test_support.h"
#include "fm_test_support.h"
#include "job_test_support.h"
#include "modal_steps.h"
#include "scripted_file_dialogs.h"
#include "sim_process.h"

#include "app/page_links_ui.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_viewer_dialog.h"
#include "fiscalmem/turnover_chart_dialog.h"
#include "journal/records_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QImageReader>
#include <QLineSeries>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace parvel {
namespace {

using test::ScriptedFileDialogs;

// Fields of "FP_FMTI_Z_REPORT" as the catalogue numbers them.
constexpr int kSaleDate = 4;
constexpr int kGross1 = 8;
constexpr int kReceipts = 22;
constexpr const char* kTable = "FP_FMTI_Z_REPORT";

double number(const char* text) {
    EXPECT_NE(text, nullptr);
    return text != nullptr ? std::strtod(text, nullptr) : 0.0;
}

QAbstractButton* namedButton(QWidget* parent, const char* name) {
    return parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// What the test checks once the chart dialog is up, on the buffer the viewer read.
void checkChart(TurnoverChartDialog& chart, ScriptedFileDialogs& dialogs, const test::TempFolder& folder) {
    const std::int64_t records = fmRecordCount(kTable);
    ASSERT_GE(records, 40);
    ASSERT_EQ(chart.days().days.size(), static_cast<std::size_t>(records)) << "one closing a day";

    // Each group's line is the groups before it with itself added.
    std::map<QString, QLineSeries*> lines;
    for (QAbstractSeries* series : chart.chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series))
            lines[line->name()] = line;
    QLineSeries* receipts = lines[turnover_chart::receiptSeriesName()];
    ASSERT_NE(receipts, nullptr);
    ASSERT_EQ(lines.size(), chart.chart()->series().size());
    std::vector<double> below(static_cast<std::size_t>(records), 0.0);
    for (int group = 1; group <= kTurnoverGroups; ++group) {
        const auto found = lines.find(turnover_chart::groupSeriesName(group));
        bool anyTurnover = false;
        for (std::int64_t r = 1; r <= records; ++r)
            anyTurnover = anyTurnover || number(fmValue(kTable, r, kGross1 + group - 1)) != 0.0;
        ASSERT_EQ(found != lines.end(), anyTurnover) << "group " << group;
        if (!anyTurnover)
            continue;
        const QList<QPointF> upper = found->second->points();
        ASSERT_EQ(upper.size(), records);
        for (std::int64_t r = 1; r <= records; ++r) {
            const std::size_t i = static_cast<std::size_t>(r - 1);
            below[i] += number(fmValue(kTable, r, kGross1 + group - 1));
            EXPECT_NEAR(upper[r - 1].y(), below[i], 1e-6) << "group " << group << " record " << r;
            const auto day = parseBusinessDay(fmValue(kTable, r, kSaleDate));
            ASSERT_TRUE(day);
            EXPECT_EQ(static_cast<qint64>(upper[r - 1].x()), chartTimeOf(*day));
        }
    }
    const QList<QPointF> counts = receipts->points();
    ASSERT_EQ(counts.size(), records);
    for (std::int64_t r = 1; r <= records; ++r)
        EXPECT_EQ(counts[r - 1].y(), number(fmValue(kTable, r, kReceipts))) << "record " << r;

    // The first month alone; the mouse over its third day names that day.
    chart.zoom(TurnoverScale::Month, 0);
    const DaySpan month = chart.shownDays();
    const TurnoverDay& first = chart.days().days[month.begin];
    for (std::size_t i = month.begin; i < month.end; ++i)
        EXPECT_EQ(chart.days().days[i].month, first.month);
    EXPECT_TRUE(month.end == chart.days().days.size() ||
                chart.days().days[month.end].month != first.month);
    auto* axis = qobject_cast<QDateTimeAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->min().date(), QDate(first.year, first.month, 1));
    chart.show();
    QApplication::processEvents();
    const std::size_t third = month.begin + 2;
    const QPointF value(static_cast<qreal>(chartTimeOf(chart.days().days[third])), 0.0);
    const QPointF inChart = chart.chart()->mapToPosition(value, receipts);
    const QPoint inView = chart.chartView()->mapFromScene(chart.chart()->mapToScene(inChart - QPointF(0, 20)));
    EXPECT_TRUE(chart.hoverAt(inView));
    EXPECT_EQ(chart.hoverText(), chart.dayText(third));
    const TurnoverDay& day = chart.days().days[third];
    EXPECT_TRUE(chart.hoverText().startsWith(QStringLiteral("%1.%2.%3").arg(day.day).arg(day.month).arg(day.year)))
        << chart.hoverText().toStdString();

    // A PNG of the view's size.
    const std::string png = folder.file("obrat.png");
    dialogs.answerSave(QString::fromStdString(png));
    namedButton(&chart, turnover_chart::kSavePng)->click();
    QImageReader reader(QString::fromStdString(png));
    EXPECT_EQ(reader.format(), "png");
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), chart.chartView()->size() * chart.chartView()->devicePixelRatio());

    // Printed to a PDF file, as the fiscal summary is.
    const std::string pdf = folder.file("obrat.pdf");
    dialogs.answerPrint(PrintSetup::Accepted, [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
    });
    namedButton(&chart, turnover_chart::kPrint)->click();
    const std::string text = test::readFile(pdf);
    EXPECT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_GT(text.size(), 2000u);
}

TEST(TurnoverChart, SeriesAreTheClosingsTableOfASeededPrinter) {
    test::SimProcess sim;
    sim.start({"--seed-days", "40"});
    test::JobHarness harness(sim.tcpAddress());
    test::TempFolder folder;
    ScriptedFileDialogs dialogs;
    RecordsPage page;
    linkRecordsPage(&page);
    test::child<QComboBox>(&page, records_page::kFmTable)->setCurrentIndex(5);
    // Steps run from the event loop: the first opens the chart from inside
    // the viewer's step.
    test::ModalSteps driver;
    int readsBefore = 0;
    driver.then([&](QWidget* viewer) {
        readsBefore = sim.executedCount("gFTR");
        auto* button = namedButton(viewer, fm_viewer::kChartButton);
        ASSERT_NE(button, nullptr);
        button->click();
        viewer->close();
    });
    driver.then([&](QWidget* dialog) {
        auto* chart = qobject_cast<TurnoverChartDialog*>(dialog);
        ASSERT_NE(chart, nullptr);
        checkChart(*chart, dialogs, folder);
        chart->close();
    });
    test::clickChild(&page, records_page::kFmView);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.unexpected().empty());
    EXPECT_EQ(sim.executedCount("gFTR"), readsBefore) << "the chart reads nothing again";
    EXPECT_TRUE(harness.messages().empty());
    EXPECT_EQ(sim.stop(), 0);
}

} // namespace
} // namespace parvel
