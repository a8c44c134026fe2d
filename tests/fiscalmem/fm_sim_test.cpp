// The fiscal memory and the log of tervo-sim, read through the real library
// over loopback as the program reads them.

#include "fm_test_support.h"
#include "job_test_support.h"
#include "sim_process.h"

#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/local_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace parvel {
namespace {

using test::JobHarness;
using test::readFile;
using test::SimProcess;
using test::TempFolder;

namespace fs = std::filesystem;

class FmSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.start({"--seed-days", "30"});
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }
    void TearDown() override {
        fmRelease();
        EXPECT_EQ(sim.stop(), 0);
    }

    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
    TempFolder folder;
};

TEST_F(FmSimTest, EveryTableOfASeededPrinterIsReadWhole) {
    test::runReadJob(0);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_TRUE(harness->messages().empty());

    // Closings of 30 days with their journal digests; the printer was
    // fiscalized on the first of them.
    const std::int64_t expected[] = {1, 1, 0, 0, 30, 30, 0, 0, 0, 0};
    for (int t = 0; t < fmTableCount(); ++t) {
        const FmTableInfo& table = kFmTables[t];
        SCOPED_TRACE(table.key);
        EXPECT_EQ(fmRecordCount(table.key), expected[t]);
        EXPECT_TRUE(fmBuffer().complete(table.key));
        // The printer's header has the catalogue's keys, in its order.
        for (std::size_t column = 0; column < table.fields.size(); ++column)
            EXPECT_STREQ(fmColumnKey(table.key, static_cast<int>(column + 1)),
                         table.fields[column].key);
        EXPECT_EQ(fmColumnKey(table.key, static_cast<int>(table.fields.size() + 1)), nullptr);
        for (std::int64_t r = 1; r <= fmRecordCount(table.key); ++r)
            EXPECT_EQ(fmValue(table.key, r, static_cast<std::int64_t>(table.fields.size() + 1)),
                      nullptr);
    }
    EXPECT_STREQ(fmValue("FP_FMTI_Z_REPORT", 30, 3), "30");
    EXPECT_STREQ(fmValue("FP_FMTI_Z_REPORT", 1, 31), "0"); // no master reset yet
    EXPECT_STREQ(fmValue("FP_FMTI_Z_REPORT", 1, 32), "0"); // no VAT change yet
    EXPECT_STREQ(fmValue("FP_FMTI_PRINTER_ID", 1, 3), "88812345678901234");

    // Saved: ten files, one line per record under the header.
    test::runSaveJob(folder.path().string());
    ASSERT_EQ(jobState().resultCode, 0) << jobState().errorText;
    const fs::path saved = jobPath();
    EXPECT_EQ(test::namesIn(saved).size(), 10u);
    const std::string zReports = readFile(saved / "FP_FMTI_Z_REPORT.txt");
    EXPECT_EQ(std::count(zReports.begin(), zReports.end(), '\n'), 31);
    EXPECT_EQ(zReports.rfind("NUM;FM_ZRPT_DATE;FM_ZRPT_TIME;FM_ZRPT_NUM;", 0), 0u);
}

TEST_F(FmSimTest, LogAndParametersOfThePrinter) {
    const std::string log = folder.file("tervo.log");
    test::runLogJob(log);
    ASSERT_EQ(jobState().resultCode, 0) << jobState().errorText;

    const std::string parameters = readFile(log + "+");
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), '\n'), 49);
    EXPECT_EQ(parameters.rfind("1. PrinterState = 1\r\n2. FiscalState = 2\r\n", 0), 0u);
    EXPECT_NE(parameters.find("\r\n26. RemainingFiscalMemory = 1770\r\n"), std::string::npos);

    // A power-up and a closing for each seeded day, then this start.
    const std::string lines = readFile(log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * 30 + 1 + 1);
    EXPECT_EQ(lines.rfind("1.\t", 0), 0u);
    const std::size_t last = lines.rfind("\r\n", lines.size() - 3);
    EXPECT_EQ(lines.substr(last + 2, 4), "-1.\t");
    EXPECT_NE(lines.find("\tFISKALIZACIA\t"), std::string::npos);
    EXPECT_NE(lines.find("\tUZAVIERKA\tDenn\xE1 uz\xE1vierka \xE8. 30, obrat "), std::string::npos);
}

} // namespace
} // namespace parvel
