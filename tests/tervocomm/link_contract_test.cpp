// One set of link tests, run over TCP and over a pseudo-terminal against the
// virtual printer: whatever carries the frames, the library behaves the same.

#include "sim_process.h"

#include <tervocomm.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;
using parvel::test::ScopedChdir;
using parvel::test::SimProcess;

namespace {

enum class Carrier { Tcp, Serial };
constexpr int kComPort = 7;
constexpr unsigned char kSimAddress = 2; // tervo-sim's default link address

std::string name(const testing::TestParamInfo<Carrier>& info) {
    return info.param == Carrier::Tcp ? "Tcp" : "Serial";
}

std::string allBytes() {
    std::string s;
    for (int b = 0x01; b <= 0xFF; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

// The text after the first TAB: field 2 of a "gP" answer.
std::string field2(const std::string& response) {
    const auto tab = response.find('\t');
    return tab == std::string::npos ? std::string() : response.substr(tab + 1);
}

class LinkContract : public testing::TestWithParam<Carrier> {
protected:
    void TearDown() override {
        if (link_)
            tervo_close(link_);
    }

    // Starts the printer with `args` and opens a link to it.
    void start(const std::vector<std::string>& args = {}) {
        const bool serial = GetParam() == Carrier::Serial;
        sim_.start(args, serial ? std::vector<int>{kComPort} : std::vector<int>{});
        if (serial)
            chdir_.emplace(sim_.workDir());
        link_ = open();
        ASSERT_NE(link_, nullptr) << "open failed: " << tervo_last_open_error(0);
    }

    TervoLink* open(unsigned char address = kSimAddress) {
        if (GetParam() == Carrier::Tcp)
            return tervo_open_ethernet(sim_.tcpAddress().c_str());
        return tervo_open_rs232(kComPort, 115200, address);
    }

    // Sends and reads back; the response text lands in `response`.
    int send(const std::string& command, const std::string& arguments, std::string& response) {
        const int rc = tervo_send_command(link_, command.c_str(), arguments.c_str());
        std::vector<char> buffer(TERVO_MAX_RESPONSE + 1, 'x');
        const int n =
            tervo_read_response(link_, buffer.data(), static_cast<unsigned>(buffer.size()));
        response = n >= 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
        return rc;
    }

    SimProcess sim_;
    std::optional<ScopedChdir> chdir_;
    TervoLink* link_ = nullptr;
};

} // namespace

TEST_P(LinkContract, RoundTrip) {
    start();
    std::string response;
    ASSERT_EQ(send("gP", "1", response), TERVO_OK);
    EXPECT_EQ(response.substr(0, 2), "1\t");
    EXPECT_FALSE(field2(response).empty());
    EXPECT_EQ(sim_.executedCount("gP"), 1);
}

TEST_P(LinkContract, SequenceNumbersWrapAround) {
    start();
    std::string response;
    for (int i = 0; i < 300; ++i) { // seq runs 1..255 and starts over at 1
        ASSERT_EQ(send("ECHO", std::to_string(i), response), TERVO_OK) << i;
        ASSERT_EQ(response, std::to_string(i));
    }
    EXPECT_EQ(sim_.executedCount("ECHO"), 300);
}

TEST_P(LinkContract, AllByteValuesPassUnchanged) {
    start();
    std::string response;
    ASSERT_EQ(send("ECHO", allBytes(), response), TERVO_OK);
    EXPECT_EQ(response, allBytes());
    ASSERT_EQ(send("FILL", "255", response), TERVO_OK);
    EXPECT_EQ(response, allBytes());
}

TEST_P(LinkContract, LargestResponseAndTooSmallBuffer) {
    start();
    ASSERT_EQ(tervo_send_command(link_, "FILL", std::to_string(TERVO_MAX_RESPONSE).c_str()),
              TERVO_OK);
    std::vector<char> buffer(TERVO_MAX_RESPONSE + 2, 'x');
    ASSERT_EQ(tervo_read_response(link_, buffer.data(), TERVO_MAX_RESPONSE + 1),
              TERVO_MAX_RESPONSE);
    for (std::size_t i = 0; i < TERVO_MAX_RESPONSE; ++i)
        ASSERT_EQ(static_cast<unsigned char>(buffer[i]), 1 + i % 255) << i;
    EXPECT_EQ(buffer[TERVO_MAX_RESPONSE], '\0');
    EXPECT_EQ(buffer[TERVO_MAX_RESPONSE + 1], 'x');

    // One byte short: the cut text, NUL-terminated, and nothing past `size`.
    std::vector<char> small(101, 'x');
    EXPECT_EQ(tervo_read_response(link_, small.data(), 100), TERVO_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(std::string(small.data()), std::string(buffer.data(), 99));
    EXPECT_EQ(small[100], 'x');
    EXPECT_EQ(tervo_read_response(link_, small.data(), 0), TERVO_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(small[0], '\x01');
}

TEST_P(LinkContract, CommandTooLongIsRefusedBeforeSending) {
    start();
    const std::string arguments(TERVO_MAX_COMMAND - 3, 'a'); // "ECHO" + this is one too many
    EXPECT_EQ(tervo_send_command(link_, "ECHO", arguments.c_str()), TERVO_E_TOO_LONG);
    std::string response;
    ASSERT_EQ(send("ECHO", arguments.substr(1), response), TERVO_OK);
    EXPECT_EQ(response.size(), arguments.size() - 1);
}

TEST_P(LinkContract, UnknownCommandIsAPrinterError) {
    start();
    std::string response;
    const int rc = send("NOSUCH", "", response);
    EXPECT_EQ(rc, 1);
    char text[1000];
    ASSERT_GT(tervo_error_text(rc, text, sizeof text), 0);
    EXPECT_STREQ(text, "Nezn\xE1my pr\xEDkaz");
}

TEST_P(LinkContract, PrinterErrorThenItsExtendedCodeAndText) {
    start({"--fail", "ECHO=9"});
    std::string response;
    EXPECT_EQ(send("ECHO", "x", response), 9);
    ASSERT_EQ(send("gP", "27", response), TERVO_OK);
    EXPECT_EQ(field2(response), "0x00000009");
    ASSERT_EQ(send("gP", "17", response), TERVO_OK);
    EXPECT_FALSE(field2(response).empty());
    // A command that succeeds clears both.
    ASSERT_EQ(send("gP", "1", response), TERVO_OK);
    ASSERT_EQ(send("gP", "27", response), TERVO_OK);
    EXPECT_EQ(field2(response), "0x00000000");
}

TEST_P(LinkContract, LinkLostInTheMiddleOfACommand) {
    start({"--drop-after", "2"}); // HELLO and one command, then the link goes
    std::string response;
    ASSERT_EQ(send("gP", "1", response), TERVO_OK);
    const int rc = tervo_send_command(link_, "gP", "1");
    // TCP sees the connection end; a serial line cannot tell a printer that
    // went away from one that does not answer.
    EXPECT_EQ(rc, GetParam() == Carrier::Tcp ? TERVO_E_LINK_LOST : TERVO_E_TIMEOUT);
    char buffer[16];
    EXPECT_EQ(tervo_read_response(link_, buffer, sizeof buffer), TERVO_E_NO_RESPONSE);
}

TEST_P(LinkContract, DamagedFramesAreResentAndNeverExecutedTwice) {
    start({"--corrupt-every", "2"}); // every answer is damaged once
    std::string response;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(send("ECHO", "n" + std::to_string(i), response), TERVO_OK);
        EXPECT_EQ(response, "n" + std::to_string(i));
    }
    EXPECT_EQ(sim_.executedCount("ECHO"), 5);
}

TEST_P(LinkContract, SlowCommandOnANoisyLineIsNotTakenForADeadOne) {
    // Every other BUSY is damaged: each damaged one costs a resend, the intact
    // ones show the printer at work, so the resends must not run out.
    start({"--corrupt-every", "2"});
    std::string response;
    EXPECT_EQ(send("SLEEP", "2500", response), TERVO_OK);
    EXPECT_EQ(sim_.executedCount("SLEEP"), 1);
}

TEST_P(LinkContract, AbortFromAnotherThreadReturnsPromptly) {
    start({"--delay-ms", "1500"});
    steady_clock::time_point aborted;
    std::thread aborter([&] {
        std::this_thread::sleep_for(milliseconds(300));
        aborted = steady_clock::now();
        tervo_abort(link_);
    });
    const int rc = tervo_send_command(link_, "gP", "1");
    const auto returned = steady_clock::now();
    aborter.join();
    EXPECT_EQ(rc, TERVO_E_ABORTED);
    EXPECT_LT(returned - aborted, milliseconds(200));
    // The link stays usable: the next command gets its own answer.
    std::string response;
    ASSERT_EQ(send("gP", "2", response), TERVO_OK);
    EXPECT_EQ(response.substr(0, 2), "2\t");
}

TEST_P(LinkContract, ClosedLinkCanBeOpenedAgain) {
    start();
    ASSERT_EQ(tervo_close(link_), TERVO_OK);
    EXPECT_EQ(tervo_send_command(link_, "gP", "1"), TERVO_E_NOT_OPEN);
    link_ = open();
    ASSERT_NE(link_, nullptr);
    std::string response;
    EXPECT_EQ(send("gP", "1", response), TERVO_OK);
}

INSTANTIATE_TEST_SUITE_P(Carriers, LinkContract, testing::Values(Carrier::Tcp, Carrier::Serial),
                         name);

// Serial only: link addresses, USB, and a port that another program holds.
class SerialLink : public testing::Test {
protected:
    void SetUp() override {
        sim_.start({}, {kComPort});
        chdir_.emplace(sim_.workDir());
    }
    SimProcess sim_;
    std::optional<ScopedChdir> chdir_;
};

TEST_F(SerialLink, WrongLinkAddressGetsNoAnswer) {
    EXPECT_EQ(tervo_open_rs232(kComPort, 9600, kSimAddress + 1), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_TIMEOUT);
}

TEST_F(SerialLink, UsbReachesWhicheverPrinterIsOnTheLine) {
    TervoLink* link = tervo_open_usb(kComPort);
    ASSERT_NE(link, nullptr) << tervo_last_open_error(0);
    EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_OK);
    EXPECT_EQ(tervo_close(link), TERVO_OK);
}

TEST_F(SerialLink, PortHeldByAnotherOpenerIsBusy) {
    TervoLink* first = tervo_open_usb(kComPort);
    ASSERT_NE(first, nullptr) << tervo_last_open_error(0);
    EXPECT_EQ(tervo_open_usb(kComPort), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_PORT_BUSY);
    // The refused opener must leave the holder's claim in place: a later
    // opener is still kept out (root passes TIOCEXCL, so ask the flag).
    const int fd = ::open(sim_.serialLink(kComPort).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        int exclusive = 0;
        ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
        ::close(fd);
    } else {
        EXPECT_EQ(errno, EBUSY);
    }
    EXPECT_EQ(tervo_close(first), TERVO_OK);
}
