// The configuration jobs and the summary printout as RunJob runs them,
// against the scripted fake printer.

#include "job_test_support.h"

#include "config/config_jobs.h"
#include "config/config_layouts.h"
#include "config/configuration_set.h"
#include "cp1250.h"
#include "decimal_comma.h"
#include "fake_printer.h"
#include "jobs/batch.h"
#include "jobs/local_clock.h"
#include "store/settings_store.h"
#include "summary_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace parvel {
namespace {

using test::FakePrinter;
using test::JobHarness;

class ConfigJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_DECIMAL_COMMA(locale);
        // Filling every byte with 0xA5 makes any field a job forgets to clear show up as garbage,
        // which SummaryReadFillsTheWholeSet checks on the line beyond the header count.
        std::memset(jobState().jobData, 0xA5, kJobDataSize); // stale data from an earlier job
    }
    // Hands an empty function to setLocalClock so a clock fixed by one test does not carry into
    // the next.
    void TearDown() override { setLocalClock({}); }

    // Views the shared job data buffer as a ConfigurationSet; other tests read the same bytes as
    // IdentifierTexts or LineList, so the layout is chosen by the job, not by the buffer.
    ConfigurationSet& set() { return jobDataAs<ConfigurationSet>(jobState()); }
    // Prepares and runs the job on the calling thread; the cancel test does the two steps
    // separately so the run can go on another thread.
    void run(int job) {
        harness.prepare(job);
        harness.run();
    }
    // Counts sent commands that begin with the prefix, so "gVE" matches "gVE 1", "gVE 2" and so
    // on.
    int sentCount(const std::string& prefix) const {
        const auto all = printer.sent();
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    // A printer with `rates` VAT rates, `header` and `trailer` lines.
    void configure(int rates, int header, int trailer) {
        // Each count answer echoes its parameter and then the count; configure(2, 2, 1) makes "gP
        // 20" answer "20\t2", "gP 18" answer "18\t2" and "gP 19" answer "19\t1".
        printer.on("gP", "20", {0, "20\t" + std::to_string(rates)});
        printer.on("gP", "18", {0, "18\t" + std::to_string(header)});
        printer.on("gP", "19", {0, "19\t" + std::to_string(trailer)});
    }

    // Checked by ASSERT_DECIMAL_COMMA in SetUp; rates still go out with a dot ("20.00") under this
    // comma locale.
    test::DecimalCommaLocale locale;
    FakePrinter printer;
    JobHarness harness;
};

// A count that is not a whole number within the set's capacity ends the job
// with its own error before any item is asked for.
struct BadCount {
    int job;
    const char* parameter;
    const char* value;
    int code;
    // The command that must never go out: the per-item read for the read jobs, and the rate write
    // "sVT" for job 31, which reads all three counts before writing.
    const char* itemCommand;
};

// Names a case by its job and the bad answer, e.g. "job 27 gP 20=31".
void PrintTo(const BadCount& c, std::ostream* os) {
    *os << "job " << c.job << " gP " << c.parameter << "=" << c.value;
}

class BadCountTest : public ConfigJobTest, public ::testing::WithParamInterface<BadCount> {};

TEST_P(BadCountTest, EndsTheJobBeforeAnyItem) {
    const BadCount& c = GetParam();
    // Every count answers "2" except the one under test, which gets the bad value.
    for (const std::string parameter : {"20", "18", "19"})
        printer.on("gP", parameter,
                   {0, parameter + '\t' + (parameter == c.parameter ? c.value : "2")});
    run(c.job);
    EXPECT_EQ(jobState().resultCode, c.code);
    EXPECT_FALSE(jobSucceeded());
    EXPECT_EQ(sentCount(c.itemCommand), 0);
    EXPECT_EQ(sentCount("sVT"), 0);
    EXPECT_EQ(printer.openLinks(), 0);
    // A bad count shows exactly one message, titled with its own code, e.g. "Chyba " followed by
    // kBadVatCount.
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Chyba " + std::to_string(c.code));
}

// The values cover counts that are too large, text and a negative number. Job 29 reads the counts
// in the order 20, 18, 19, so a bad trailer count still stops it before the first "gVE".
INSTANTIATE_TEST_SUITE_P(Counts, BadCountTest,
                         ::testing::Values(BadCount{27, "20", "31", kBadVatCount, "gVE"},
                                           BadCount{27, "20", "286", kBadVatCount, "gVE"},
                                           BadCount{27, "20", "abc", kBadVatCount, "gVE"},
                                           BadCount{20, "18", "200", kBadHeaderCount, "gHL"},
                                           BadCount{21, "19", "21", kBadTrailerCount, "gTL"},
                                           BadCount{29, "19", "abc", kBadTrailerCount, "gVE"},
                                           BadCount{36, "20", "200", kBadVatCount, "gVE"},
                                           BadCount{31, "18", "-1", kBadHeaderCount, "sVT"}));

TEST_F(ConfigJobTest, IdentifierAnswersLongerThanTheirFieldAreCutNotLost) {
    // Thirty bytes against a field that keeps 29 characters, so only the tail character is lost.
    const std::string answer = "SK" + std::string(28, '7'); // 30 bytes
    printer.on("gD", "33\t0", {0, answer});
    printer.on("gD", "32\t0", {0, "DKP" + answer});
    run(13);
    EXPECT_EQ(fieldView(jobDataAs<IdentifierTexts>(jobState()).vatIdText), answer.substr(0, 29));
    run(15);
    EXPECT_EQ(fieldView(jobDataAs<IdentifierTexts>(jobState()).dkpText),
              ("DKP" + answer).substr(0, 29));
    // Exactly two reads and no error query, so cutting an overlong answer is not a failure.
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"gD 33\t0", "gD 32\t0"}));
}

TEST_F(ConfigJobTest, IdentifiersAreWrittenAsTyped) {
    auto& ids = jobDataAs<IdentifierTexts>(jobState());
    // Zeroing first leaves both texts terminated; job 14 sends the VAT id after "sSFI", and job 16
    // sends the DKP after "sU".
    std::memset(&ids, 0, sizeof ids);
    std::strcpy(ids.vatIdText, "SK2020123456");
    std::strcpy(ids.dkpText, "88812345678901234");
    run(14);
    run(16);
    EXPECT_EQ(printer.sent(),
              (std::vector<std::string>{"sSFI SK2020123456", "sU 88812345678901234"}));
}

TEST_F(ConfigJobTest, SummaryReadFillsTheWholeSet) {
    // With the clock fixed at 7 December 2026 09:05:03, the PC fields read day first: "07-12-2026"
    // and "09:05:03".
    setLocalClock([] { return LocalDateTime{2026, 12, 7, 9, 5, 3}; });
    configure(2, 2, 1);
    // A "gVE" answer is index, printer flag, rate; flag 4 is stored as kVatUnused, matching the
    // write test, which sends kVatUnused back as 4.
    printer.on("gVE", "1", {0, "1\t1\t20.00"});
    printer.on("gVE", "2", {0, "2\t4\t0.00"});
    printer.on("gHL", "1", {0, "1\tObchod"});
    printer.on("gHL", "2", {0, "2\t" + std::string(80, 'h')});
    printer.on("gTL", "1", {0, "1\t" + utf8ToCp1250("Ďakujeme")});
    // "0712" fills only the day and the month; the year and the whole device time stay blanks, as
    // checked below.
    printer.on("gDT", "4", {0, "4\t0712"}); // short: padded, never read past
    printer.on("gP", "11", {0, "11\tTV2000147"});
    printer.on("gD", "33\t0", {0, "SK1"});
    printer.on("gD", "32\t0", {0, "DKP1"});
    run(29);
    ASSERT_TRUE(jobSucceeded());
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"gP 20", "gP 18", "gP 19", "gVE 1", "gVE 2",
                                                        "gHL 1", "gHL 2", "gTL 1", "gDT 4", "gP 11",
                                                        "gD 33\t0", "gD 32\t0"}));
    const ConfigurationSet& s = set();
    EXPECT_EQ(s.vatCount, 2);
    EXPECT_EQ(s.vatFlag[0], kVatNormal);
    EXPECT_DOUBLE_EQ(s.vatRate[0], 20.0);
    EXPECT_EQ(s.vatFlag[1], kVatUnused);
    EXPECT_EQ(fieldView(s.headerLine[0]), "Obchod");
    // The 80-character answer is kept as its first 69 characters.
    EXPECT_EQ(fieldView(s.headerLine[1]), std::string(69, 'h'));
    EXPECT_EQ(fieldView(s.headerLine[2]), "") << "stale data was cleared";
    EXPECT_EQ(fieldView(s.trailerLine[0]), utf8ToCp1250("Ďakujeme"));
    EXPECT_STREQ(s.pcDate, "07-12-2026");
    EXPECT_STREQ(s.pcTime, "09:05:03");
    EXPECT_STREQ(s.deviceDate, "07-12-    ");
    EXPECT_STREQ(s.deviceTime, "  :  :  ");
    EXPECT_EQ(fieldView(s.serialNumber), "TV2000147");
    EXPECT_EQ(fieldView(s.vatId), "SK1");
    EXPECT_EQ(fieldView(s.dkp), "DKP1");
    EXPECT_EQ(printer.openLinks(), 0);
}

// Even with a count of 0 the first line is read and stored, while lineCount stays 0.
TEST_F(ConfigJobTest, ACountOfZeroStillAsksForTheFirstItem) {
    printer.on("gP", "18", {0, "18\t0"});
    printer.on("gHL", "1", {0, "1\tA"});
    run(20);
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"gP 18", "gHL 1"}));
    const auto& list = jobDataAs<LineList>(jobState());
    EXPECT_EQ(list.lineCount, 0);
    EXPECT_EQ(fieldView(list.line[0]), "A");
    EXPECT_TRUE(jobSucceeded());
}

TEST_F(ConfigJobTest, AFailingItemStopsTheLoopAndTheJob) {
    configure(3, 2, 2);
    // An error on the second rate stops the loop: "gVE 3" and the header and trailer counts never
    // go out, and "gP 27" and "gP 17" fetch the error details.
    printer.on("gVE", "2", {7, ""});
    run(27);
    EXPECT_EQ(jobState().resultCode, 7);
    // The printer's error details follow the failed command.
    EXPECT_EQ(printer.sent(),
              (std::vector<std::string>{"gP 20", "gVE 1", "gVE 2", "gP 27", "gP 17"}));
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(ConfigJobTest, ACancelInTheMiddleOfTheLoopLeavesNoLinkOpen) {
    configure(3, 2, 2);
    // The first "gVE" is held so the cancel flag can be set, under the job-state lock, while that
    // command is still in flight.
    printer.holdNext("gVE");
    harness.prepare(27);
    std::thread running([this] { harness.run(); });
    const bool held = printer.waitUntilHeld();
    LockJobState();
    jobState().cancelRequested = 1;
    UnlockJobState();
    printer.release();
    running.join();
    // Checked only after join, because a failed ASSERT before it would destroy a joinable thread.
    ASSERT_TRUE(held);
    EXPECT_EQ(sentCount("gVE"), 1);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(ConfigJobTest, WholeSetWriteSendsAsManyItemsAsThePrinterHas) {
    ConfigurationSet& s = set();
    resetToNewSet(s);
    for (int i = 0; i < kMaxVatRates; ++i) {
        s.vatRate[i] = 20.0 + i;
        s.vatFlag[i] = kVatNormal;
    }
    // 19.999 goes out as "20.00", and the unused second rate goes out with printer flag 4.
    s.vatRate[0] = 19.999;
    s.vatFlag[1] = kVatUnused;
    copyField(s.headerLine[0], "A");
    copyField(s.headerLine[2], "C");
    copyField(s.trailerLine[0], "T");
    copyField(s.vatId, "SK1");
    copyField(s.dkp, "DKP1");
    // The printer reports 6 rates, so only the first 6 of the kMaxVatRates filled in are sent.
    configure(6, 3, 1);
    // The progress as each command goes out: 10 per count, 20 for building
    // each of the three lists, 5 for each identifier.
    std::vector<double> progressAtSend;
    // Records the progress at each Send. The three counts reach 30, and building the rate list
    // adds 20, so "sVT" leaves at 50, "sHL" at 70 and "sTL" at 90.
    printer.setCallHook([&progressAtSend](const FakePrinter::Call& call) {
        if (call.op != FakePrinter::Op::Send)
            return;
        LockJobState();
        progressAtSend.push_back(jobState().progress);
        UnlockJobState();
    });
    run(31);
    // Clears the hook before progressAtSend, which it captures by reference, goes out of scope.
    printer.setCallHook(nullptr);
    ASSERT_TRUE(jobSucceeded());
    const std::vector<double> expected = {0, 10, 20, 50, 70, 90, 90, 95};
    ASSERT_EQ(progressAtSend.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(progressAtSend[i], expected[i], 1e-9) << "command " << i + 1;
    EXPECT_EQ(printer.sent(),
              (std::vector<std::string>{
                  "gP 20", "gP 18", "gP 19",
                  "sVT 1;1;20.00\t2;4;21.00\t3;1;22.00\t4;1;23.00\t5;1;24.00\t6;1;25.00",
                  "sHL A\t\tC", "sTL T", "sSFI SK1", "sU DKP1"}));
    EXPECT_EQ(s.vatCount, 6);
    // Once finished, the job leaves the progress at 101 and the count the printer reported in
    // vatCount.
    EXPECT_EQ(jobState().progress, 101.0);
}

TEST_F(ConfigJobTest, LinesAndRatesAreWrittenFromTheirLayouts) {
    auto& list = jobDataAs<LineList>(jobState());
    std::memset(&list, 0, sizeof list);
    list.lineCount = 3;
    std::strcpy(list.line[0], "A");
    std::strcpy(list.line[2], "C");
    // Jobs 18 and 19 both send the same LineList, so header and trailer get the same "A\t\tC",
    // with the empty middle line kept between tabs.
    run(18);
    run(19);
    ConfigurationSet& s = set();
    std::memset(&s, 0, sizeof s);
    s.vatCount = 0;
    // With no rates, the write is a bare "sVT".
    run(28);
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"sHL A\t\tC", "sTL A\t\tC", "sVT"}));
}

TEST_F(ConfigJobTest, WizardReadDescribesTheDeviceInTheServiceText) {
    configure(1, 1, 1);
    printer.on("gP", "11", {0, "11\tTV2000147"});
    printer.on("gP", "7", {0, "7\tTervo"});
    printer.on("gP", "10", {0, "10\tFP-200"});
    printer.on("gP", "8", {0, "8\t2.04"});
    printer.on("gP", "9", {0, "9\t3.12.0"});
    set().serviceInfo[0] = '\0';
    run(36);
    ASSERT_TRUE(jobSucceeded());
    // The service text is in CP1250 with CRLF line ends; the printer serial and the other records
    // are left empty.
    EXPECT_EQ(fieldView(set().serviceInfo),
              utf8ToCp1250("SN Tervo: TV2000147\r\nSN tlačiarne: \r\nVýrobca: Tervo\r\n"
                           "Model: FP-200\r\nVerzia protokolu: 2.04\r\nVerzia firmwaru: 3.12.0\r\n"
                           "Iné záznamy: \r\n"));
}

// The wizard fills the new-set defaults before it reads the printer; what the
// printer does not have (rates and lines beyond its counts) keeps them, so a
// file saved from the wizard carries unused rates, not 0.00 % "Normálna".
TEST_F(ConfigJobTest, WizardReadKeepsTheDefaultsBeyondThePrintersCounts) {
    configure(2, 1, 0);
    printer.on("gVE", "1", {0, "1\t1\t20.00"});
    printer.on("gVE", "2", {0, "2\t2\t0.00"});
    printer.on("gHL", "1", {0, "1\tHLAVA"});
    resetToNewSet(set());
    run(36);
    ASSERT_TRUE(jobSucceeded());
    EXPECT_EQ(set().vatCount, 2);
    EXPECT_DOUBLE_EQ(set().vatRate[0], 20.0);
    // Printer flag 2 is stored as 1; the rates beyond the count keep the new-set rate of 100.0,
    // and index 29 keeps flag 3.
    EXPECT_EQ(set().vatFlag[1], 1);
    EXPECT_DOUBLE_EQ(set().vatRate[2], 100.0);
    EXPECT_EQ(set().vatFlag[29], 3);
    EXPECT_EQ(fieldView(set().headerLine[0]), "HLAVA");
    EXPECT_EQ(fieldView(set().headerLine[1]), "");
}

TEST_F(ConfigJobTest, JobsThatOpenALinkFailOnUnusableSettingsAndShowNothingStale) {
    // Connection type -1 cannot be used, so no job in the list sends anything.
    settings::setConnectionType(-1);
    for (int job : {13, 14, 15, 16, 18, 20, 27, 28, 29, 30, 31, 36, 39}) {
        // Each run starts from 'x' bytes, so a job that left its output untouched would show them.
        std::memset(jobState().jobData, 'x', kJobDataSize);
        set().serviceInfo[0] = '\0';
        harness.prepare(job);
        harness.run();
        EXPECT_FALSE(jobSucceeded()) << job;
        EXPECT_EQ(printer.count(FakePrinter::Op::Send), 0) << job;
    }
    // Job 13 fails again, yet its text comes back empty rather than 'x' bytes.
    run(13);
    EXPECT_EQ(fieldView(jobDataAs<IdentifierTexts>(jobState()).vatIdText), "");
    std::memset(jobState().jobData, 'x', kJobDataSize);
    run(29);
    EXPECT_EQ(set().vatCount, 0);
    EXPECT_EQ(fieldView(set().dkp), "");
}

TEST_F(ConfigJobTest, SummaryPrintoutLinesUpTheRatesAndLeavesEmptyLinesOut) {
    ConfigurationSet& s = set();
    s = test::summarySet();
    s.vatCount = 2;
    s.vatRate[0] = 20.0;
    s.vatFlag[0] = kVatNormal;
    s.vatRate[1] = 5.5;
    // An unknown flag prints the rate without a description.
    s.vatFlag[1] = 9; // unknown: no name
    s.headerCount = 3;
    std::strcpy(s.headerLine[0], "H1");
    std::strcpy(s.headerLine[2], "H3");
    // A trailer count of 0 keeps "never" off the printout, and the empty second header line is
    // skipped.
    s.trailerCount = 0;
    std::strcpy(s.trailerLine[0], "never");
    run(39);
    // Turns a UTF-8 literal into the CP1250 "pN" line the printer receives.
    const auto cp = [](const char* t) { return "pN " + utf8ToCp1250(t); };
    // Blank lines go out as a single space ("pN  "). Level and rate are padded to 13 columns:
    // "20.00%" has 7 spaces after it and "5.50%" has 8.
    const std::vector<std::string> expected = {
        "bNF",
        cp("Sumarizácia fiskalizačných dát:"),
        "pN " + std::string(87, '*'),
        "pN  ",
        cp("Dátum a čas nastavený v PC"),
        "pN 07-12-2026 09:05:03",
        "pN  ",
        cp("Dátum a čas nastavený v Tervo"),
        "pN 07-12-2026 09:06:00",
        "pN  ",
        cp("IČ DPH / DIČ:"),
        "pN SK1",
        "pN  ",
        "pN DKP:",
        "pN DKP1",
        "pN  ",
        cp("Sériové číslo:"),
        "pN TV1",
        "pN  ",
        "pN Dane:",
        "pN Hladina      Sadzba       Popis",
        cp("A            20.00%       Normálna"),
        "pN B            5.50%        ",
        "pN  ",
        cp("Hlavička: "),
        "pN H1",
        "pN H3",
        "pN  ",
        cp("Pätička: "),
        "pN  ",
        "eNF 1",
    };
    EXPECT_EQ(printer.sent(), expected);
    EXPECT_TRUE(jobSucceeded());
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(ConfigJobTest, SummaryPrintoutStopsWhereThePrinterRefuses) {
    std::memset(&set(), 0, sizeof(ConfigurationSet));
    // The refused "bNF" leaves nothing else to print; only the two error queries follow.
    printer.on("bNF", {3, ""});
    run(39);
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"bNF", "gP 27", "gP 17"}));
    EXPECT_EQ(jobState().resultCode, 3);
    EXPECT_EQ(printer.openLinks(), 0) << "the failed batch closed the link, without \"---\"";
}

} // namespace
} // namespace parvel
