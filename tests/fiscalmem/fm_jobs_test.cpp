// The fiscal-memory read (34), the table save (46) with its stamped folder,
// and the log save (33), as RunJob runs them against the scripted printer.

#include "fm_test_support.h"
#include "job_test_support.h"
#include "ordinary_user.h"

#include "cp1250.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/batch.h"
#include "jobs/local_clock.h"
#include "jobs/stamped_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace parvel {
namespace {

using test::FakePrinter;
using test::JobHarness;
using test::namesIn;
using test::readFile;
using test::TempFolder;

namespace fs = std::filesystem;

// Buffer key of table 5's data: reading page 5 fills this key and no other, as the first test
// shows.
const char* const kZKey = "FP_FMTI_Z_REPORT";

class FmJobTest : public ::testing::Test {
protected:
    // Every test runs at 2015-12-08 12:57:52, so each stamped folder made here is named
    // FmDownload_20151208_125752.
    void SetUp() override {
        setLocalClock([] { return LocalDateTime{2015, 12, 8, 12, 57, 52}; });
    }
    // Unhooks the fixed clock and empties the fiscal-memory buffer, so no table read by one test
    // is still there for the next.
    void TearDown() override {
        setLocalClock(nullptr);
        fmRelease();
    }

    std::vector<std::string> sent() const { return printer.sent(); }
    // Counts the sent commands that begin with prefix; rfind(prefix, 0) == 0 is a starts-with test
    // that never searches past position 0.
    int sentCount(const std::string& prefix) const {
        const auto all = printer.sent();
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    int result() const { return jobState().resultCode; }
    std::string errorText() const { return jobState().errorText; }

    // Tables 1 and 5 as the fixture folder has them; every other table is
    // empty and has one header field of no name (an empty "gFTH" field).
    void scriptFixtureTables() {
        printer.on("gD", {0, "0"});
        test::scriptTable(printer, 1, "FM_PRN_ID_DATE;FM_PRN_ID_TIME;FM_PRN_ID",
                          {"08.12.2015;12:57;88812345678901234"});
        // The rows test uneven records: one with too few fields, one with a fourth field beyond
        // the three columns, and one whose last field is empty. The literal is split after \xBE so
        // that the following 'a' is not read as another hex digit of the escape.
        test::scriptTable(printer, 5, "FM_ZRPT_DATE;FM_ZRPT_NUM;FM_X_NEW",
                          {"08.12.2015;1;a", "09.12.2015;2", "10.12.2015;3;b;extra",
                           "Z\xBE"
                           "ava;4;"});
    }

    FakePrinter printer;
    JobHarness harness;
    TempFolder folder;
};

// Reading one page sends only that table's header request, its count request and one record
// request per record. It leaves no link open, and the other tables stay empty.
TEST_F(FmJobTest, OneTableIsReadWithItsOwnCommandsOnly) {
    test::scriptTable(printer, 5, "FM_ZRPT_DATE;FM_ZRPT_NUM", {"01.01.2024;1", "02.01.2024;2"});
    test::runReadJob(5);
    // The count request carries 70 plus the table number and a tab (table 5 gives "75\t"), and
    // records are asked for from 1 up to the count.
    EXPECT_EQ(sent(), (std::vector<std::string>{"gFTH 5", "gD 75\t", "gFTR 5\t1", "gFTR 5\t2"}));
    EXPECT_EQ(fmSelection, 5);
    EXPECT_TRUE(jobSucceeded());
    EXPECT_EQ(printer.openLinks(), 0);
    EXPECT_EQ(fmRecordCount(kZKey), 2);
    // Column keys are numbered from 1 in header order. fmValue takes record then field, both from
    // 1, so record 2 field 1 is the second row's date.
    EXPECT_STREQ(fmColumnKey(kZKey, 2), "FM_ZRPT_NUM");
    EXPECT_STREQ(fmValue(kZKey, 2, 1), "02.01.2024");
    EXPECT_EQ(fmRecordCount("FP_FMTI_PRINTER_ID"), 0);
    EXPECT_TRUE(harness.messages().empty());
}

// Page -1 reads all ten tables and records selection 0. "gD 80\t" is table 10's count request,
// sent once.
TEST_F(FmJobTest, WithoutAPageEveryTableIsRead) {
    scriptFixtureTables();
    test::runReadJob(-1);
    EXPECT_EQ(fmSelection, 0);
    EXPECT_EQ(sentCount("gFTH"), 10);
    EXPECT_EQ(sent().front(), "gFTH 1");
    EXPECT_EQ(sentCount("gD 80\t"), 1);
    for (int t = 0; t < 10; ++t)
        EXPECT_TRUE(fmBuffer().complete(kFmTables[t].key)) << kFmTables[t].key;
    // An empty header field is still one field.
    EXPECT_STREQ(fmColumnKey("FP_FMTI_VAT", 1), "");
    EXPECT_EQ(fmColumnKey("FP_FMTI_VAT", 2), nullptr);
}

// Letters, a count too large, a negative count and an empty answer each end the read with 3044
// before any record is asked for.
TEST_F(FmJobTest, CountsThatAreNoCountsEndTheReadWith3044) {
    // One table per count: the fake keeps a key's last answer.
    const char* const counts[] = {"abc", "1000000000000", "-3", ""};
    for (int table = 1; table <= 4; ++table) {
        const char* count = counts[table - 1];
        SCOPED_TRACE(count);
        const std::string key = kFmTables[table - 1].key;
        // Scripts only this table's count request (table 1 gives "71\t"), so each pass meets its
        // own bad count.
        printer.on("gD", std::to_string(70 + table) + "\t", {0, count});
        test::runReadJob(table);
        EXPECT_EQ(result(), 3044);
        EXPECT_EQ(errorText(), utf8ToCp1250("Chyba pri pridávaní záznamov do štruktúry"));
        EXPECT_FALSE(jobSucceeded());
        EXPECT_EQ(sentCount("gFTR"), 0);
        EXPECT_FALSE(fmBuffer().complete(key));
        EXPECT_EQ(printer.openLinks(), 0); // a failure of the job's own closes it too
    }
}

// The reference scan shows that 0x1C starts a table and 0x1F starts a field. A value holding these
// bytes gets '?' in their place, so "x\x1Cy;\x1F;z" reads as "x?y", "?" and "z" in one record, and
// no column moves.
TEST_F(FmJobTest, SeparatorBytesInAValueLeaveTheOtherColumnsInPlace) {
    test::scriptTable(printer, 5, "A;B;C",
                      {"x\x1C"
                       "y;\x1F;z"});
    test::runReadJob(5);
    EXPECT_STREQ(fmValue(kZKey, 1, 1), "x?y");
    EXPECT_STREQ(fmValue(kZKey, 1, 2), "?");
    EXPECT_STREQ(fmValue(kZKey, 1, 3), "z");
    EXPECT_EQ(fmRecordCount(kZKey), 1);
}

TEST_F(FmJobTest, UnusableSettingsReadNothingAndLeaveNoOldTable) {
    // Writes a table-start byte and the key, the way an earlier read's table begins in the buffer.
    fmAppend(0x1C, kZKey); // what an earlier read left
    // Connection type -1 makes the settings unusable. The job then fails before any link is
    // opened, and it still clears the old table.
    settings::setConnectionType(-1);
    test::runReadJob(5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(printer.count(FakePrinter::Op::OpenEthernet), 0);
    EXPECT_FALSE(jobSucceeded());
    EXPECT_EQ(fmRecordCount(kZKey), 0);
    EXPECT_TRUE(fmBuffer().empty());
}

// Record 1 answers, record 2 fails with printer code 12. The job's result is that code, both
// record requests were sent, and the table is left incomplete.
TEST_F(FmJobTest, FailingRecordEndsTheReadWithThePrintersCode) {
    printer.on("gD", "75\t", {0, "3"});
    printer.on("gFTR", "5\t1", {0, "5\t1"});
    printer.on("gFTR", "5\t2", {12});
    test::runReadJob(5);
    EXPECT_EQ(result(), 12);
    EXPECT_EQ(sentCount("gFTR"), 2);
    EXPECT_FALSE(fmBuffer().complete(kZKey));
    EXPECT_EQ(printer.openLinks(), 0); // closed by the failed batch
}

// Cancelling at the first record request stops the read after that one request. The table is then
// not complete.
TEST_F(FmJobTest, CancelledReadIsNotSavedAsATable) {
    test::scriptTable(printer, 5, "A", {"1", "2", "3"});
    test::cancelDuring(printer, "gFTR", [] { test::runReadJob(5); });
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
    EXPECT_FALSE(jobSucceeded());
    EXPECT_EQ(sentCount("gFTR"), 1);
    EXPECT_FALSE(fmBuffer().complete(kZKey));

    // The save still makes the stamped folder, but an incomplete table gives no file and the job
    // ends with 3038.
    test::runSaveJob(folder.path().string());
    EXPECT_EQ(result(), 3038);
    const fs::path stamped = folder.path() / "FmDownload_20151208_125752";
    EXPECT_TRUE(fs::is_directory(stamped));
    EXPECT_TRUE(namesIn(stamped).empty());
}

TEST_F(FmJobTest, SavedTablesMatchTheFixtureFolderByteForByte) {
    scriptFixtureTables();
    // Page 0 reads every table, like page -1.
    test::runReadJob(0);
    ASSERT_TRUE(jobSucceeded());
    // The trailing "//" is dropped: the stamped folder lands directly in the temporary folder, and
    // jobPath holds its path.
    test::runSaveJob(folder.path().string() + "//");
    ASSERT_EQ(result(), 0) << errorText();
    const fs::path stamped = folder.path() / "FmDownload_20151208_125752";
    EXPECT_EQ(std::string(jobPath()), stamped.string());
    // A finished save leaves progress at 101.0.
    EXPECT_EQ(jobState().progress, 101.0);

    const fs::path fixture = FM_TEST_DATA "/fm_save";
    ASSERT_EQ(namesIn(stamped), namesIn(fixture));
    for (const std::string& name : namesIn(fixture))
        EXPECT_EQ(readFile(stamped / name), readFile(fixture / name)) << name;

    // The same second again: the next free name.
    test::runSaveJob(folder.path().string());
    // A second save in the same clock second finds the stamped name taken and uses the name with
    // "_1" added, again with all ten files.
    EXPECT_EQ(std::string(jobPath()), stamped.string() + "_1");
    EXPECT_EQ(namesIn(stamped.string() + "_1").size(), 10u);
    EXPECT_TRUE(harness.messages().empty());
}

TEST_F(FmJobTest, OneTableReadSavesOneFile) {
    scriptFixtureTables();
    test::runReadJob(5);
    test::runSaveJob(folder.path().string());
    const fs::path stamped = folder.path() / "FmDownload_20151208_125752";
    // Only the table that was read is saved, so the folder holds one file named after its key.
    EXPECT_EQ(namesIn(stamped), std::set<std::string>{"FP_FMTI_Z_REPORT.txt"});
    EXPECT_EQ(readFile(stamped / "FP_FMTI_Z_REPORT.txt"),
              readFile(FM_TEST_DATA "/fm_save/FP_FMTI_Z_REPORT.txt"));
}

TEST_F(FmJobTest, TypedNewFolderIsMadeOneLevelBelowAnExistingOne) {
    scriptFixtureTables();
    test::runReadJob(5);
    // The typed folder "novy" does not exist yet, but its parent does. It is made, and the stamped
    // folder goes inside it.
    test::runSaveJob(folder.file("novy"));
    ASSERT_EQ(result(), 0) << errorText();
    EXPECT_EQ(namesIn(folder.path() / "novy" / "FmDownload_20151208_125752"),
              std::set<std::string>{"FP_FMTI_Z_REPORT.txt"});
    EXPECT_TRUE(harness.messages().empty());

    // Two levels that do not exist: the message, a failed job, nothing made.
    test::runSaveJob(folder.file("typed/deeper"));
    EXPECT_FALSE(jobSucceeded());
    ASSERT_FALSE(harness.messages().empty());
    EXPECT_EQ(harness.messages()[0].text,
              utf8ToCp1250("Nemôžem vytvoriť adresár na zadanej ceste."));
    EXPECT_FALSE(fs::exists(folder.path() / "typed"));
}

TEST_F(FmJobTest, FullDiskKeepsTheTablesSavedAndNoHalfTable) {
    printer.on("gD", {0, "0"});
    test::scriptTable(printer, 1, "A", {"small"});
    // About 400 rows of 40 characters plus ";y", roughly 18,000 bytes saved. This is far past the
    // 4096 bytes the full disk allows, while table 1's file is 16 bytes.
    test::scriptTable(printer, 2, "A;B",
                      std::vector<std::string>(400, std::string(40, 'x') + ";y"));
    test::runReadJob(0);
    ASSERT_TRUE(jobSucceeded());
    {
        test::DiskFullAfter full(4096);
        test::runSaveJob(folder.path().string());
    }
    EXPECT_EQ(result(), 3038);
    EXPECT_EQ(errorText(), utf8ToCp1250("Chyba pri zapisovaní do súboru"));
    const fs::path stamped = folder.path() / "FmDownload_20151208_125752";
    // The save stops at table 2: table 1's file stays, table 2's partly written file is gone, and
    // no later table gets a file.
    EXPECT_EQ(namesIn(stamped), std::set<std::string>{"FP_FMTI_PRINTER_ID.txt"});
    // The saved format: a header line starting with NUM, each record numbered from 1, fields split
    // by ';' and lines ended by CRLF.
    EXPECT_EQ(readFile(stamped / "FP_FMTI_PRINTER_ID.txt"), "NUM;A\r\n1;small\r\n");
}

// createStampedFolder, with and without a name.
struct FolderCase {
    const char* name;
    std::string path;       // below the temporary folder; "" for the empty path
    const char* folderName; // nullptr: make sure the folder exists
    // 0 when the folder is made, 1 when createStampedFolder refuses and shows its message.
    int result;
    std::string madeBelow; // expected path of the folder, below the temporary folder
};

class StampedFolderTest : public FmJobTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(StampedFolderTest, MakesTheFolderOrSaysWhy) {
    const FolderCase& c = GetParam();
    fs::create_directories(folder.path() / "exists");
    test::writeFile(folder.path() / "a-file", "x");
    const std::string base = folder.path().string();
    // A zeroed buffer of the job path's size, so each case passes the same capacity the jobs use.
    char path[kJobPathSize] = {};
    // The empty case passes "" itself, not the temporary folder's path.
    const std::string given = c.path.empty() ? "" : base + c.path;
    std::snprintf(path, sizeof path, "%s", given.c_str());

    // On success the made folder's path is written back into the buffer. On failure the buffer is
    // left as given, and one message titled "Chyba" is shown.
    EXPECT_EQ(createStampedFolder(path, sizeof path, c.folderName), c.result);
    if (c.result == 0) {
        EXPECT_EQ(std::string(path), base + c.madeBelow);
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_TRUE(harness.messages().empty());
    } else {
        EXPECT_EQ(std::string(path), given); // untouched
        ASSERT_EQ(harness.messages().size(), 1u);
        EXPECT_EQ(harness.messages()[0].title, "Chyba");
        EXPECT_EQ(harness.messages()[0].text,
                  utf8ToCp1250("Nemôžem vytvoriť adresár na zadanej ceste."));
    }
}

// Trailing slashes are collapsed. A missing path two levels deep, a path below a file and an empty
// path are refused. Without a folder name the path itself is only made sure of: "/new/" is made
// one level deep and its slash is trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampedFolderTest,
    testing::Values(FolderCase{"Stamped", "/exists", "FmDownload", 0,
                               "/exists/FmDownload_20151208_125752"},
                    FolderCase{"TrailingSlashes", "/exists///", "FmDownload", 0,
                               "/exists/FmDownload_20151208_125752"},
                    FolderCase{"TypedFolderThatDoesNotExist", "/typed/deeper", "FmDownload", 1, ""},
                    FolderCase{"BelowAFile", "/a-file", "FmDownload", 1, ""},
                    FolderCase{"EmptyPath", "", "FmDownload", 1, ""},
                    FolderCase{"ExistingFolderWithoutName", "/exists", nullptr, 0, "/exists"},
                    FolderCase{"NewFolderWithoutName", "/new/", nullptr, 0, "/new"},
                    FolderCase{"FileWithoutName", "/a-file", nullptr, 1, ""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(FmJobTest, StampedFolderGivesUpAfterTheHundredthName) {
    const std::string stamped = folder.file("FmDownload_20151208_125752");
    fs::create_directory(stamped);
    // The plain stamped name and _1 to _98 exist, 99 folders in all, so _99 is the hundredth and
    // last name tried.
    for (int i = 1; i <= 98; ++i)
        fs::create_directory(stamped + "_" + std::to_string(i));
    char path[kJobPathSize];
    std::snprintf(path, sizeof path, "%s", folder.path().c_str());
    EXPECT_EQ(createStampedFolder(path, sizeof path, "FmDownload"), 0);
    EXPECT_EQ(std::string(path), stamped + "_99");

    std::snprintf(path, sizeof path, "%s", folder.path().c_str());
    // With _99 also taken, no name is left, so the call fails with one message.
    EXPECT_EQ(createStampedFolder(path, sizeof path, "FmDownload"), 1);
    EXPECT_EQ(harness.messages().size(), 1u);
}

TEST_F(FmJobTest, StampedFolderThatWouldNotFitIsRefusedNotCut) {
    const std::string before = folder.path().string();
    std::vector<char> path(before.c_str(), before.c_str() + before.size() + 1);
    // Room for the folder and 19 characters more, not for the stamped name.
    EXPECT_EQ(createStampedFolder(path.data(), before.size() + 20, "FmDownload"), 1);
    EXPECT_EQ(std::string(path.data()), before);
    EXPECT_TRUE(namesIn(folder.path()).empty());
    // And a job path that does not fit is not taken at all.
    EXPECT_FALSE(setJobPath(std::string(kJobPathSize, 'a').c_str()));
    EXPECT_STREQ(jobPath(), "");
}

TEST_F(FmJobTest, TableFileBeyondThePathLimitIsRefusedNotCut) {
    scriptFixtureTables();
    test::runReadJob(5);
    // The stamped folder still fits; the table's file would not (1023). The
    // depth is built to one length whatever the temporary folder's own is.
    fs::path deep = folder.path();
    // 985 + 27 = 1012 fits under 1023; adding "/FP_FMTI_Z_REPORT.txt" (21 characters) gives 1033,
    // which does not.
    constexpr std::size_t kDeep = 985; // + "/FmDownload_20151208_125752" + "/FP_FMTI_Z_REPORT.txt"
    // Leaves at least two characters for the last component built below.
    ASSERT_LT(deep.string().size() + 2, kDeep) << "the temporary folder's path is too long";
    // Adds 240-character components while more than 256 characters are still to add, so the last
    // component is at most 255, within the usual file-name limit. A 20-character base grows to
    // 261, 502 and 743, then gets a 241-character last part: 743 + 1 + 241 = 985.
    while (kDeep - deep.string().size() > 256)
        deep /= std::string(240, 'd');
    deep /= std::string(kDeep - deep.string().size() - 1, 'e');
    ASSERT_EQ(deep.string().size(), kDeep);
    fs::create_directories(deep);
    ASSERT_LT(deep.string().size() + 27, std::size_t{1023});
    ASSERT_GT(deep.string().size() + 27 + 21, std::size_t{1023});
    test::runSaveJob(deep.string());
    EXPECT_EQ(result(), 3038);
    // The stamped folder is made, but the table file's path is too long. The job fails with the
    // file-creation error and leaves the folder empty.
    EXPECT_EQ(errorText(), utf8ToCp1250("Chyba pri vytváraní súboru"));
    EXPECT_TRUE(namesIn(deep / "FmDownload_20151208_125752").empty());
}

// Job 33.
class LogJobTest : public FmJobTest {
protected:
    std::string logFile() const { return folder.file("tervo.log"); }
    // The parameter file sits beside the log, with "+" added to its name.
    std::string parameterFile() const { return logFile() + "+"; }
    // Each pair scripts the gNLR answer to one request, which is the number of the record asked
    // for.
    void scriptLog(const std::vector<std::pair<std::string, std::string>>& walk) {
        for (const auto& [request, answer] : walk)
            printer.on("gNLR", request, {0, answer});
    }
    // Files from an earlier save, which a failed save must leave alone.
    void earlierFiles() {
        test::writeFile(logFile(), "old log\r\n");
        test::writeFile(parameterFile(), "old parameters\r\n");
    }
};

TEST_F(LogJobTest, ParametersAndTheLogGoToTheirFiles) {
    printer.on("gP", "1", {0, "1\t1"});
    printer.on("gP", "7", {0, "7\tTervo"});
    printer.on("gP", "50", {5});
    printer.on("gP", "72", {0, "72\t0"});
    // Each answer's leading number labels its line and is the next request: 0 gives 3, 3 gives 5,
    // and -1 ends the walk, so "gNLR 5" is the last command sent.
    scriptLog({{"0", "3\t01.02.2024 08:00:00\tZAPNUTIE\tZapnutie"},
               {"3", "5\t01.02.2024 09:00:00\tCHYBA\tPr\xEDkaz"},
               {"5", "-1\t01.02.2024 20:00:00\tUZAVIERKA\t"}});
    earlierFiles();
    test::runLogJob(logFile());
    ASSERT_EQ(result(), 0) << errorText();
    // Every log line is the record number with '.', then the answer's remaining fields, ended by
    // CRLF.
    EXPECT_EQ(readFile(logFile()), "3.\t01.02.2024 08:00:00\tZAPNUTIE\tZapnutie\r\n"
                                   "5.\t01.02.2024 09:00:00\tCHYBA\tPr\xEDkaz\r\n"
                                   "-1.\t01.02.2024 20:00:00\tUZAVIERKA\t\r\n");
    const std::string parameters = readFile(parameterFile());
    // Parameters are written as "number. name = value" lines. Parameter 2 has no scripted answer,
    // so its value is empty.
    EXPECT_EQ(parameters.rfind("1. PrinterState = 1\r\n2. FiscalState = \r\n", 0), 0u);
    EXPECT_NE(parameters.find("\r\n7. ManufacturerName = Tervo\r\n"), std::string::npos);
    // The unreadable one says so; the link is opened again for the rest.
    EXPECT_NE(parameters.find("\r\n50. MediumCoverOpened = ( *** Nepodarilo sa vycitat ***)\r\n"
                              "61. DisplayColumns = \r\n"),
              std::string::npos);
    EXPECT_EQ(parameters.substr(parameters.size() - 22), "72. DrawerOpened = 0\r\n");
    // 49 lines, one per parameter, whatever the answers.
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), '\n'), 49);
    // The failed parameter 50 makes the job open the link a second time.
    EXPECT_EQ(printer.count(FakePrinter::Op::OpenEthernet), 2);
    EXPECT_EQ(sent().back(), "gNLR 5");
    EXPECT_EQ(printer.openLinks(), 0);
    // Only the two files remain; the save leaves no other file in the folder.
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"tervo.log", "tervo.log+"}));
}

struct LogWalk {
    const char* name;
    std::vector<std::pair<std::string, std::string>> answers; // request -> answer
    int result;
    std::string log; // the new log file, or "" when the old one must stay
};

class LogWalkTest : public LogJobTest, public testing::WithParamInterface<LogWalk> {};

TEST_P(LogWalkTest, EndsWithTheLogOrWith3037) {
    scriptLog(GetParam().answers);
    earlierFiles();
    test::runLogJob(logFile());
    EXPECT_EQ(result(), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(readFile(logFile()), GetParam().log);
    } else {
        EXPECT_EQ(errorText(), utf8ToCp1250("Nastala chyba pri sťahovaní dát zo zariadenia"));
        EXPECT_EQ(readFile(logFile()), "old log\r\n");
    }
    // The parameters were complete before the log began.
    const std::string parameters = readFile(parameterFile());
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), '\n'), 49);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"tervo.log", "tervo.log+"}));
}

INSTANTIATE_TEST_SUITE_P(
    Walks, LogWalkTest,
    testing::Values(LogWalk{"OnlyRecordIsTheLast", {{"0", "-1\ta\tb\tc"}}, 0, "-1.\ta\tb\tc\r\n"},
                    LogWalk{"RestartDropsWhatWasWritten",
                            {{"0", "1\told"}, {"1", "-2"}, {"-2", "1\tnew"}, {"1", "-1\tend"}},
                            0,
                            "1.\tnew\t\t\r\n-1.\tend\t\t\r\n"},
                    LogWalk{"RecordNumberZero", {{"0", "4\ta"}, {"4", "0\tb"}}, 3037, ""},
                    LogWalk{"NotANumber", {{"0", "x\ta"}}, 3037, ""},
                    LogWalk{"SameRecordAgain", {{"0", "4\ta"}, {"4", "4\ta"}}, 3037, ""},
                    LogWalk{"GoingRound", {{"0", "4\ta"}, {"4", "6\tb"}, {"6", "4\ta"}}, 3037, ""},
                    LogWalk{"RestartsWithoutEnd", {{"0", "-2"}, {"-2", "-2"}}, 3037, ""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(LogJobTest, NoLinkNoFilesAndNoClose) {
    earlierFiles();
    // A refused connection makes the job's result the connection's own error code.
    printer.failOpens(TERVO_E_CONN_REFUSED);
    test::runLogJob(logFile());
    EXPECT_EQ(result(), TERVO_E_CONN_REFUSED);

    settings::setConnectionType(-1);
    test::runLogJob(logFile());
    EXPECT_FALSE(jobSucceeded());

    // Neither failed job sent a command or closed a link, and both earlier files are unchanged.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(printer.count(FakePrinter::Op::Close), 0);
    EXPECT_EQ(readFile(logFile()), "old log\r\n");
    EXPECT_EQ(readFile(parameterFile()), "old parameters\r\n");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

TEST_F(LogJobTest, LogThatCannotBeWrittenLeavesThePreviousOne) {
    const std::string wide = std::string(500, 'x') + "\t" + std::string(500, 'y');
    // Each record is over 1000 characters, so three of them pass the 2000-byte limit, which the 49
    // parameter lines fit under.
    scriptLog({{"0", "1\t" + wide}, {"1", "2\t" + wide}, {"2", "-1\t" + wide}});
    earlierFiles();
    {
        test::DiskFullAfter full(2000); // the parameters fit, the log does not
        test::runLogJob(logFile());
    }
    // The log's write error is 3036. The old log survives, while the parameter file was already
    // replaced.
    EXPECT_EQ(result(), 3036);
    EXPECT_EQ(errorText(), utf8ToCp1250("Chyba pri zapisovaní do súboru"));
    EXPECT_EQ(readFile(logFile()), "old log\r\n");
    EXPECT_NE(readFile(parameterFile()), "old parameters\r\n");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);

    // A folder of that name cannot become the log.
    fs::create_directory(folder.file("folder.log"));
    test::runLogJob(folder.file("folder.log"));
    // A directory at the log's path gives 3035 and is left in place.
    EXPECT_EQ(result(), 3035);
    EXPECT_TRUE(fs::is_directory(folder.file("folder.log")));
}

TEST_F(LogJobTest, ReadOnlyLogIsRefusedWithTheWriteError) {
    scriptLog({{"0", "-1\tkoniec"}});
    earlierFiles();
    fs::permissions(folder.path(), fs::perms(0777));
    fs::permissions(parameterFile(), fs::perms(0666));
    // The folder lets anyone make files, but the log itself is read-only.
    fs::permissions(logFile(), fs::perms(0444));
    // As a user without special rights, who may make files in the folder
    // but may not write this one.
    EXPECT_EQ(test::runAsOrdinaryUser([this] {
                  test::runLogJob(logFile());
                  return result() == 3036 &&
                                 errorText() == utf8ToCp1250("Chyba pri zapisovaní do súboru")
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(readFile(logFile()), "old log\r\n");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

TEST_F(LogJobTest, CancelledSaveLeavesThePreviousFiles) {
    earlierFiles();
    scriptLog({{"0", "1\ta"}, {"1", "-1\tb"}});
    // Cancelling during the parameter requests stops the job before any log request, and neither
    // old file is replaced.
    test::cancelDuring(printer, "gP", [this] { test::runLogJob(logFile()); });
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
    EXPECT_EQ(sentCount("gNLR"), 0);
    EXPECT_EQ(readFile(logFile()), "old log\r\n");
    EXPECT_EQ(readFile(parameterFile()), "old parameters\r\n");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

} // namespace
} // namespace parvel
