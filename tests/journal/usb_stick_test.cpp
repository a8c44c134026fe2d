// Saving onto the file systems of USB sticks (exFAT, FAT, NTFS through FUSE,
// mounted by usb_sticks.sh as a CTest fixture): the journal download with its
// versions, the printer's check and the erase it allows, the fiscal-memory
// save and the log save. The printer is tervo-sim as a process; its state
// stays on the ordinary disk. A file system that could not be mounted here is
// skipped with the reason.

#include "job_test_support.h"
#include "journal_test_support.h"
#include "sim_process.h"

#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_record_buffer.h"
#include "tervocomm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace parvel {
namespace {

using test::JobHarness;
using test::readFile;
using test::SimProcess;
using test::TempFolder;
using test::treeOf;

namespace fs = std::filesystem;

// The mounted stick, or the reason there is none.
struct Stick {
    fs::path folder;
    std::string why;
};

Stick stick(const std::string& name) {
    const char* sticks = std::getenv("PARVEL_USB_STICKS");
    if (sticks == nullptr || *sticks == '\0')
        return {{}, "PARVEL_USB_STICKS is not set (run through ctest, which mounts the sticks)"};
    const fs::path root(sticks);
    if (fs::exists(root / (name + ".why")))
        return {{}, readFile(root / (name + ".why"))};
    if (!fs::is_directory(root / name))
        return {{}, (root / name).string() + " is not mounted"};
    return {root / name, {}};
}

// Hidden temporary files left in `root`, at any depth.
std::vector<std::string> leftovers(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& [name, content] : treeOf(root))
        if (fs::path(name).filename().string().rfind(".parvel-", 0) == 0)
            names.push_back(name);
    return names;
}

class UsbStickTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const Stick found = stick(GetParam());
        if (found.folder.empty())
            GTEST_SKIP() << GetParam() << ": " << found.why;
        onStick = std::make_unique<TempFolder>(found.folder);
        ASSERT_FALSE(onStick->path().empty()) << "cannot make a folder on " << found.folder;
        sim.start({"--seed-days", "3"});
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }
    void TearDown() override {
        fmRelease();
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }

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
        for (const auto& [command, arguments] : std::vector<std::pair<std::string, std::string>>{
                 {"bFR", ""},
                 {"pRI", "Tovar\t" + price + "\t1\t1\t\t\t\t"},
                 {"pRT", ""},
                 {"eFR", ""}})
            ASSERT_EQ(send(command, arguments).rfind("ERROR", 0), std::string::npos) << command;
    }
    void run(int job) {
        harness->prepare(job);
        harness->run();
    }
    fs::path journals() const { return onStick->path() / "zurnaly"; }
    void download() { test::runDownload("1", journals().string()); }

    std::unique_ptr<TempFolder> onStick;
    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
};

TEST_P(UsbStickTest, JournalIsSavedInVersionsCheckedAndThenErased) {
    // Into a folder typed in the chooser: the download makes it.
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(sim.executedCount("cJSC"), 1);
    const auto first = treeOf(journals());
    std::vector<std::string> blocks;
    for (const auto& [name, content] : first)
        if (content == "<dir>")
            blocks.push_back(name);
    ASSERT_EQ(blocks.size(), 3u);
    for (const std::string& block : blocks)
        EXPECT_NE(first.at(block + "/T_0001.txt").find('\n'), std::string::npos) << block;

    // A changed line: a new version beside the old one, which stays.
    ASSERT_EQ(send("SIMJLINE", "1\t2\tZMENENY RIADOK"), "");
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    auto tree = treeOf(journals());
    EXPECT_EQ(tree.at(blocks[0] + "/T_0001.txt"), first.at(blocks[0] + "/T_0001.txt"));
    EXPECT_NE(tree.at(blocks[0] + "/T_0002.txt").find("ZMENENY RIADOK\n"), std::string::npos);

    // Today's block grows: the longer download takes the same number.
    sellOne("1.00");
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    tree = treeOf(journals());
    std::string today;
    for (const auto& [name, content] : tree)
        if (content != "<dir>" && !first.count(name) && name.rfind(blocks[0], 0) != 0)
            today = name;
    ASSERT_FALSE(today.empty());
    const std::string oneReceipt = tree.at(today);
    sellOne("2.00");
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    tree = treeOf(journals());
    EXPECT_EQ(tree.at(today).rfind(oneReceipt, 0), 0u);
    EXPECT_GT(tree.at(today).size(), oneReceipt.size());
    EXPECT_FALSE(tree.count(fs::path(today).replace_filename("T_0002.txt").string()));

    // The empty version that a break between reserving a name and renaming
    // onto it would leave: the next download fills it.
    const fs::path reserved = journals() / blocks[1] / "T_0002.txt";
    test::writeFile(reserved, "");
    download();
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(readFile(reserved), first.at(blocks[1] + "/T_0001.txt"));
    EXPECT_TRUE(leftovers(journals()).empty());

    // Every download was checked by the printer: "Vymazať" goes through.
    EXPECT_EQ(sim.executedCount("cJSC"), 5);
    run(kTextEraseJob);
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
}

TEST_P(UsbStickTest, FiscalMemoryAndLogAreSaved) {
    test::runReadJob(0);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    test::runSaveJob(onStick->path().string());
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    const auto saved = test::namesIn(onStick->path());
    ASSERT_EQ(saved.size(), 1u);
    const fs::path stamped = onStick->path() / *saved.begin();
    EXPECT_EQ(test::namesIn(stamped).size(), static_cast<std::size_t>(fmTableCount()));
    EXPECT_EQ(readFile(stamped / "FP_FMTI_Z_REPORT.txt").rfind("NUM;", 0), 0u);

    // The log twice: the second save replaces the first.
    const std::string log = (onStick->path() / "tervo.log").string();
    test::runLogJob(log);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(readFile(log).rfind("1.\t", 0), 0u);
    test::writeFile(log, "older log\r\n");
    test::runLogJob(log);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(readFile(log).rfind("1.\t", 0), 0u);
    const std::string parameters = readFile(log + "+");
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), '\n'), 49);
    EXPECT_TRUE(leftovers(onStick->path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Sticks, UsbStickTest, ::testing::Values("exfat", "fat", "ntfs"),
                         [](const auto& stickName) { return std::string(stickName.param); });

} // namespace
} // namespace parvel
