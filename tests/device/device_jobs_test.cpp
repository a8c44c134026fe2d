// The device jobs as RunJob runs them, against the scripted fake printer.

#include "job_test_support.h"

#include "cp1250.h"
#include "device/device_job_data.h"
#include "device/status_meanings.h"
#include "fake_printer.h"
#include "jobs/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace parvel {
namespace {

using test::FakePrinter;
using test::JobHarness;

class DeviceJobTest : public ::testing::Test {
protected:
    FakePrinter printer;
    JobHarness harness;

    std::vector<std::string> sent() const { return printer.sent(); }
    int sentCount(const std::string& line) const {
        const auto all = printer.sent();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
};

// Each pair is a job code and the last command line that job must send. Per job the loop checks
// that exactly one Ethernet link was opened, that every link is closed again (openLinks back to 0)
// and that resultCode is 0.
TEST_F(DeviceJobTest, SingleCommandJobsOpenSendAndClose) {
    const std::pair<int, const char*> jobs[] = {
        {4, "rP"},   {35, "dTA 0\t0\t"}, {7, "sI"},   {8, "cP"},
        {9, "oD 1"}, {32, "oD 2"},       {23, "pXR"}, {24, "pZR"},
    };
    for (const auto& [job, command] : jobs) {
        // Snapshot taken per job because the open counter accumulates over the whole loop; the
        // check compares against this value plus one.
        const int opened = printer.count(FakePrinter::Op::OpenEthernet);
        harness.prepare(job);
        harness.run();
        EXPECT_EQ(sent().back(), command) << job;
        EXPECT_EQ(printer.count(FakePrinter::Op::OpenEthernet), opened + 1) << job;
        EXPECT_EQ(printer.openLinks(), 0) << job;
        EXPECT_EQ(jobState().resultCode, 0) << job;
    }
    // Checked once after all eight jobs, so no single job may have shown any message.
    EXPECT_TRUE(harness.messages().empty());
}

// Job 5 must send exactly this transcript, with no reads in between: one begin line, ten print
// lines and the end line.
TEST_F(DeviceJobTest, TestPrintSendsTenShiftedDigitLinesInOneDocument) {
    harness.prepare(5);
    harness.run();
    // The expected transcript is built up here and compared whole, so any extra or reordered line
    // fails.
    std::vector<std::string> expected = {"bNF"};
    std::string digits;
    // digits is "0123456789" repeated ten times, 100 characters in all.
    for (int i = 0; i < 100; ++i)
        digits += static_cast<char>('0' + i % 10);
    for (int line = 0; line < 10; ++line)
        expected.push_back("pN " + digits.substr(line));
    expected.push_back("eNF 1");
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(DeviceJobTest, DisplayTestReadsTheDisplaySizeAndWritesEveryCellTwice) {
    // The fake answers parameter 61 with 20 and parameter 62 with 2. The display test takes 61 as
    // the column count (see displaySteps), so the display is 2 rows of 20.
    printer.on("gP", "61", {0, "61\t20"});
    printer.on("gP", "62", {0, "62\t2"});
    harness.prepare(6);
    harness.run();
    const auto all = sent();
    int clears = 0, full = 0, blank = 0;
    for (const std::string& line : all) {
        // rfind with position 0 is a prefix test: only display-write lines are classified.
        if (line.rfind("dTA ", 0) != 0)
            continue;
        // A run of 50 spaces marks a row clear. It is tested before the last-character checks
        // because a clear line also ends in a space and would otherwise be counted as a blank
        // cell.
        if (line.size() > 50 && line.find(std::string(50, ' ')) != std::string::npos)
            ++clears;
        else if (line.back() == '\xFF')
            ++full;
        else if (line.back() == ' ')
            ++blank;
    }
    // Two rows give two clears; 20 columns × 2 rows give 40 filled and 40 blanked cells.
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(full, 40);
    EXPECT_EQ(blank, 40);
    // The job ends with the empty display write.
    EXPECT_EQ(all.back(), "dTA 0\t0\t");
    EXPECT_EQ(jobState().resultCode, 0);
    // Only a lower bound on the progress value is checked here.
    EXPECT_GT(jobState().progress, 100.0);
}

TEST_F(DeviceJobTest, StatusWithoutParameterFiftyIsCompleteWithAQuestionMark) {
    // Every status parameter except 50 gets a scripted answer; 50 fails with code 12.
    printer.on("gP", "1", {0, "1\t1"});
    printer.on("gP", "2", {0, "2\t2"});
    printer.on("gP", "3", {0, "3\t0"});
    printer.on("gP", "5", {0, "5\t1"});
    printer.on("gP", "22", {0, "22\t4"});
    printer.on("gP", "26", {0, "26\t1500"});
    printer.on("gP", "50", {12, ""});
    harness.prepare(50);
    harness.run();
    // The failure on parameter 50 alone neither fails the job nor shows a message.
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_TRUE(harness.messages().empty());
    // A copy of the job's result, so appendStatusMeanings edits the copy and not jobData.
    StatusData status = jobDataAs<StatusData>(jobState());
    appendStatusMeanings(status);
    EXPECT_STREQ(status.printerState, "1 (FP_PS_MONITOR)");
    EXPECT_STREQ(status.fiscalState, "2 (FP_FS_FISCAL)");
    // Fields that may hold non-ASCII CP1250 bytes are converted to UTF-8 before comparing; pure
    // ASCII fields use STREQ directly.
    EXPECT_EQ(cp1250ToUtf8(status.dayOpened), "0 (Nie)");
    EXPECT_STREQ(status.fiscalReceiptType, "1 (FP_RT_SALES)");
    EXPECT_STREQ(status.formatProfile, "4 (FP_FP_REDUCED)");
    EXPECT_EQ(cp1250ToUtf8(status.remainingFiscalMemory), "1500 (uzávierok)");
    // The unread parameter 50 is stored as "?" and gets its own meaning appended.
    EXPECT_EQ(cp1250ToUtf8(status.mediumCoverOpened), "? (Nepodarilo sa zitiť stav)");
}

TEST_F(DeviceJobTest, StatusFailingMidwayStopsAndReportsTheError) {
    // Parameter 22 fails with code 7. The reads after it (26 and 50) must not be sent, the job
    // ends with code 7, and the message title is built from that code.
    printer.on("gP", "22", {7, ""});
    printer.setErrorText(7, "Chyba tlačiarne");
    harness.prepare(50);
    harness.run();
    EXPECT_EQ(jobState().resultCode, 7);
    // sentCount matches whole lines, so "gP 26" is not confused with "gP 2".
    EXPECT_EQ(sentCount("gP 26"), 0);
    EXPECT_EQ(sentCount("gP 50"), 0);
    ASSERT_FALSE(harness.messages().empty());
    EXPECT_EQ(harness.messages().back().title, "Chyba 7");
}

TEST_F(DeviceJobTest, StatusCancelledStopsBeforeTheNextParameter) {
    // The first "gP" is held inside the fake until release(), which keeps the job blocked
    // mid-read.
    printer.holdNext("gP");
    harness.prepare(50);
    // Runs on another thread because the held command blocks the caller.
    auto job = std::async(std::launch::async, [this] { harness.run(); });
    // If the hold never happens, the ASSERT ends the test here instead of waiting forever on
    // job.get().
    ASSERT_TRUE(printer.waitUntilHeld());
    // The flag is set under the job-state lock because the job thread reads the same state.
    LockJobState();
    jobState().cancelRequested = 1;
    UnlockJobState();
    // Releasing lets the held read return; the job must then see the cancel before asking for the
    // next parameter.
    printer.release();
    // get() joins the job thread and rethrows anything it threw.
    job.get();
    // Only the one read that was in flight went out.
    EXPECT_EQ(sent(), std::vector<std::string>{"gP 1"});
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
}

// The five parameters are read in the order 7, 10, 8, 9, 11, as the transcript check at the end
// requires.
TEST_F(DeviceJobTest, IdentificationKeepsTheValuesOfTheFiveParameters) {
    // Longer than its 30-byte field: cut, not lost.
    printer.on("gP", "7", {0, "7\tTervo s.r.o., Priemyselna 12, Zilina"});
    printer.on("gP", "10", {0, "10\tTervo FP-200"});
    printer.on("gP", "8", {0, "8\t2.1"});
    printer.on("gP", "9", {0, "9\t4.07"});
    printer.on("gP", "11", {0, "11\tTV12345678"});
    harness.prepare(2);
    harness.run();
    const auto& id = jobDataAs<IdentificationData>(jobState());
    // The manufacturer field keeps 29 characters plus its NUL: "Tervo s.r.o., Priemyselna 12," is
    // exactly 29, so the rest of the answer is dropped.
    EXPECT_STREQ(id.manufacturer, "Tervo s.r.o., Priemyselna 12,");
    EXPECT_STREQ(id.modelDescription, "Tervo FP-200");
    EXPECT_STREQ(id.protocolVersion, "2.1");
    EXPECT_STREQ(id.firmwareVersion, "4.07");
    EXPECT_STREQ(id.serialNumber, "TV12345678");
    EXPECT_EQ(sent(), (std::vector<std::string>{"gP 7", "gP 10", "gP 8", "gP 9", "gP 11"}));
}

TEST_F(DeviceJobTest, IdentityPrintoutPrintsTheIdentificationWithThePrintersDate) {
    // Job 64 does not read the identification itself; it prints what is already in jobData, filled
    // here before run().
    auto& id = jobDataAs<IdentificationData>(harness.prepare(64));
    // Zeroing first leaves every field NUL-terminated before strcpy fills the five fields.
    std::memset(&id, 0, sizeof id);
    std::strcpy(id.manufacturer, "Tervo");
    std::strcpy(id.modelDescription, "FP-200");
    std::strcpy(id.protocolVersion, "2.1");
    std::strcpy(id.firmwareVersion, "4.07");
    std::strcpy(id.serialNumber, "TV1");
    // The printed date keeps day, month, year, hour and minute from "07122026140559"; the seconds
    // "59" are not printed.
    printer.on("gDT", "4", {0, "4\t07122026140559"});
    harness.run();
    // Each frame line is 42 asterisks.
    const std::string stars(42, '*');
    const std::vector<std::string> expected = {
        "bNF",
        "pN " + stars,
        "pN " + utf8ToCp1250("      Základné informácie o zariadení"),
        "pN " + stars,
        "pN  ",
        "pN " + utf8ToCp1250("Výrobca:"),
        "pN Tervo",
        "pN  ",
        "pN Popis modelu:",
        "pN FP-200",
        "pN  ",
        "pN Verzia protokolu:",
        "pN 2.1",
        "pN  ",
        "pN " + utf8ToCp1250("Verzia firmvéru:"),
        "pN 4.07",
        "pN  ",
        "pN " + utf8ToCp1250("Sériove číslo:"),
        "pN TV1",
        "pN  ",
        "pN " + stars,
        "gDT 4",
        "pN 07-12-2026 14:05",
        "eNF 1",
    };
    // Exact match: the date is the only thing read during the printout, between the last frame
    // line and the end line.
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(DeviceJobTest, IdentityPrintoutStopsAtAFailureWithoutClosingTheDocument) {
    // The document begin command fails with code 3. No "eNF 1" may follow, so a document that did
    // not open is never closed.
    printer.on("bNF", {3, ""});
    harness.prepare(64);
    harness.run();
    // After the failed "bNF" only the error details are asked for.
    EXPECT_EQ(sent(), (std::vector<std::string>{"bNF", "gP 27", "gP 17"}));
    EXPECT_EQ(jobState().resultCode, 3);
}

// Job 49 sends "1" only for on == 1; both 0 and 2 send "0".
TEST_F(DeviceJobTest, VatSummarySwitchSendsOnlyOneAsOn) {
    for (const auto& [input, argument] : std::vector<std::pair<int, std::string>>{
             {1, "sP 34\t1"}, {0, "sP 34\t0"}, {2, "sP 34\t0"}}) {
        // Each prepare starts a fresh job whose settings field is set before the run.
        jobDataAs<VatSummarySwitch>(harness.prepare(49)).on = input;
        harness.run();
        EXPECT_EQ(sent().back(), argument);
    }
}

// The first run (job 54) contributes only "gDT 4". The second run (job 1) sends the prepared
// dateTime and then the display reset, without reading the clock.
TEST_F(DeviceJobTest, ClockIsReadAndSetWithADisplayReset) {
    printer.on("gDT", "4", {0, "4\t07122026093012"});
    harness.prepare(54);
    harness.run();
    // The stored value is the first 12 characters of the answer, so the seconds "12" are dropped.
    EXPECT_STREQ(jobDataAs<ClockData>(jobState()).dateTime, "071220260930");

    // The prepared value must be 12 characters; job 1 sends it unchanged after "sD ".
    std::strcpy(jobDataAs<ClockData>(harness.prepare(1)).dateTime, "071220261405");
    harness.run();
    EXPECT_EQ(sent(), (std::vector<std::string>{"gDT 4", "sD 071220261405", "dTA 0\t0\t"}));
}

TEST_F(DeviceJobTest, ClosingInformationShowsADueClosing) {
    // Business day 06.12.2026, current date 07.12.2026 and day-opened 1 together make a closing
    // due.
    printer.on("gDT", "6", {0, "6\t06122026"});
    printer.on("gDT", "4", {0, "4\t07122026103000"});
    printer.on("gP", "3", {0, "3\t1"});
    harness.prepare(48);
    harness.run();
    const auto& info = jobDataAs<ClosingInfoData>(jobState());
    EXPECT_STREQ(info.businessDay, "06.12.2026");
    EXPECT_STREQ(info.currentDate, "07.12.2026");
    EXPECT_EQ(info.dayOpen, 1);
    EXPECT_EQ(info.closingDue, 1);
}

// Every device job with settings that cannot open a link: nothing reaches a
// printer, the job does not count as done, and a reading job leaves no result
// that an earlier job's answer in the shared buffer could have made up.
TEST_F(DeviceJobTest, UnusableSettingsSendNothingAndLeaveNoResults) {
    // The setter accepts an empty address, yet no Ethernet link can be opened with it.
    ASSERT_TRUE(settings::setNetworkAddress("")); // Ethernet without an address
    struct Job {
        int code;
        // Size of the job's result in jobData; 0 for jobs that leave no result.
        std::size_t results; // bytes of jobData the job fills; 0 for none
    };
    // The first six codes produce results; the other codes only send commands.
    const Job jobs[] = {
        {2, sizeof(IdentificationData)}, {17, sizeof(BitmapMemoryData)},
        {47, sizeof(JournalSpaceData)},  {48, sizeof(ClosingInfoData)},
        {50, sizeof(StatusData)},        {54, sizeof(ClockData)},
        {1, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},
        {23, 0}, {24, 0}, {25, 0}, {26, 0}, {32, 0}, {35, 0}, {49, 0}, {64, 0},
    };
    for (const Job& job : jobs) {
        JobState& state = harness.prepare(job.code);
        // The result bytes are filled with 'X', so the zero count later proves the job cleared
        // each one.
        std::memset(state.jobData, 'X', job.results);
        // A plausible answer is planted in the shared response buffer; a job that parsed it would
        // leave non-zero result bytes.
        std::strcpy(ResponseBuffer, "6\t06122026");
        // Messages accumulate over the loop, so each job must add exactly one to this count.
        const std::size_t shown = harness.messages().size();
        harness.run();
        EXPECT_FALSE(jobSucceeded()) << job.code;
        EXPECT_EQ(jobState().settingsInvalid, 1) << job.code;
        // The number of zero bytes must equal the result size. For results of 0 the range is empty
        // and the check holds trivially.
        EXPECT_EQ(std::count(state.jobData, state.jobData + job.results, 0),
                  static_cast<long>(job.results))
            << job.code;
        const auto messages = harness.messages();
        ASSERT_EQ(messages.size(), shown + 1) << job.code;
        EXPECT_EQ(messages.back().title, "Upozornenie 3010") << job.code;
    }
    // Across all 22 jobs nothing was sent and no link was even attempted.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(printer.count(FakePrinter::Op::OpenEthernet), 0);
}

class ReportJobTest : public DeviceJobTest {
protected:
    // Zeroes the request first, so the strings end in a NUL. first and last must fit the request's
    // arrays, since they are copied with strcpy.
    void request(int job, std::int32_t kind, const char* first, const char* last) {
        auto& r = jobDataAs<ReportRequest>(harness.prepare(job));
        std::memset(&r, 0, sizeof r);
        r.kind = kind;
        std::strcpy(r.first, first);
        std::strcpy(r.last, last);
    }
};

TEST_F(ReportJobTest, ByDatesPollsUntilTheReportIsDone) {
    // Replies for "oP" are used in order: 40 first, then 100. Polling stops after 100, which makes
    // exactly two polls.
    printer.on("oP", {0, "40"});
    printer.on("oP", {0, "100"});
    request(25, kReportKindDetailedInterval, "010320260000", "030320262359");
    harness.run();
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"pR 2\t1\t010320260000\t030320262359", "oP", "oP"}));
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_EQ(printer.openLinks(), 0);
    EXPECT_TRUE(harness.messages().empty());
}

TEST_F(ReportJobTest, AFailedRequestIsNotPolled) {
    // When the report request fails with code 9, no poll follows and the job returns that code.
    printer.on("pR", {9, ""});
    request(26, kReportKindSummary, "1", "25");
    harness.run();
    EXPECT_EQ(sent().front(), "pR 1\t3\t1\t25");
    EXPECT_EQ(sentCount("oP"), 0);
    EXPECT_EQ(jobState().resultCode, 9);
}

TEST_F(ReportJobTest, CancelWhilePollingTellsThePrinterToStop) {
    // The first poll answers 20, which is not done; the second poll is held blocked.
    printer.on("oP", {0, "20"});
    request(26, kReportKindInterval, "1", "9");
    printer.holdNext("oP");
    auto job = std::async(std::launch::async, [this] { harness.run(); });
    ASSERT_TRUE(printer.waitUntilHeld());
    LockJobState();
    jobState().cancelRequested = 1;
    UnlockJobState();
    // The cancel button aborts the blocked poll.
    startAbortThread();
    // No release() is called here: the abort thread is what ends the blocked poll.
    job.get();
    // After the cancel the job sends exactly one "cR". resultCode stays 0 and the only message
    // shown has the title 3009.
    EXPECT_EQ(sentCount("cR"), 1);
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_EQ(printer.openLinks(), 0);
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Upozornenie 3009");
}

TEST_F(ReportJobTest, CancelWhileTheReportStartsStillCancelsItOnThePrinter) {
    // What an earlier job left in the shared buffer is no progress of this one.
    std::strcpy(ResponseBuffer, "100");
    // With "100" planted in the buffer, a job that read it as progress would skip the cancel. The
    // checks require no poll and exactly one "cR".
    request(25, kReportKindInterval, "010320260000", "030320262359");
    printer.holdNext("pR");
    auto job = std::async(std::launch::async, [this] { harness.run(); });
    ASSERT_TRUE(printer.waitUntilHeld());
    LockJobState();
    jobState().cancelRequested = 1;
    UnlockJobState();
    printer.release();
    job.get();
    EXPECT_EQ(sentCount("oP"), 0);
    EXPECT_EQ(sentCount("cR"), 1);
    EXPECT_EQ(printer.openLinks(), 0);
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
}

} // namespace
} // namespace parvel
