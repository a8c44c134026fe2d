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
    EXPECT_NE(jobState().resultCode, 0);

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
    EXPECT_NE(jobState().resultCode, 0);
    run(kBinaryToCardJob);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_TRUE(fs::exists(fs::path(sim.stateDir()) / "card" / "BJ_0001.txt"));
    run(kBinaryEraseJob);
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
}

TEST_F(JournalSimTest, CardThatIsOpenOrFullIsReported) {
    ASSERT_EQ(send("SIMCOVER", "1"), "");
    run(kTextToCardJob);
    EXPECT_NE(jobState().resultCode, 0);
    ASSERT_EQ(send("SIMCOVER", "0"), "");
    ASSERT_EQ(send("SIMCARD", "10"), "");
    run(kTextToCardJob);
    EXPECT_NE(jobState().resultCode, 0);
    run(kTextEraseJob);
    EXPECT_NE(jobState().resultCode, 0); // nothing was saved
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

TEST_F(JournalSimTest, ParvelKilledMidDownloadLeavesSettledVersions) {
    download();
    ASSERT_TRUE(jobSucceeded());
    ASSERT_EQ(send("SIMJLINE", "1\t1\tZMENA"), "");
    const auto before = treeOf(root());

    startPrinter({"--delay-ms", "5"});
    const int linesBefore = sim.executedCount("gJL");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test::runDownload("1", root().string());
        ::_exit(0);
    }
    for (int wait = 0; wait < 2000 && sim.executedCount("gJL") < linesBefore + 20; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the download ended before it was killed";

    startPrinter({});
    expectIntactThenComplete(before);
}

} // namespace
} // namespace parvel
