// "parvel-cli journal verify" as a shell runs it, against tervo-sim in a
// process of its own: the open business day that the printer reports, the
// same with a saved copy of the fiscal memory, blocks that a saved copy is
// too old for, an incomplete save passed over, and Ctrl-C or SIGTERM while
// the files are hashed.

#include "fm_test_support.h"
#include "run_process.h"
#include "sim_process.h"

#include "fiscalmem/fm_save_folder.h"

#include <tervocomm.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using parvel::test::ProcessResult;
using parvel::test::SimProcess;
using parvel::test::TempFolder;

ProcessResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), PARVEL_CLI_PATH);
    return parvel::test::runProcess(args);
}

json documentOf(const ProcessResult& result) {
    return json::parse(result.out, nullptr, false);
}

// One command to the printer on a link of its own; "ERROR" when it failed.
std::string send(const SimProcess& sim, const std::string& command, const std::string& arguments) {
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (link == nullptr)
        return "ERROR";
    std::string answer(TERVO_MAX_RESPONSE + 1, '\0');
    const int sent = tervo_send_command(link, command.c_str(), arguments.c_str());
    const int read =
        sent == 0 ? tervo_read_response(link, answer.data(), static_cast<unsigned>(answer.size()))
                  : -1;
    tervo_close(link);
    return read < 0 ? "ERROR" : answer.substr(0, static_cast<std::size_t>(read));
}

// A receipt: the first one of a day opens the business day.
void sellOne(const SimProcess& sim) {
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"bFR", ""}, {"pRI", "Tovar\t1.00\t1\t1\t\t\t\t"}, {"pRT", ""}, {"eFR", ""}})
        ASSERT_NE(send(sim, command, arguments), "ERROR") << command;
}

class VerifyAgainstSim : public ::testing::Test {
protected:
    void SetUp() override { sim.start({"--seed-days", "2"}); }
    void TearDown() override { EXPECT_EQ(sim.stop(), 0); }

    void download() {
        for (const char* kind : {"text", "binary"}) {
            const ProcessResult result =
                cli({"--ethernet", sim.tcpAddress(), "journal", "download", kind, archive()});
            ASSERT_EQ(result.exitCode, 0) << result.err;
        }
    }
    ProcessResult online() {
        return cli({"--ethernet", sim.tcpAddress(), "--json", "journal", "verify", archive()});
    }
    ProcessResult offline(const std::string& fm) {
        return cli({"--json", "journal", "verify", archive(), "--fm", fm});
    }
    std::string archive() const { return folder.file("archiv"); }

    SimProcess sim;
    TempFolder folder;
};

// The day the printer has open is the one block without a digest that passes;
// a saved copy of the fiscal memory says the same until the day is closed, and
// an incomplete save beside it is never taken.
TEST_F(VerifyAgainstSim, TheOneOpenDayOnlineAndWithASavedCopy) {
    sellOne(sim); // day 3 opens
    download();
    ProcessResult result = online();
    json document = documentOf(result);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(document["data"]["dayOpen"], true);
    EXPECT_EQ(document["data"]["counts"]["openDay"], 2); // text and binary of day 3
    EXPECT_EQ(document["data"]["counts"]["compared"], 4);
    EXPECT_EQ(document["data"]["allAgree"], true);

    const ProcessResult saved =
        cli({"--ethernet", sim.tcpAddress(), "--json", "fm", "save", folder.file("fm")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const fs::path save = documentOf(saved)["data"]["folder"].get<std::string>();
    // A later save that broke off: marked, and its table cut short.
    const fs::path broken = folder.path() / "fm" / "FmDownload_29991231_235959";
    fs::create_directories(broken);
    std::ofstream(broken / "FP_FMTI_DIGEST.txt") << "NUM;FM_DGST_DATE";
    std::ofstream(broken / parvel::kFmIncompleteMarker) << "x";
    result = offline(folder.file("fm"));
    document = documentOf(result);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(document["data"]["digestSource"], (save / "FP_FMTI_DIGEST.txt").string());
    EXPECT_EQ(document["data"]["counts"]["openDay"], 2);
    // The broken save alone is refused with its reason.
    result = offline(broken.string());
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(documentOf(result)["code"], 3065);

    // Day 3 closed and day 4 opened since the copy was saved: both blocks are
    // past its last closing. The printer itself knows them.
    ASSERT_EQ(cli({"--ethernet", sim.tcpAddress(), "report", "z", "--yes"}).exitCode, 0);
    sellOne(sim);
    download();
    result = offline(save.string());
    document = documentOf(result);
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(document["code"], 3064);
    EXPECT_EQ(document["data"]["counts"]["notInCopy"], 4);
    const ProcessResult forPeople = cli({"journal", "verify", archive(), "--fm", save.string()});
    EXPECT_NE(forPeople.out.find("nie je v tejto kópii fiškálnej pamäte"), std::string::npos);
    EXPECT_NE(forPeople.out.find("uložte fiškálnu pamäť znova"), std::string::npos)
        << forPeople.out;
    result = online();
    document = documentOf(result);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(document["data"]["counts"]["compared"], 6);
    EXPECT_EQ(document["data"]["counts"]["openDay"], 2);
}

// A saved copy and an archive of eight large files: the signal comes once the
// progress bar shows the hashing, and the command ends with 3009.
class VerifySignal : public ::testing::TestWithParam<int> {};

TEST_P(VerifySignal, StopsTheHashingWith3009) {
    TempFolder folder;
    const fs::path save = folder.path() / "fm" / "FmDownload_20240302_080000";
    fs::create_directories(save);
    std::ofstream(save / "FP_FMTI_DIGEST.txt")
        << "NUM;FM_DGST_DATE;FM_DGST_TIME;FM_DGST_SALEDATE;FM_DGST_ZRPT;FM_DGST_TECODE;"
           "FM_DGST_BECODE\r\n";
    for (int day = 1; day <= 8; ++day) {
        const fs::path block = folder.path() / "archiv" /
                               ("000" + std::to_string(day) + "2403.0" + std::to_string(day));
        fs::create_directories(block);
        std::ofstream(block / "T_0001.txt");
        fs::resize_file(block / "T_0001.txt", std::uintmax_t{1} << 30); // sparse
    }
    // stdout into a pipe, stderr onto a terminal, where the bar is drawn.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const std::string archive = folder.file("archiv");
    const std::string fm = folder.file("fm");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int terminal = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(terminal, STDERR_FILENO);
        ::close(out[0]);
        ::execl(PARVEL_CLI_PATH, "parvel-cli", "--json", "journal", "verify", archive.c_str(),
                "--fm", fm.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string shown;
    char buffer[512];
    // The bar counts the files once the hashing has begun.
    while (shown.find("/8") == std::string::npos) {
        pollfd wait{master, POLLIN, 0};
        if (::poll(&wait, 1, 30000) <= 0)
            break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(shown.find("/8"), std::string::npos) << "no bar with the files: " << shown;
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::string text;
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const json document = json::parse(text, nullptr, false);
    ASSERT_TRUE(document.is_object()) << text;
    EXPECT_EQ(document["code"], 3009);
}

INSTANTIATE_TEST_SUITE_P(Signals, VerifySignal, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

} // namespace
