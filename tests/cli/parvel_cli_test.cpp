// parvel-cli as a shell sees it: the real program with the real library
// against virtual printers in processes of their own.

#include "cp1250.h"
#include "run_process.h"
#include "sim_process.h"

#include <tervocomm.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using parvel::test::ProcessResult;
using parvel::test::runProcess;
using parvel::test::SimProcess;
using testing::HasSubstr;

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/parvel-cli-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

ProcessResult cli(std::vector<std::string> args, const std::string& workDir = {}) {
    args.insert(args.begin(), PARVEL_CLI_PATH);
    return runProcess(args, workDir);
}

// The one JSON document of a --json run.
json documentOf(const ProcessResult& result) {
    return json::parse(result.out, nullptr, false);
}

// One command to the printer on a link of its own; its answer, or "ERROR n".
std::string send(const SimProcess& sim, const std::string& command, const std::string& arguments = {}) {
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (link == nullptr)
        return "ERROR open";
    std::string answer(TERVO_MAX_RESPONSE + 1, '\0');
    const int sent = tervo_send_command(link, command.c_str(), arguments.c_str());
    const int read = sent == 0 ? tervo_read_response(link, answer.data(), static_cast<unsigned>(answer.size()))
                               : 0;
    tervo_close(link);
    if (sent != 0 || read < 0)
        return "ERROR " + std::to_string(sent != 0 ? sent : read);
    answer.resize(static_cast<std::size_t>(read));
    return answer;
}

// A receipt: the first one of a day opens the business day.
void sellOne(const SimProcess& sim) {
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"bFR", ""}, {"pRI", "Tovar\t1.00\t1\t1\t\t\t\t"}, {"pRT", ""}, {"eFR", ""}})
        ASSERT_EQ(send(sim, command, arguments).rfind("ERROR", 0), std::string::npos) << command;
}

// A 24-bit BMP of 8 x 2 pixels, black on the left half.
void writeBmp(const std::string& path) {
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const int width = 8, height = 2, row = width * 3;
    bytes += "BM";
    put(14 + 40 + row * height, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(row * height, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x < 4 ? 0 : 0xFFFFFF, 3);
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

class ParvelCli : public testing::Test {
protected:
    void SetUp() override { sim.start({"--seed-days", "5"}); }
    void TearDown() override { EXPECT_EQ(sim.stop(), 0); }

    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--ethernet", sim.tcpAddress(), "--json"});
        return cli(args, folder.path().string());
    }

    SimProcess sim;
    TempFolder folder;
};

// Every command once, in an order that a technician could take, with its
// document read back: its code, its exit status and the data it names.
TEST_F(ParvelCli, EveryCommandReachesThePrinterAndReportsInJson) {
    writeBmp(folder / "logo.bmp");
    struct Case {
        std::vector<std::string> args;
        const char* dataKey; // must be in "data" (nullptr: none)
        bool sellFirst = false;
    };
    const std::vector<Case> cases = {
        {{"info"}, "identification"},
        {{"clock"}, "clock"},
        {{"clock", "set", "now"}, "clock"},
        {{"report", "x"}, nullptr},
        {{"report", "range", "1", "2"}, "kind"},
        {{"report", "range", "--summary", "2000-01-01", "2099-12-31"}, "kind"},
        {{"fm", "save", ".", "--table", "6"}, "folder"},
        {{"log", "save", "printer.log"}, "parameterFile"},
        {{"journal", "download", "text", "archive"}, "blocks"},
        {{"journal", "download", "binary", "archive"}, "blocks"},
        {{"journal", "verify", "archive"}, "findings"},
        {{"journal", "card", "text"}, nullptr},
        {{"journal", "erase", "binary", "--yes"}, nullptr},
        {{"config", "show"}, "lines"},
        {{"config", "export", "printer.tvc"}, "file"},
        {{"logo", "write", "1", "logo.bmp"}, "height"},
        {{"logo", "program"}, nullptr},
        {{"logo", "print", "1"}, "slot"},
        {{"events"}, "events"},
        {{"events", "reset", "1", "0"}, "event"},
        {{"test", "beep"}, nullptr},
        {{"log", "erase", "--yes"}, nullptr},
        {{"report", "z", "--yes"}, nullptr, true},
        {{"clock", "set", "2031-02-03T04:05"}, "clock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        if (c.sellFirst)
            sellOne(sim);
        const ProcessResult result = run(c.args);
        const json document = documentOf(result);
        ASSERT_TRUE(document.is_object()) << result.out << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(document["code"], 0);
        EXPECT_EQ(document["exit"], 0);
        EXPECT_EQ(document["printer"], sim.tcpAddress());
        if (c.dataKey != nullptr) {
            EXPECT_TRUE(document["data"].contains(c.dataKey)) << document.dump();
        }
    }
    EXPECT_TRUE(fs::is_regular_file(folder / "printer.log"));
    EXPECT_TRUE(fs::is_regular_file(folder / "printer.log+"));
    EXPECT_THAT(sim.readFile("logo1.pbm"), HasSubstr("P"));
    const json clock = documentOf(run({"clock"}));
    EXPECT_EQ(clock["data"]["clock"].get<std::string>().substr(0, 16), "03.02.2031 04:05");
    // The file the export wrote goes back through the import's checks.
    const json import = documentOf(run({"config", "import", "printer.tvc"}));
    EXPECT_EQ(import["exit"], 2);
    EXPECT_EQ(import["code"], 3067);
}

// For people: the window's texts in UTF-8 on stdout, the failure on stderr.
TEST_F(ParvelCli, PeopleGetTheWindowsTextsInUtf8) {
    const ProcessResult download =
        cli({"--ethernet", sim.tcpAddress(), "journal", "download", "text", folder / "a"});
    EXPECT_EQ(download.exitCode, 0);
    EXPECT_THAT(download.out, HasSubstr("Žurnál bol stiahnutý a Tervo potvrdilo jeho kontrolný súčet."));
    const ProcessResult refused = cli({"--ethernet", sim.tcpAddress(), "report", "z", "--yes"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("report z: 3 "));
    EXPECT_THAT(refused.err, HasSubstr("Obchodný deň nie je otvorený"));
}

struct ExitCase {
    const char* name;
    std::vector<std::string> args; // "SIM" stands for the printer's address
    int exitCode;
    int code; // 0: any code but 0
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class ParvelCliExit : public testing::TestWithParam<ExitCase> {};

// Each group of failures has its exit status, and the code is in the output.
TEST_P(ParvelCliExit, FailureHasItsStatusAndCode) {
    SimProcess sim;
    sim.start({"--fail", "gDT=3"});
    TempFolder folder;
    std::vector<std::string> args = {"--json"};
    for (const std::string& a : GetParam().args)
        args.push_back(a == "SIM" ? sim.tcpAddress() : a == "DIR" ? folder.path().string() : a);
    const ProcessResult result = cli(args, folder.path().string());
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    const json document = documentOf(result);
    if (GetParam().exitCode == 2 && !document.is_object()) {
        // A command line that does not parse has no document, only its reason.
        EXPECT_THAT(result.err, HasSubstr("parvel-cli: "));
    } else {
        ASSERT_TRUE(document.is_object()) << result.out << result.err;
        EXPECT_EQ(document["exit"], GetParam().exitCode);
        if (GetParam().code != 0)
            EXPECT_EQ(document["code"], GetParam().code);
        else
            EXPECT_NE(document["code"], 0);
        EXPECT_FALSE(document["text"].get<std::string>().empty());
    }
    EXPECT_EQ(sim.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ParvelCliExit,
    testing::Values(
        ExitCase{"RefusedByPrinter", {"--ethernet", "SIM", "clock"}, 1, 3},
        ExitCase{"DeadPrinter", {"--ethernet", "127.0.0.1:1", "info"}, 3, 0},
        ExitCase{"NoSettings", {"info"}, 3, 3010},
        ExitCase{"UnknownCommand", {"--ethernet", "SIM", "fly"}, 2, 0},
        ExitCase{"ZReportWithoutYes", {"--ethernet", "SIM", "report", "z"}, 2, 3205},
        ExitCase{"EraseWithoutYes", {"--ethernet", "SIM", "journal", "erase", "text"}, 2, 3067},
        ExitCase{"RangeReversed", {"--ethernet", "SIM", "report", "range", "9", "2"}, 2, 3206},
        ExitCase{"DaysReversed", {"--ethernet", "SIM", "report", "range", "2024-03-02", "2024-03-01"}, 2, 3207},
        ExitCase{"BadClock", {"--ethernet", "SIM", "clock", "set", "2024-02-30T10:00"}, 2, 3203},
        ExitCase{"FolderCannotBeMade", {"--ethernet", "SIM", "fm", "save", "/proc/self"}, 4, 3038},
        ExitCase{"ImportOfMissingFile", {"--ethernet", "SIM", "config", "import", "DIR/none.tvc", "--yes"}, 4, 3023},
        ExitCase{"VerifyEmptyFolder", {"journal", "verify", "DIR", "--fm", "DIR"}, 4, 3066}),
    [](const testing::TestParamInfo<ExitCase>& row) { return std::string(row.param.name); });

// Ctrl-C during a download is the progress dialog's "Prerušiť": 3009, the
// link given up, and no file that looks like a journal left behind.
TEST(ParvelCliInterrupt, CtrlCDuringDownloadLeavesNoPartialFile) {
    SimProcess sim;
    sim.start({"--seed-days", "5", "--delay-ms", "4"});
    TempFolder folder;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string address = sim.tcpAddress();
        const std::string archive = folder / "archive";
        ::execl(PARVEL_CLI_PATH, "parvel-cli", "--ethernet", address.c_str(), "--json", "journal",
                "download", "text", archive.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Well into the lines (about 400, 4 ms each).
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const auto took = std::chrono::steady_clock::now() - start;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const json document = json::parse(text, nullptr, false);
    ASSERT_TRUE(document.is_object()) << text;
    EXPECT_EQ(document["code"], 3009);
    EXPECT_LT(took, std::chrono::seconds(5));
    // Nothing settled: no version file, no working file under any name.
    EXPECT_EQ(filesUnder(folder.path() / "archive"), std::set<std::string>{});
    // The journal was not confirmed, and the printer serves the next client at once.
    EXPECT_EQ(sim.executedCount("cJSC"), 0);
    const ProcessResult next = cli({"--ethernet", sim.tcpAddress(), "clock"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(sim.stop(), 0);
}

// The archive against the fiscal memory: a fresh download agrees, a changed
// byte is found and named, a journal changed in the printer shows as
// tampering, and the offline check from an "fm save" folder says the same.
TEST(ParvelCliVerify, ArchiveIsCheckedAgainstTableSix) {
    SimProcess sim;
    sim.start({"--seed-days", "4"});
    TempFolder folder;
    const std::string archive = folder / "archive";
    auto online = [&] { return cli({"--ethernet", sim.tcpAddress(), "--json", "journal", "verify", archive}); };
    auto verdicts = [](const json& document) {
        std::map<std::string, std::string> found;
        for (const json& f : document["data"]["findings"])
            found[f["block"].get<std::string>() + "/" + f["journal"].get<std::string>() + "/" +
                  std::to_string(f["version"].get<int>())] = f["verdict"];
        return found;
    };
    for (const char* kind : {"text", "binary"})
        ASSERT_EQ(cli({"--ethernet", sim.tcpAddress(), "journal", "download", kind, archive}).exitCode, 0);

    ProcessResult result = online();
    json document = documentOf(result);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(document["data"]["counts"]["agrees"], 8);
    EXPECT_EQ(document["data"]["counts"]["blocks"], 4);

    // One byte of a closed block changed in the archive.
    const std::vector<std::string> blocks = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(archive))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }();
    ASSERT_EQ(blocks.size(), 4u);
    const fs::path changed = fs::path(archive) / blocks[1] / "T_0001.txt";
    std::string bytes;
    {
        std::ifstream in(changed, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string original = bytes;
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << bytes;
    result = online();
    document = documentOf(result);
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(document["code"], 3064);
    EXPECT_EQ(verdicts(document)[blocks[1] + "/text/1"], "differs");
    EXPECT_EQ(document["data"]["counts"]["differs"], 1);
    const ProcessResult forPeople = cli({"--ethernet", sim.tcpAddress(), "journal", "verify", archive});
    EXPECT_THAT(forPeople.out, HasSubstr(blocks[1] + "/T_0001.txt: nezhoduje sa s fiškálnou pamäťou"));
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << original;

    // The printer's journal changed after the first download: the new
    // version differs, the old one still agrees.
    ASSERT_EQ(send(sim, "SIMJLINE", "1\t5\tINY RIADOK"), "");
    ASSERT_EQ(cli({"--ethernet", sim.tcpAddress(), "journal", "download", "text", archive}).exitCode, 0);
    result = online();
    document = documentOf(result);
    EXPECT_EQ(result.exitCode, 5);
    std::map<std::string, std::string> found = verdicts(document);
    EXPECT_EQ(found[blocks[0] + "/text/1"], "agrees");
    EXPECT_EQ(found[blocks[0] + "/text/2"], "differs");
    ASSERT_EQ(document["data"]["tampering"].size(), 1u);
    EXPECT_EQ(document["data"]["tampering"][0]["block"], blocks[0]);
    EXPECT_EQ(document["data"]["tampering"][0]["agreeingVersion"], 1);
    EXPECT_EQ(document["data"]["tampering"][0]["changedVersion"], 2);

    // A day opened since: its block has no digest yet, and that is no failure.
    sellOne(sim);
    ASSERT_EQ(cli({"--ethernet", sim.tcpAddress(), "journal", "download", "binary", archive}).exitCode, 0);

    // Offline from an "fm save" folder: the same report.
    const ProcessResult saved = cli({"--ethernet", sim.tcpAddress(), "--json", "fm", "save", folder / "fm"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    result = online();
    const ProcessResult offline = cli({"--json", "journal", "verify", archive, "--fm", folder / "fm"});
    const json a = documentOf(result);
    const json b = documentOf(offline);
    EXPECT_EQ(offline.exitCode, result.exitCode);
    EXPECT_EQ(a["data"]["findings"], b["data"]["findings"]);
    EXPECT_EQ(a["data"]["tampering"], b["data"]["tampering"]);
    EXPECT_EQ(b["data"]["counts"]["openDay"], 1);
    EXPECT_EQ(sim.stop(), 0);
}

// A fleet of three, one of them dead: the live ones archived in folders of
// their own named by serial number, the table and the status name the dead one.
TEST(ParvelCliFleet, DeadPrinterDoesNotStopTheOthers) {
    SimProcess first, second;
    first.start();
    second.start();
    ASSERT_EQ(send(first, "SETSERIALNUM", "TV-1"), "");
    ASSERT_EQ(send(second, "SETSERIALNUM", "../TV 2"), "");
    TempFolder folder;
    std::ofstream(folder / "printers.txt") << "# the shop's printers\n"
                                           << "ethernet " << first.tcpAddress() << "\n\n"
                                           << "ethernet 127.0.0.1:1   # dead\n"
                                           << "ethernet " << second.tcpAddress() << "\n";
    const ProcessResult result =
        cli({"--printers", folder / "printers.txt", "--parallel", "2", "journal", "download", "text",
             folder / "archive"});
    EXPECT_EQ(result.exitCode, 9) << result.out << result.err;
    EXPECT_TRUE(fs::is_directory(folder.path() / "archive" / "TV-1"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "archive" / "TV_2")); // no way out of the folder
    EXPECT_EQ(filesUnder(folder.path() / "archive").count("TV-1"), 1u);
    EXPECT_FALSE(fs::exists(folder.path() / "TV 2"));
    EXPECT_THAT(result.out, testing::ContainsRegex("127\\.0\\.0\\.1:1 +CHYBA +-"));
    EXPECT_THAT(result.out, testing::ContainsRegex(first.tcpAddress() + " +OK +0"));
    EXPECT_THAT(result.out, testing::ContainsRegex(second.tcpAddress() + " +OK +0"));

    // With --json: one document per printer per line.
    const ProcessResult jsonRun =
        cli({"--printers", folder / "printers.txt", "--json", "info"});
    EXPECT_EQ(jsonRun.exitCode, 9);
    std::vector<nlohmann::json> documents;
    std::istringstream lines(jsonRun.out);
    for (std::string line; std::getline(lines, line);)
        documents.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(documents.size(), 3u);
    int failed = 0;
    for (const auto& d : documents)
        failed += d["exit"] != 0 ? 1 : 0;
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(second.stop(), 0);
}

} // namespace
