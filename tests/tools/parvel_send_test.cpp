// parvel-send as a shell sees it: the real program, the real library and a
// virtual printer in a process of its own, over TCP and over a pseudo-terminal.

#include "cp1250.h"
#include "run_process.h"
#include "sim_process.h"

#include <tervocomm.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using parvel::test::ProcessResult;
using parvel::test::runProcess;
using parvel::test::SimProcess;
using testing::HasSubstr;
using testing::Matcher;
using testing::StartsWith;

// The COM number the simulator is started with, and the one that --usb and --rs232 name.
constexpr int kComPort = 7;

// getline splits on '\n'. A trailing newline adds no empty last element, so "a\nb\n" gives two
// lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What the library says for `code`, as parvel-send must show it.
std::string libraryText(int code) {
    // Zeroed so that the buffer holds a terminated string even before the library writes to it.
    char text[1000] = {};
    tervo_error_text(code, text, sizeof text);
    // The library text is in code page 1250. It is converted so it can be compared with
    // parvel-send's UTF-8 output.
    return parvel::cp1250ToUtf8(text);
}

// Puts PARVEL_SEND_PATH in front, so callers pass only the arguments. An empty workDir keeps the
// test's own folder.
ProcessResult send(std::vector<std::string> args, const std::string& workDir = {},
                   parvel::test::Stdout stdoutTo = parvel::test::Stdout::Pipe) {
    args.insert(args.begin(), PARVEL_SEND_PATH);
    return runProcess(args, workDir, stdoutTo);
}

enum class Transport { Tcp, Usb, Rs232 };

// gtest uses this to print a Transport, and the name generator below reuses it for the test names.
std::string PrintToString(Transport t) {
    return t == Transport::Tcp ? "Tcp" : t == Transport::Usb ? "Usb" : "Rs232";
}

class ParvelSendOverEachLink : public testing::TestWithParam<Transport> {
protected:
    // Starts the simulator with kComPort, so the USB and RS-232 cases find their port.
    void startPrinter(const std::vector<std::string>& extraArgs = {}) {
        sim_.start(extraArgs, {kComPort});
    }

    // parvel-send runs in the printer's folder, where ports/COM7 leads to it.
    ProcessResult sendLines(const std::vector<std::string>& lines) {
        std::vector<std::string> args;
        // Each link needs its own options. RS-232 also takes a baud rate and a bus address.
        switch (GetParam()) {
        case Transport::Tcp:
            args = {"--ethernet", sim_.tcpAddress()};
            break;
        case Transport::Usb:
            args = {"--usb", std::to_string(kComPort)};
            break;
        case Transport::Rs232:
            args = {"--rs232", std::to_string(kComPort), "--baud", "115200", "--addr", "2"};
            break;
        }
        args.insert(args.end(), lines.begin(), lines.end());
        // Runs in the simulator's folder so that the COM port number resolves there.
        return send(args, sim_.workDir());
    }

    SimProcess sim_;
};

INSTANTIATE_TEST_SUITE_P(Links, ParvelSendOverEachLink,
                         testing::Values(Transport::Tcp, Transport::Usb, Transport::Rs232),
                         [](const testing::TestParamInfo<Transport>& tested) {
                             return PrintToString(tested.param);
                         });

TEST_P(ParvelSendOverEachLink, AnswersEveryLineWithSlovakTextBothWays) {
    startPrinter();
    const auto result = sendLines({"CONNECT<HT>REQ", "sP<HT>REQ<HT>23<HT>ľščťžýáíé", "gP\treq\t23",
                                   "gP<HT>REQ<HT>10", "disconnect<ht>REQ",
                                   // DISCONNECT leaves the link open for what follows.
                                   "gP<HT>REQ<HT>1", "gP<HT>REQ<HT>99"});
    // Only the last line fails (gP 99 answers 5), and that is enough for exit status 1.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // A printer failure adds two lines with the extended code and text after "Text:". A console
    // refusal shows only "Text:".
    EXPECT_THAT(
        linesOf(result.out),
        testing::ElementsAreArray(std::vector<Matcher<std::string>>{
            "Rsp: 0",                                // CONNECT
            "Rsp: 0",                                // sP: empty answer
            "Rsp: 0", "Data: 23", "      ľščťžýáíé", // back from the printer
            "Rsp: 0", "Data: 10", StartsWith("      Tervo FP-200 fiškálna"), // CP1250 from it
            "Rsp: 0",                                                        // DISCONNECT
            "Rsp: 0", "Data: 1", StartsWith("      "),                       // still linked
            "Rsp: 5", StartsWith("Text: "), StartsWith("Rozšírený kód chyby : 0x"),
            StartsWith("Rozšírený text chyby : ")}))
        << result.out;
    // The printer got the text in code page 1250, not in UTF-8.
    EXPECT_THAT(sim_.commandsLog(),
                testing::Contains("sP\t23\\t\\xBE\\x9A\\xE8\\x9D\\x9E\\xFD\\xE1\\xED\\xE9"));
}

TEST_P(ParvelSendOverEachLink, FailingLinesDoNotStopTheNext) {
    // The expected "Rsp: 11" shows that the simulator answers gDT with code 11 under this option.
    startPrinter({"--fail", "gDT=11"});
    const auto result = sendLines({"gDT<HT>REQ", "gP REQ 1", "pRM<HT>REQ<HT>1<HT>日本",
                                   "sP<HT>REQ<HT>1<HT>2", "gP<HT>REQ<HT>11"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(
        linesOf(result.out),
        testing::ElementsAreArray(std::vector<Matcher<std::string>>{
            "Rsp: 11", "Text: " + libraryText(11), "Rozšírený kód chyby : 0x0000000B",
            StartsWith("Rozšírený text chyby : "),
            // Blanks instead of TABs: the console's syntax error.
            "Rsp: 3062", "Text: Syntax error",
            // Code page 1250 has no such letters: refused, not sent as "??".
            "Rsp: 3062", "Text: Syntax error",
            // A read-only parameter: the printer's own code.
            testing::AllOf(StartsWith("Rsp: "), testing::Ne("Rsp: 0")), StartsWith("Text: "),
            StartsWith("Rozšírený kód chyby"), StartsWith("Rozšírený text chyby"), "Rsp: 0",
            "Data: 11", StartsWith("      ")}))
        << result.out;
    // Refused lines are reported on stderr by their position: the second and third lines.
    EXPECT_THAT(result.err, HasSubstr("line 2"));
    EXPECT_THAT(result.err, HasSubstr("line 3"));
    // Nothing of the refused lines reached the printer; each printer failure was
    // followed by the questions for its details.
    EXPECT_THAT(sim_.commandsLog(), testing::ElementsAre("gDT\t", "gP\t27", "gP\t17", "sP\t1\\t2",
                                                         "gP\t27", "gP\t17", "gP\t11"));
}

TEST_P(ParvelSendOverEachLink, EverySucceedingLineGivesStatusZero) {
    startPrinter();
    const auto result = sendLines({"gP<HT>REQ<HT>7", "***<HT>REQ", "pN<HT>REQ"});
    // When every line succeeds, the status is 0 and stderr stays empty.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // "***" and pN have empty answers, so each gives only its code line.
    EXPECT_EQ(result.out, "Rsp: 0\nData: 7\n      Tervo\nRsp: 0\nRsp: 0\n");
    EXPECT_TRUE(result.err.empty()) << result.err;
    // An empty print line is not sent, as in a batch of the program.
    EXPECT_EQ(sim_.executedCount("pN"), 0);
}

TEST(ParvelSendOutput, PrinterControlBytesAreEscapedOnATerminalOnly) {
    SimProcess sim;
    sim.start();
    // ESC, BEL, DEL and a byte code page 1250 leaves unassigned (a C1
    // control in UTF-8) would all act on a terminal; the backslash shows
    // which backslashes are the escapes' own.
    const std::string echoed = "\x1B[2J\x07red\x7F\u0081a\\b";
    const std::vector<std::string> args = {"--ethernet", sim.tcpAddress(),
                                           "ECHO<HT>REQ<HT>" + echoed};

    const auto onTerminal = send(args, {}, parvel::test::Stdout::Terminal);
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    // On a terminal each control byte becomes "\xNN" and a backslash is doubled. U+0081 goes back
    // to its single code page byte and is shown as "\x81".
    EXPECT_EQ(onTerminal.out, "Rsp: 0\nData: \\x1B[2J\\x07red\\x7F\\x81a\\\\b\n");

    const auto intoPipe = send(args);
    EXPECT_EQ(intoPipe.exitCode, 0) << intoPipe.err;
    // Into a pipe the same bytes come out unchanged.
    EXPECT_EQ(intoPipe.out, "Rsp: 0\nData: " + echoed + "\n");
}

TEST(ParvelSendLimit, ACommandThatNeverEndsIsGivenUp) {
    // The printer keeps sending BUSY for ten minutes: only the limit ends it.
    SimProcess sim;
    sim.start();
    // "--limit 1" is the only thing that can end a 600000 ms SLEEP in this test.
    const auto result =
        send({"--ethernet", sim.tcpAddress(), "--limit", "1", "SLEEP<HT>REQ<HT>600000"});
    // Status 1, not 2: the link was made and only the line failed.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Rsp: -3\nText: " + libraryText(TERVO_E_TIMEOUT) + "\n");
}

// A loopback port where nothing listens.
int closedPort() {
    // No port is set, so bind gets port 0 and the kernel picks a free one. getsockname reads it
    // back. After close, nothing listens on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes back in network byte order and is turned into a host number.
    return ntohs(address.sin_port);
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "parvel-send-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer, which is why pattern is passed by data() and
        // then kept. On failure the path stays empty, and the test checks for that.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload does not throw, so a failed removal cannot escape the
        // destructor.
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ParvelSendWithoutLink, ReportsTheLibraryTextAndStatusTwo) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directory(fs::path(folder.path()) / "ports");
    // COM9 leads to a path that does not exist, so opening the port for USB or RS-232 fails.
    fs::create_symlink("/nonexistent/tty", fs::path(folder.path()) / "ports" / "COM9");

    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // One case per link. Each must fail before any command with the library's own code.
    const std::vector<Case> cases = {
        {{"--ethernet", "127.0.0.1:" + std::to_string(closedPort())}, TERVO_E_CONN_REFUSED},
        {{"--usb", "9"}, TERVO_E_PORT_OPEN},
        {{"--rs232", "9", "--baud", "9600", "--addr", "2"}, TERVO_E_PORT_OPEN},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.push_back("gP<HT>REQ<HT>1");
        const auto result = send(args, folder.path());
        // The link option is recorded so that a failure names the case that failed.
        SCOPED_TRACE(args.front());
        // No link gives status 2, output nothing on stdout, and the library's text on stderr.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_THAT(result.err, HasSubstr(libraryText(c.code)));
    }
}

class ParvelSendUsage : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParvelSendUsage, IsRefusedBeforeAnyLink) {
    const auto result = send(GetParam());
    // Bad usage gives status 2 with nothing on stdout, whatever the arguments.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, StartsWith("parvel-send: "));
    EXPECT_THAT(result.err, HasSubstr("Usage:"));
}

const std::string kLine = "gP<HT>REQ<HT>1";

// Each case is rejected: no arguments, a line without a link, a missing or non-positive or
// overlong port, two links, --addr without RS-232, a missing or bad baud rate or address, address
// 256, an empty host, limits 0 and 86401, and an unknown option.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, ParvelSendUsage,
    testing::Values(
        std::vector<std::string>{}, std::vector<std::string>{kLine},
        std::vector<std::string>{"--usb"}, std::vector<std::string>{"--usb", "3"},
        std::vector<std::string>{"--usb", "x", kLine},
        std::vector<std::string>{"--usb", "0", kLine},
        std::vector<std::string>{"--usb", "-3", kLine},
        std::vector<std::string>{"--usb", "3x", kLine},
        std::vector<std::string>{"--usb", "99999999999", kLine},
        std::vector<std::string>{"--usb", "3", "--ethernet", "h", kLine},
        std::vector<std::string>{"--usb", "3", "--addr", "2", kLine},
        std::vector<std::string>{"--rs232", "3", "--baud", "9600", kLine},
        std::vector<std::string>{"--rs232", "3", "--addr", "2", kLine},
        std::vector<std::string>{"--rs232", "3", "--baud", "fast", "--addr", "2", kLine},
        std::vector<std::string>{"--rs232", "3", "--baud", "9600", "--addr", "256", kLine},
        std::vector<std::string>{"--ethernet", "", kLine},
        std::vector<std::string>{"--usb", "3", "--limit", "0", kLine},
        std::vector<std::string>{"--usb", "3", "--limit", "86401", kLine},
        std::vector<std::string>{"--verbose", "--usb", "3", kLine}));

TEST(ParvelSendHelp, PrintsUsageAndSucceeds) {
    // --help is not an error: usage goes to stdout with status 0.
    const auto result = send({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, StartsWith("Usage: parvel-send"));
    EXPECT_THAT(result.out, HasSubstr("On a terminal")); // how the printer's bytes are shown
    EXPECT_EQ(result.err, "");
}

} // namespace
