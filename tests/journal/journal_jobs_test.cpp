// The journal jobs as RunJob runs them against the scripted printer: the
// download with its versions and the printer's digest check, hostile answers,
// files that cannot be made, the card and erase jobs, the log erase and the
// document browser's jobs.

#include "job_test_support.h"
#include "journal_test_support.h"

#include "device/device_job_data.h"
#include "jobs/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace parvel {
namespace {

using test::FakeBlock;
using test::FakePrinter;
using test::JobHarness;
using test::TempFolder;
using test::treeOf;

namespace fs = std::filesystem;

// Each block is a date, a sequence and lines. "14032024" with "11" lands in folder "00112403.14":
// the sequence as four digits, then year, month, a dot and the day.
const std::vector<FakeBlock> kTwoDays = {
    {"14032024", "11", {"HLAVA", "Polozka 1,00", "SPOLU 1,00"}},
    {"15032024", "12", {"HLAVA", "Polozka 2,00"}},
};

class JournalJobTest : public ::testing::Test {
protected:
    // documentLines() is shared between tests, so it is emptied after each one.
    void TearDown() override { documentLines().clear(); }

    // A download of `blocks` with a printer of its own.
    void download(const std::vector<FakeBlock>& blocks, const std::string& journal = "1") {
        // Each download gets a fresh printer, so its script and sent list cover only this
        // download. The check after the run requires each opened link to be closed again.
        FakePrinter printer;
        test::scriptJournal(printer, journal, blocks);
        test::runDownload(journal, root().string());
        EXPECT_EQ(printer.openLinks(), 0);
    }
    fs::path root() const { return folder.path() / "zurnal"; }
    int result() const { return jobState().resultCode; }

    JobHarness harness;
    TempFolder folder;
};

TEST_F(JournalJobTest, VersionsFollowTheContentOfEachBlock) {
    // First download: one folder per block, version 1 each.
    download(kTwoDays);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    const auto first = treeOf(root());
    EXPECT_EQ(first, (std::map<std::string, std::string>{
                         {"00112403.14", "<dir>"},
                         {"00112403.14/T_0001.txt", "HLAVA\nPolozka 1,00\nSPOLU 1,00\n"},
                         {"00122403.15", "<dir>"},
                         {"00122403.15/T_0001.txt", "HLAVA\nPolozka 2,00\n"}}));
    // newVersions counts the two T_0001 files this first download writes.
    EXPECT_EQ(test::downloaded().newVersions, 2);

    // The same journal again: nothing new, byte for byte.
    download(kTwoDays);
    ASSERT_TRUE(jobSucceeded());
    EXPECT_EQ(treeOf(root()), first);
    // The rerun rewrites nothing: the tree is unchanged, and both blocks count as unchanged.
    EXPECT_EQ(test::downloaded().unchangedBlocks, 2);

    // The open day grew: its version 1 now holds the longer content.
    auto grown = kTwoDays;
    // The second block gains a line at its end. Its T_0001 is rewritten instead of a T_0002 being
    // added, and grownVersions counts it once.
    grown[1].lines.push_back("SPOLU 2,00");
    download(grown);
    ASSERT_TRUE(jobSucceeded());
    auto expected = first;
    expected["00122403.15/T_0001.txt"] = "HLAVA\nPolozka 2,00\nSPOLU 2,00\n";
    EXPECT_EQ(treeOf(root()), expected);
    EXPECT_EQ(test::downloaded().grownVersions, 1);

    // A line of the closed day changed: a new version beside the old one.
    auto changed = grown;
    // An earlier line of the first block differs, so T_0002 is added and T_0001 keeps its old
    // text.
    changed[0].lines[1] = "Polozka 9,00";
    download(changed);
    ASSERT_TRUE(jobSucceeded());
    expected["00112403.14/T_0002.txt"] = "HLAVA\nPolozka 9,00\nSPOLU 1,00\n";
    EXPECT_EQ(treeOf(root()), expected);

    // The binary journal goes into B_ files of the same folders.
    download(kTwoDays, "2");
    ASSERT_TRUE(jobSucceeded());
    EXPECT_EQ(test::readFile(root() / "00112403.14/B_0001.txt"), test::joined(kTwoDays[0].lines));
}

TEST_F(JournalJobTest, EmptyJournalOnlyChecksTheDigestOfNothing) {
    FakePrinter printer;
    // With no blocks, only the summary and the digest check are sent, and root() is made but left
    // empty.
    test::scriptJournal(printer, "1", {});
    test::runDownload("1", root().string());
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{
                                  "gJSI 1", "cJSC 1\tDA39A3EE5E6B4B0D3255BFEF95601890AFD80709"}));
    EXPECT_TRUE(fs::is_empty(root()));
}

// What the printer answers, and how the download must end.
struct HostileCase {
    const char* name;
    void (*script)(FakePrinter&);
    int code;
};

void scriptWith(FakePrinter& printer, std::vector<FakeBlock> blocks) {
    test::scriptJournal(printer, "1", blocks);
}

// Lines 1.. of the text journal and block descriptors as given ("gBDJI" answers).
void scriptRaw(FakePrinter& printer, const std::vector<std::string>& lines,
               const std::vector<std::string>& blocks) {
    // gJSI answers the block count and then the line count. gJL is answered for lines numbered
    // from 1, gBDJI for each block, and cJSC accepts with "1".
    printer.on("gJSI", "1", {0, std::to_string(blocks.size()) + "\t" + std::to_string(lines.size())});
    for (std::size_t n = 0; n < lines.size(); ++n)
        printer.on("gJL", "1\t" + std::to_string(n + 1), {0, lines[n]});
    for (std::size_t b = 0; b < blocks.size(); ++b)
        printer.on("gBDJI", "1\t" + std::to_string(b + 1), {0, blocks[b]});
    printer.on("cJSC", {0, "1"});
}

// As these cases use them, block descriptors hold the document count, first line, last line, date
// and sequence. Each case but DigestRefused ends with 3049; DigestRefused, whose cJSC answers "0",
// ends with 3060.
const HostileCase kHostile[] = {
    {"DateThatClimbsOut",
     [](FakePrinter& p) { scriptWith(p, {{"../../x", "1", {"a"}}}); }, 3049},
    {"DateOfSlashes", [](FakePrinter& p) { scriptWith(p, {{"1/0/2024", "1", {"a"}}}); }, 3049},
    {"SequenceNotANumber",
     [](FakePrinter& p) { scriptWith(p, {{"14032024", "../1", {"a"}}}); }, 3049},
    {"LineThatFillsTheBuffer",
     [](FakePrinter& p) {
         scriptWith(p, {{"14032024", "1", {"a", std::string(16383, 'x'), "c"}}});
     },
     3049},
    {"EmbeddedLineFeed",
     [](FakePrinter& p) { scriptWith(p, {{"14032024", "1", {"a", "b\nc", "d"}}}); }, 3049},
    {"BlockEndsBeforeItStarts",
     [](FakePrinter& p) { scriptRaw(p, {"a", "b"}, {"1\t2\t1\t14032024\t1"}); },
     3049},
    {"BlocksShortOfTheLastLine",
     [](FakePrinter& p) { scriptRaw(p, {"a", "b", "c"}, {"1\t1\t2\t14032024\t1"}); },
     3049},
    {"BlockBeyondTheLastLine",
     [](FakePrinter& p) { scriptRaw(p, {"a"}, {"1\t1\t5\t14032024\t1"}); },
     3049},
    {"BlockWithAGap",
     [](FakePrinter& p) {
         scriptRaw(p, {"a", "b", "c"}, {"1\t1\t1\t14032024\t1", "1\t3\t3\t15032024\t2"});
     },
     3049},
    {"FirstLineZero",
     [](FakePrinter& p) { scriptRaw(p, {"a"}, {"1\t0\t1\t14032024\t1"}); },
     3049},
    {"SummaryNotNumbers", [](FakePrinter& p) { p.on("gJSI", "1", {0, "x\ty"}); }, 3049},
    {"DigestRefused",
     [](FakePrinter& p) {
         // The journal is well formed with one line, so the refused digest is the only fault.
         p.on("gJSI", "1", {0, "1\t1"});
         p.on("gJL", "1\t1", {0, "a"});
         p.on("gBDJI", "1\t1", {0, "1\t1\t1\t14032024\t1"});
         p.on("cJSC", {0, "0"});
     },
     3060},
};

class HostileAnswer : public JournalJobTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileAnswer, EndsTheDownloadWithItsCodeAndTouchesNothingOutside) {
    // A snapshot of the whole temporary folder, taken to show that nothing outside root() appears.
    const auto outside = treeOf(folder.path());
    FakePrinter printer;
    GetParam().script(printer);
    int codeWhenClosed = -1;
    // Records the result code, read under the job state lock, at the moment the link is closed.
    // The 3060 branch expects it to still be 0.
    printer.setCallHook([&codeWhenClosed](const FakePrinter::Call& call) {
        if (call.op == FakePrinter::Op::Close) {
            LockJobState();
            codeWhenClosed = jobState().resultCode;
            UnlockJobState();
        }
    });
    test::runDownload("1", root().string());
    EXPECT_EQ(result(), GetParam().code) << jobState().errorText;
    EXPECT_FALSE(jobSucceeded());
    EXPECT_EQ(printer.openLinks(), 0);
    // Nothing but the chosen folder and what is inside it is new.
    auto now = treeOf(folder.path());
    // Entries whose relative name starts with "zurnal" are dropped, and what is left must equal
    // the earlier snapshot.
    for (auto it = now.begin(); it != now.end();)
        it = it->first.rfind("zurnal", 0) == 0 ? now.erase(it) : std::next(it);
    EXPECT_EQ(now, outside);
    // No temp.txt remains, and each file left in root() is a T_ version.
    EXPECT_FALSE(fs::exists(root() / "temp.txt"));
    for (const auto& [name, content] : treeOf(root()))
        EXPECT_TRUE(content == "<dir>" || name.find("T_") != std::string::npos) << name;
    const auto sent = printer.sent();
    if (GetParam().code == 3060) {
        // The link is closed before the failure is recorded, and nothing follows.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().rfind("cJSC", 0), 0u);
        EXPECT_EQ(printer.calls().back().op, FakePrinter::Op::Close);
        EXPECT_EQ(printer.count(FakePrinter::Op::Close), 1);
        EXPECT_EQ(codeWhenClosed, 0);
    } else {
        // A journal the printer got wrong is never confirmed.
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const std::string& s) { return s.rfind("cJSC", 0) == 0; }),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Journal, HostileAnswer, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<HostileCase>& tested) {
                             return std::string(tested.param.name);
                         });

// The chosen folder cannot be made (a file of that name is in the way): one
// message, under the job's code, and nothing asked of the printer.
TEST_F(JournalJobTest, TargetFolderThatCannotBeMadeIsReportedOnce) {
    // A file written at root() itself stands where the folder would be made.
    fs::create_directories(folder.path());
    test::writeFile(root(), "a file, not a folder");
    FakePrinter printer;
    // The printer is not scripted; sent() must stay empty because the job stops before the link.
    test::runDownload("1", root().string());
    EXPECT_EQ(result(), 3048);
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Chyba 3048");
    EXPECT_EQ(messages[0].text, utf8ToCp1250("Nemôžem vytvoriť adresár na zadanej ceste."));
    EXPECT_TRUE(printer.sent().empty());
    // The file in the way keeps its content.
    EXPECT_EQ(test::readFile(root()), "a file, not a folder");
}

TEST_F(JournalJobTest, BlockFolderThatCannotBeMadeIs3048) {
    fs::create_directories(root());
    // A file named like the first block's folder gives 3048, and the file is kept.
    test::writeFile(root() / "00112403.14", "a file of the technician's");
    download(kTwoDays);
    EXPECT_EQ(result(), 3048);
    EXPECT_EQ(test::readFile(root() / "00112403.14"), "a file of the technician's");
}

TEST_F(JournalJobTest, AllVersionsTakenIsAnErrorAndNothingIsOverwritten) {
    const fs::path block = root() / "00112403.14";
    fs::create_directories(block);
    // Every name from T_0001 to T_9999 holds "old". The block's content differs from all of them
    // and needs a new number, but none is free.
    for (int v = 1; v <= 9999; ++v) {
        char name[16];
        std::snprintf(name, sizeof name, "T_%04d.txt", v);
        test::writeFile(block / name, "old");
    }
    download(kTwoDays);
    EXPECT_EQ(result(), 3048);
    EXPECT_EQ(test::readFile(block / "T_9999.txt"), "old");
    EXPECT_EQ(test::readFile(block / "T_0001.txt"), "old");
    EXPECT_FALSE(fs::exists(block / "T_10000.txt"));
}

// The disk fills up after every line is in the working file, while the
// versions are written: the write of a version fails, and neither a part of it
// nor a changed earlier version is left.
TEST_F(JournalJobTest, WriteErrorIs3050AndLeavesNoPartialVersion) {
    download(kTwoDays);
    ASSERT_TRUE(jobSucceeded());
    const auto before = treeOf(root());
    auto changed = kTwoDays;
    // Both first lines become 8000 characters, so each block needs a new version larger than the
    // 4096 passed to DiskFullAfter.
    changed[0].lines[0] = std::string(8000, 'z');
    changed[1].lines[0] = std::string(8000, 'y');
    {
        FakePrinter printer;
        test::scriptJournal(printer, "1", changed);
        std::unique_ptr<test::DiskFullAfter> full;
        // The disk limit starts at the first gBDJI send, after the gJL reads, and only once
        // because of the !full check. It is lifted right after the run.
        printer.setCallHook([&full](const FakePrinter::Call& call) {
            if (call.op == FakePrinter::Op::Send && call.command == "gBDJI" && !full)
                full = std::make_unique<test::DiskFullAfter>(4096);
        });
        test::runDownload("1", root().string());
        printer.setCallHook(nullptr);
        full.reset();
        EXPECT_EQ(printer.openLinks(), 0);
        EXPECT_EQ(printer.sent().back().rfind("gBDJI", 0), 0u) << "failed while copying blocks";
    }
    EXPECT_EQ(result(), 3050) << jobState().errorText;
    // The error text names 00112403.14, the first block, whose version write failed.
    EXPECT_NE(std::string(jobState().errorText).find("Verzia bloku 00112403.14"),
              std::string::npos)
        << jobState().errorText;
    // The tree equals the one before: no partial T_0002, and T_0001 is unchanged.
    EXPECT_EQ(treeOf(root()), before);
}

TEST_F(JournalJobTest, CancelDuringTheLinesKeepsSettledVersions) {
    download(kTwoDays);
    const auto before = treeOf(root());
    FakePrinter printer;
    test::scriptJournal(printer, "1", kTwoDays);
    // The cancel comes while gJL lines are being read, before this run has settled any version.
    test::cancelDuring(printer, "gJL", [this] { test::runDownload("1", root().string()); });
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
    EXPECT_FALSE(jobSucceeded());
    EXPECT_EQ(treeOf(root()), before);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(JournalJobTest, ProgressCountsTheLines) {
    // Two blocks of 3 and 2 lines give 5 to count and 5 counted.
    download(kTwoDays);
    EXPECT_EQ(jobState().countTotal, 5u);
    EXPECT_EQ(jobState().countDone, 5u);
}

// Every job of the page that opens a link, with what it would have shown.
TEST_F(JournalJobTest, UnusableSettingsSendNothingAndLeaveNothingStale) {
    FakePrinter printer;
    settings::setConnectionType(-1);
    // One printer serves all eleven jobs, so a zero send count at each step means none of them has
    // sent anything so far.
    for (int job : {37, 38, 40, 41, 42, 43, 45, 47, 51, 52, 58}) {
        SCOPED_TRACE(job);
        // Job data is filled with 'x' and the document lines get a stale entry, so each job is
        // seen to clear what it hands back.
        std::memset(jobState().jobData, 'x', kJobDataSize);
        documentLines() = {"stale"};
        JobState& state = harness.prepare(job);
        // Jobs 37 and 38 take a target path, and jobs 52 and 58 take a line range, before running.
        if (job == 37 || job == 38) {
            ASSERT_TRUE(setJobPath(root().c_str()));
        } else if (job == 52 || job == 58) {
            jobDataAs<DocumentLinesJobData>(state) = {1, 2};
        }
        harness.run();
        EXPECT_FALSE(jobSucceeded());
        EXPECT_EQ(printer.count(FakePrinter::Op::Send), 0);
        if (job == 51) {
            EXPECT_EQ(jobDataAs<DocumentListJobData>(jobState()).texts, nullptr);
        } else if (job == 58) {
            EXPECT_TRUE(documentLines().empty());
        } else if (job == 47) {
            EXPECT_STREQ(jobDataAs<JournalSpaceData>(jobState()).textFreeSpace, "");
        }
    }
}

struct CardCase {
    int job;
    const char* sent;
};

class CardJob : public JournalJobTest, public testing::WithParamInterface<CardCase> {};

TEST_P(CardJob, SendsItsCommandWithTheJournalAndFailsWithThePrinter) {
    {
        FakePrinter printer;
        harness.prepare(GetParam().job);
        harness.run();
        EXPECT_TRUE(jobSucceeded());
        EXPECT_EQ(printer.sent(), (std::vector<std::string>{GetParam().sent}));
        EXPECT_EQ(printer.count(FakePrinter::Op::Close), 1);
        // A successful card job leaves progressBounce at 1.
        EXPECT_EQ(progressBounce, 1);
    }
    FakePrinter printer;
    // The rule is keyed on the first two characters of the command, "eJ" or "cJ", and answers 13.
    // The job fails with 13 and the link is still closed.
    printer.on(std::string(GetParam().sent).substr(0, 2), {13});
    harness.prepare(GetParam().job);
    harness.run();
    EXPECT_EQ(result(), 13);
    EXPECT_EQ(printer.openLinks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Journal, CardJob,
                         testing::Values(CardCase{40, "eJ 1"}, CardCase{41, "eJ 2"},
                                         CardCase{42, "cJ 1"}, CardCase{43, "cJ 2"}));

TEST_F(JournalJobTest, LogEraseSendsItsBatch) {
    FakePrinter printer;
    harness.prepare(kLogEraseJob);
    harness.run();
    EXPECT_TRUE(jobSucceeded());
    // The log erase is a single "rIR" command with arguments -1 and 0.
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"rIR -1\t0"}));
}

TEST_F(JournalJobTest, DocumentListNamesEveryDocumentOfEveryBlock) {
    FakePrinter printer;
    // Two blocks with 2 and 1 documents. Each gDJI answer becomes one text:
    // "1\t7\t1\t12\t14032024\t0935" turns into "Fis.doklad z 14.03.2024 09:35 ( 1 - 12 )", and
    // types 2 and 9 give Uzávierka and Neznámy doklad.
    printer.on("gJSI", "1", {0, "2\t40"});
    printer.on("gBDJI", "1\t1", {0, "2\t1\t20\t14032024\t1"});
    printer.on("gBDJI", "1\t2", {0, "1\t21\t40\t15032024\t2"});
    printer.on("gDJI", "1\t1\t1", {0, "1\t7\t1\t12\t14032024\t0935"});
    printer.on("gDJI", "1\t1\t2", {0, "2\t1\t13\t20\t14032024\t1800"});
    printer.on("gDJI", "1\t2\t1", {0, "9\t0\t21\t40\t15032024\t0800"});
    harness.prepare(kDocumentListJob);
    harness.run();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    auto& list = jobDataAs<DocumentListJobData>(jobState());
    ASSERT_NE(list.texts, nullptr);
    // texts holds size bytes of zero-terminated entries owned by the caller. It is freed here and
    // cleared, so nothing frees it again.
    const std::string packed(list.texts, list.size);
    std::free(list.texts);
    list.texts = nullptr;
    EXPECT_EQ(packed, utf8ToCp1250("Fis.doklad z 14.03.2024 09:35 ( 1 - 12 )") + '\0' +
                          utf8ToCp1250("Uzávierka z 14.03.2024 18:00 ( 13 - 20 )") + '\0' +
                          utf8ToCp1250("Neznámy doklad z 15.03.2024 08:00 ( 21 - 40 )") + '\0');
}

TEST_F(JournalJobTest, DocumentListThatCannotGrowIs3061AndHandsNothingOver) {
    FakePrinter printer;
    printer.on("gJSI", "1", {0, "1\t9"});
    // One block claims 1000 documents. The gDJI rule names no argument, so every document gets the
    // same answer until the 4096 limit stops the list.
    printer.on("gBDJI", "1\t1", {0, "1000\t1\t9\t14032024\t1"});
    printer.on("gDJI", {0, "1\t7\t1\t12\t14032024\t0935"});
    setDocumentListLimit(4096);
    harness.prepare(kDocumentListJob);
    harness.run();
    setDocumentListLimit(0);
    EXPECT_EQ(result(), 3061);
    // On 3061, no partial list is handed over.
    EXPECT_EQ(jobDataAs<DocumentListJobData>(jobState()).texts, nullptr);
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(JournalJobTest, DocumentLinesAreReadAndAFailureKeepsNone) {
    {
        FakePrinter printer;
        printer.on("gJL", "1\t5", {0, "  HLAVA"});
        printer.on("gJL", "1\t6", {0, "  SPOLU"});
        jobDataAs<DocumentLinesJobData>(harness.prepare(kDocumentLinesJob)) = {5, 6};
        harness.run();
        ASSERT_TRUE(jobSucceeded());
        EXPECT_EQ(documentLines(), (std::vector<std::string>{"  HLAVA", "  SPOLU"}));
    }
    FakePrinter printer;
    printer.on("gJL", "1\t6", {12});
    jobDataAs<DocumentLinesJobData>(harness.prepare(kDocumentLinesJob)) = {5, 6};
    harness.run();
    EXPECT_EQ(result(), 12);
    EXPECT_TRUE(documentLines().empty());
}

// A document longer than the view holds: its first lines, not a failure
// that blames the printer.
TEST_F(JournalJobTest, LongDocumentShowsItsFirstLines) {
    FakePrinter printer;
    printer.on("gJL", {0, "riadok"});
    jobDataAs<DocumentLinesJobData>(harness.prepare(kDocumentLinesJob)) = {7, 7 + 6000 - 1};
    harness.run();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(documentLines().size(), static_cast<std::size_t>(kMaxDocumentLines));
    EXPECT_EQ(printer.sent().back(), "gJL 1\t5006");
    EXPECT_EQ(printer.openLinks(), 0);
}

TEST_F(JournalJobTest, DocumentCopyPrintsTheRange) {
    FakePrinter printer;
    jobDataAs<DocumentLinesJobData>(harness.prepare(kDocumentPrintJob)) = {13, 20};
    harness.run();
    EXPECT_TRUE(jobSucceeded());
    // The copy is one pJC command carrying the journal and the range 13 to 20.
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"pJC 1\t13\t20"}));
}

} // namespace
} // namespace parvel
