// The archive check as the job engine runs it against the scripted printer:
// the folder is looked at before the printer is asked, table 6 and the open
// day come from the printer, the link is closed before the files are read,
// and the cancel of the progress loop stops the hashing.

#include "job_test_support.h"
#include "journal_test_support.h"

#include "jobs/progress_ticker.h"
#include "journal/journal_verify_job.h"

#include <gtest/gtest.h>

#include <fstream>

namespace parvel {
namespace {

using test::FakePrinter;
using test::JobHarness;
using test::TempFolder;
using namespace journal;

namespace fs = std::filesystem;

const char* const kKeys =
    "FM_DGST_DATE;FM_DGST_TIME;FM_DGST_SALEDATE;FM_DGST_ZRPT;FM_DGST_TECODE;FM_DGST_BECODE";

class VerifyJobTest : public ::testing::Test {
protected:
    void TearDown() override { setJobDialogHooks({}); }

    // Block `n` (1 to 9) of 0n.03.2024 with its text journal.
    void block(int n, const std::string& text) {
        fs::create_directories(blockFolder(n));
        std::ofstream(blockFolder(n) / "T_0001.txt", std::ios::binary) << text;
    }
    // Table 6 with the closings of `texts` (closing n digests texts[n-1]) and DayOpened.
    void scriptPrinter(const std::vector<std::string>& texts, const char* dayOpened) {
        std::vector<std::string> records;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            records.push_back("0" + n + ".03.2024;20:00;0" + n + ".03.2024;" + n + ";" +
                              test::digestHex(texts[i]) + ";");
        }
        test::scriptTable(printer, kDigestTableNumber, kKeys, records);
        printer.on("gP", "3", {0, std::string("3\t") + dayOpened});
    }
    // Two closed days and a third block past them, and the printer's records
    // of the two with its DayOpened.
    void threeDays(const char* dayOpened) {
        block(1, "PRVY DEN\n");
        block(2, "DRUHY DEN\n");
        block(3, "TRETI DEN\n");
        scriptPrinter({"PRVY DEN\n", "DRUHY DEN\n"}, dayOpened);
    }
    void run() {
        JobState& state = GetJobState();
        state.jobCode = kJournalVerifyJob;
        ASSERT_TRUE(setVerifyFolders(archive().string(), fmFolder.string()));
        RunJob(nullptr);
    }
    fs::path archive() const { return folder.path() / "archiv"; }
    fs::path blockFolder(int n) const {
        return archive() / ("000" + std::to_string(n) + "2403.0" + std::to_string(n));
    }

    JobHarness harness;
    FakePrinter printer;
    TempFolder folder;
    fs::path fmFolder; // empty: the printer
    const JournalVerifyResult& check = journalVerifyResult();
};

TEST_F(VerifyJobTest, TheFolderIsCheckedBeforeThePrinterIsAsked) {
    run();
    EXPECT_EQ(jobState().resultCode, verify_code::kNoArchive);
    EXPECT_FALSE(check.checked);
    EXPECT_TRUE(printer.calls().empty()) << "no link for an archive that is not there";

    fs::create_directories(archive() / "poznamky");
    run();
    EXPECT_EQ(jobState().resultCode, verify_code::kNoArchive);
    EXPECT_TRUE(printer.calls().empty());
}

TEST_F(VerifyJobTest, TableSixAndTheOpenDayFromThePrinterThenTheFilesWithTheLinkClosed) {
    threeDays("1");
    run();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    ASSERT_TRUE(check.checked);
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"gFTH 6", "gD 76\t", "gFTR 6\t1",
                                                        "gFTR 6\t2", "gP 3", "gJSI 1", "gJSI 2"}));
    EXPECT_EQ(printer.openLinks(), 0);
    EXPECT_EQ(check.records, 2u);
    EXPECT_TRUE(check.report.allAgree());
    EXPECT_EQ(check.report.counts.openDay, 1);
    EXPECT_EQ(check.report.compared, 2);
    EXPECT_EQ(jobState().countDone, 3u);
    EXPECT_EQ(jobState().countTotal, 3u);
}

// The same archive while the printer has no day open: the third block should
// have its record.
TEST_F(VerifyJobTest, WithNoDayOpenTheBlockPastTheTableHasNoRecord) {
    threeDays("0");
    run();
    ASSERT_TRUE(check.checked) << jobState().errorText;
    EXPECT_FALSE(check.report.allAgree());
    EXPECT_EQ(check.report.counts.noRecord, 1);
}

// A test print with no day open began the text journal's third block: the
// printer reports it as its last block, still open.
TEST_F(VerifyJobTest, TheBlockThePrinterReportsAsItsLastIsOpenWithNoDayOpen) {
    threeDays("0");
    printer.on("gJSI", "1", {0, "3\t9"});
    printer.on("gBDJI", "1\t3", {0, "1\t9\t9\t03032024\t3"});
    printer.on("gJSI", "2", {0, "2\t2"});
    printer.on("gBDJI", "2\t2", {0, "1\t2\t2\t02032024\t2"});
    run();
    ASSERT_TRUE(check.checked) << jobState().errorText;
    EXPECT_TRUE(check.report.allAgree());
    EXPECT_EQ(check.report.counts.openDay, 1);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(VerifyJobTest, ATableThatMakesNoSenseIs3065AndNothingIsRead) {
    block(1, "PRVY DEN\n");
    test::scriptTable(printer, kDigestTableNumber, "FM_DGST_DATE;FM_DGST_TIME",
                      {"01.03.2024;20:00"});
    run();
    EXPECT_EQ(jobState().resultCode, verify_code::kBadTable);
    EXPECT_FALSE(check.checked);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(VerifyJobTest, ASavedCopyNeedsNoPrinter) {
    block(1, "PRVY DEN\n");
    const fs::path save = folder.path() / "fm" / "FmDownload_20240302_080000";
    fs::create_directories(save);
    std::ofstream(save / kDigestTableFile, std::ios::binary)
        << "NUM;" << kKeys << "\r\n1;01.03.2024;20:00;01.03.2024;1;"
        << test::digestHex("PRVY DEN\n") << ";\r\n";
    fmFolder = folder.path() / "fm";
    run();
    ASSERT_TRUE(check.checked) << jobState().errorText;
    EXPECT_TRUE(check.report.allAgree());
    EXPECT_EQ(check.tableFile, save / kDigestTableFile);
    EXPECT_TRUE(printer.calls().empty());
}

// "Prerušiť" pressed by the progress loop once the first file is hashed: the
// job stops between two reads and acknowledges the cancel (3009).
TEST_F(VerifyJobTest, TheCancelStopsTheHashing) {
    constexpr std::uint32_t kBlocks = 8;
    for (int n = 1; n <= static_cast<int>(kBlocks); ++n) {
        block(n, "");
        // Large but sparse: long to hash, nothing on the disk.
        fs::resize_file(blockFolder(n) / "T_0001.txt", std::uintmax_t{64} << 20);
    }
    scriptPrinter({"?", "?"}, "0");
    JobDialogHooks hooks;
    hooks.runDialog = [](WindowHandle owner) {
        return runProgressTicks(
            owner, [pressed = false](ProgressTicker& ticker, const TickPlan&) mutable {
                LockJobState();
                // The files are counted once the table's two records are read.
                const bool started = jobState().countTotal == kBlocks && jobState().countDone >= 1;
                UnlockJobState();
                if (started && !pressed) {
                    ticker.cancel();
                    pressed = true;
                }
            });
    };
    setJobDialogHooks(std::move(hooks));
    run();
    EXPECT_EQ(jobState().cancelRequested, 1);
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
    EXPECT_FALSE(jobSucceeded());
    EXPECT_FALSE(check.checked);
    EXPECT_TRUE(check.report.cancelled);
    EXPECT_LT(jobState().countDone, jobState().countTotal);
    EXPECT_EQ(printer.openLinks(), 0);
}

} // namespace
} // namespace parvel
