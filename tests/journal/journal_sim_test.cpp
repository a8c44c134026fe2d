// The journals of tervo-sim as the technician saves them: downloads through
// the real library over loopback with their versions and the printer's check,
// the card and the erase that waits for a saved journal, the journal space,
// and downloads that break off (a dropped link, Parvel killed).

#include "journal_test_support.h"
#include "job_test_support.h"
#include "sim_process.h"

#include "device/device_job_data.h"
#include "tervocomm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace parvel {
namespace {

using test::JobHarness;
using test::SimProcess;
using test::TempFolder;
using test::treeOf;

namespace fs = std::filesystem;

class JournalSimTest : public ::testing::Test {
protected:
    void SetUp() override { startPrinter({"--seed-days", "3"}); }
    void TearDown() override { EXPECT_EQ(sim.stop(), 0); }

    void startPrinter(const std::vector<std::string>& args) {
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
        sim.start(args);
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }

    // One command on a link of its own; its answer, or "ERROR n".
    std::string send(const std::string& command, const std::string& arguments = {}) {
        TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
        if (link == nullptr)
            return "ERROR open";
        std::string answer(kResponseBufferSize, '\0');
        const int sent = tervo_send_command(link, command.c_str(), arguments.c_str());
        const int read = sent == 0 ? tervo_read_response(link, answer.data(),
                                                         static_cast<unsigned>(answer.size()))
                                   : 0;
        tervo_close(link);
        if (sent != 0 || read < 0)
            return "ERROR " + std::to_string(sent != 0 ? sent : read);
        answer.resize(std::strlen(answer.c_str()));
        return answer;
    }
    void sellOne(const std::string& price) {
        for (const auto& [command, arguments] :
             std::vector<std::pair<std::string, std::string>>{
                 {"bFR", ""}, {"pRI", "Tovar\t" + price + "\t1\t1\t\t\t\t"}, {"pRT", ""},
                 {"eFR", ""}})
            ASSERT_EQ(send(command, arguments).rfind("ERROR", 0), std::string::npos) << command;
    }

    void run(int job) {
        harness->prepare(job);
        harness->run();
    }
    // The printer refused the job's command with `code`, and said why: a dead
    // link gives a code too, but not the printer's extended one.
    void expectRefusal(int code, const std::string& extended) {
        EXPECT_EQ(jobState().resultCode, code);
        EXPECT_NE(std::string(jobState().errorText).find(utf8ToCp1250("Rozšírený kód chyby : ") + extended),
                  std::string::npos)
            << jobState().errorText;
    }
    // After a download that broke off, the settled versions are as they were,
    // nothing half-written is left, and the next download completes.
    void expectIntactThenComplete(const std::map<std::string, std::string>& before) {
        EXPECT_EQ(treeOf(root()), before);
        download();
        EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    }
    void download(const std::string& journal = "1") { test::runDownload(journal, root().string()); }
    fs::path root() const { return folder.path() / "zurnaly"; }

    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
    TempFolder folder;
};

TEST_F(JournalSimTest, TechnicianSavesVersionsTheCardAndErases) {
    // Not saved yet: the printer keeps its journal.
    run(kTextEraseJob);
    expectRefusal(3, "0x00000D01");

    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    auto tree = treeOf(root());
    // Three closed business days, a block each, with the closing's number.
    std::vector<std::string> folders;
    std::string whole;
    for (const auto& [name, content] : tree) {
        if (content == "<dir>") {
            folders.push_back(name);
            EXPECT_EQ(name.size(), 11u) << name;
        } else {
            EXPECT_EQ(fs::path(name).filename(), "T_0001.txt");
            whole += content;
        }
    }
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].substr(0, 4), "0001");
    EXPECT_NE(whole.find("\n"), std::string::npos);

    // The journal space agrees with what was downloaded.
    run(kJournalSpaceJob);
    ASSERT_TRUE(jobSucceeded());
    const auto& space = jobDataAs<JournalSpaceData>(jobState());
    EXPECT_EQ(std::stoll(space.textSize) - std::stoll(space.textFreeSpace),
              static_cast<long long>(whole.size()));

    // Unchanged: nothing new.
    download();
    ASSERT_TRUE(jobSucceeded());
    EXPECT_EQ(treeOf(root()), tree);

    // A receipt opens today's block; a second one grows it in place.
    sellOne("1.00");
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    auto grown = treeOf(root());
    std::string today;
    for (const auto& [name, content] : grown)
        if (!tree.count(name) && content != "<dir>")
            today = name;
    ASSERT_FALSE(today.empty());
    const std::string firstReceipt = grown[today];
    sellOne("2.00");
    download();
    ASSERT_TRUE(jobSucceeded());
    grown = treeOf(root());
    EXPECT_EQ(grown[today].rfind(firstReceipt, 0), 0u);
    EXPECT_GT(grown[today].size(), firstReceipt.size());
    EXPECT_FALSE(fs::exists(root() / fs::path(today).parent_path() / "T_0002.txt"));

    // A stored line altered behind the technician's back: a new version of
    // its day beside the old one, which stays as it was.
    ASSERT_EQ(send("SIMJLINE", "1\t2\tZMENENY RIADOK"), "");
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    const auto changed = treeOf(root());
    const std::string old = folders[0] + "/T_0001.txt";
    EXPECT_EQ(changed.at(old), grown.at(old));
    EXPECT_NE(changed.at(folders[0] + "/T_0002.txt").find("ZMENENY RIADOK\n"), std::string::npos);

    // Saved with a good check: the text journal may go now; the space follows.
    run(kTextEraseJob);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    run(kJournalSpaceJob);
    ASSERT_TRUE(jobSucceeded());
    EXPECT_STREQ(space.textFreeSpace, space.textSize);

    // The binary journal goes to the card, and then may be erased.
    run(kBinaryEraseJob);
    expectRefusal(3, "0x00000D01");
    run(kBinaryToCardJob);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_TRUE(fs::exists(fs::path(sim.stateDir()) / "card" / "BJ_0001.txt"));
    run(kBinaryEraseJob);
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
}

TEST_F(JournalSimTest, CardThatIsOpenOrFullIsReported) {
    ASSERT_EQ(send("SIMCOVER", "1"), "");
    run(kTextToCardJob);
    expectRefusal(3, "0x00000D03"); // the cover is open
    ASSERT_EQ(send("SIMCOVER", "0"), "");
    ASSERT_EQ(send("SIMCARD", "10"), "");
    run(kTextToCardJob);
    expectRefusal(9, "0x00000D04"); // the card is full
    run(kTextEraseJob);
    expectRefusal(3, "0x00000D01"); // nothing was saved
}

// "Vytlačiť" of a document longer than the printer prints as one copy: the
// printer's refusal comes with the reason.
TEST_F(JournalSimTest, CopyLongerThanThePrinterTakesIsExplained) {
    jobDataAs<DocumentLinesJobData>(harness->prepare(kDocumentPrintJob)) = {1, 1500};
    harness->run();
    EXPECT_EQ(jobState().resultCode, 2);
    EXPECT_NE(std::string(jobState().errorText)
                  .find(utf8ToCp1250("Doklad má 1500 riadkov; Tervo vytlačí kópiu najviac 1000 "
                                     "riadkov naraz.")),
              std::string::npos)
        << jobState().errorText;

    // A copy within the limit is not given the reason.
    jobDataAs<DocumentLinesJobData>(harness->prepare(kDocumentPrintJob)) = {1, 3};
    harness->run();
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
}

TEST_F(JournalSimTest, DroppedLinkLeavesSettledVersionsAndTheNextDownloadCompletes) {
    download();
    ASSERT_TRUE(jobSucceeded());
    ASSERT_EQ(send("SIMJLINE", "1\t1\tZMENA"), "");
    const auto before = treeOf(root());

    startPrinter({"--drop-after", "40"});
    download();
    EXPECT_NE(jobState().resultCode, 0);

    startPrinter({});
    expectIntactThenComplete(before);
    EXPECT_TRUE(treeOf(root()).count(before.begin()->first + "/T_0002.txt"));
}

// A link dropped while the blocks are copied and their versions settle: at
// the j-th block's descriptor, and at the final check. The blocks copied
// before the drop are whole new versions; the settled ones stay as they were.
TEST_F(JournalSimTest, DroppedLinkWhileBlocksAreCopiedLeavesOnlyWholeVersions) {
    download();
    ASSERT_TRUE(jobSucceeded());
    const int lines = static_cast<int>(test::downloaded().lines);
    const int blocks = static_cast<int>(test::downloaded().blocks);
    ASSERT_GE(blocks, 2);
    for (int j = 1; j <= blocks + 1; ++j) {
        SCOPED_TRACE(j <= blocks ? "drop at block " + std::to_string(j) : "drop at the check");
        // The first and the last block changed.
        ASSERT_EQ(send("SIMJLINE", "1\t1\tZMENA " + std::to_string(j)), "");
        ASSERT_EQ(send("SIMJLINE", "1\t" + std::to_string(lines) + "\tKONIEC " +
                                       std::to_string(j)),
                  "");
        const auto before = treeOf(root());
        // HELLO, "gJSI" and the lines come first, then one frame per block.
        startPrinter({"--drop-after", std::to_string(2 + lines + j - 1)});
        const int described = sim.executedCount("gBDJI");
        const int checked = sim.executedCount("cJSC");
        download();
        EXPECT_NE(jobState().resultCode, 0);
        EXPECT_EQ(sim.executedCount("gBDJI") - described, std::min(j - 1, blocks))
            << "the drop came in another phase";
        EXPECT_EQ(sim.executedCount("cJSC"), checked);
        const auto broken = treeOf(root());

        startPrinter({});
        download();
        ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
        const auto complete = treeOf(root());
        for (const auto& [name, content] : before)
            EXPECT_EQ(broken.at(name), content) << name << " changed by the broken download";
        for (const auto& [name, content] : broken)
            EXPECT_EQ(complete.at(name), content) << name << " is not a whole version";
        const int copied = j - 1;
        EXPECT_EQ(broken.size() - before.size(),
                  static_cast<std::size_t>((copied >= 1 ? 1 : 0) + (copied >= blocks ? 1 : 0)))
            << "a new version for each changed block copied before the drop";
    }
}

struct KillPoint {
    const char* name;
    const char* command; // Parvel is killed once the printer has run
    int count;           // this many of these commands in the download
};

void PrintTo(const KillPoint& point, std::ostream* out) {
    *out << point.name;
}

class JournalKillTest : public JournalSimTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(JournalKillTest, ParvelKilledMidDownloadLeavesSettledVersions) {
    download();
    ASSERT_TRUE(jobSucceeded());
    ASSERT_EQ(send("SIMJLINE", "1\t1\tZMENA"), "");
    const auto before = treeOf(root());

    startPrinter({"--delay-ms", "5"});
    const int alreadyRun = sim.executedCount(GetParam().command);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test::runDownload("1", root().string());
        ::_exit(0);
    }
    for (int wait = 0;
         wait < 2000 && sim.executedCount(GetParam().command) < alreadyRun + GetParam().count;
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the download ended before it was killed";
    const auto broken = treeOf(root());

    startPrinter({});
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    const auto complete = treeOf(root());
    for (const auto& [name, content] : before)
        EXPECT_EQ(broken.at(name), content) << name << " changed by the killed download";
    for (const auto& [name, content] : broken)
        EXPECT_EQ(complete.at(name), content) << name << " is not a whole version";
}

INSTANTIATE_TEST_SUITE_P(Phases, JournalKillTest,
                         ::testing::Values(KillPoint{"WhileLinesAreFetched", "gJL", 20},
                                           KillPoint{"WhileTheFirstBlockSettles", "gBDJI", 1},
                                           KillPoint{"WhileTheSecondBlockSettles", "gBDJI", 2}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace parvel
