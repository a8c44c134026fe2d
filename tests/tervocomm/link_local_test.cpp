// The library without a printer, or with one that never answers: arguments,
// texts, COM port rule, open failures, time-outs and the handle rules.

#include "rogue_printer.h"
#include "connect_errors.h"
#include "wire/frame.h"

#include <tervocomm.h>
#include <tervocomm_ports.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using namespace std::chrono;
using tervo::test::RoguePrinter;

namespace {

std::string loopback(unsigned short port) {
    return "127.0.0.1:" + std::to_string(port);
}

// A loopback port with nothing behind it: bound once, then released.
unsigned short closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::string errorText(int code) {
    char buffer[1000];
    const int n = tervo_error_text(code, buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

template <class F> milliseconds timed(F f) {
    const auto start = steady_clock::now();
    f();
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

} // namespace

TEST(LinkArguments, NullAndClosedHandlesNeverCrash) {
    char buffer[16] = "x";
    EXPECT_EQ(tervo_send_command(nullptr, "gP", "1"), TERVO_E_NOT_OPEN);
    EXPECT_EQ(tervo_read_response(nullptr, buffer, sizeof buffer), TERVO_E_NOT_OPEN);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tervo_read_response(nullptr, nullptr, 0), TERVO_E_NOT_OPEN);
    EXPECT_EQ(tervo_close(nullptr), TERVO_E_NOT_OPEN);
    EXPECT_EQ(tervo_abort(nullptr), TERVO_E_NOT_OPEN);
    auto* bogus = reinterpret_cast<TervoLink*>(buffer);
    EXPECT_EQ(tervo_send_command(bogus, "gP", "1"), TERVO_E_NOT_OPEN);
    EXPECT_EQ(tervo_abort(bogus), TERVO_E_NOT_OPEN);
    EXPECT_EQ(tervo_close(bogus), TERVO_E_NOT_OPEN);
}

TEST(LinkArguments, MalformedAddressesAndPorts) {
    for (const char* address : {"", "   ", ":9101", "host:", "host:0", "host:65536", "host:12a",
                                "[::1", "[::1]9101", "[]:9101", "[::1]:"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(tervo_open_ethernet(address), nullptr);
        EXPECT_EQ(tervo_last_open_error(0), TERVO_E_BAD_ARGUMENT);
    }
    EXPECT_EQ(tervo_open_ethernet(nullptr), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_BAD_ARGUMENT);
    EXPECT_EQ(tervo_open_usb(0), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_BAD_ARGUMENT);
    EXPECT_EQ(tervo_open_rs232(-5, 9600, 2), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_BAD_ARGUMENT);
    EXPECT_EQ(tervo_open_rs232(1, 0, 2), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_BAD_ARGUMENT);
}

TEST(LinkOpen, MissingSerialPortAndNumbersWithoutDevice) {
    EXPECT_EQ(tervo_open_usb(97), nullptr); // above the rule's range: no device
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_PORT_OPEN);
    EXPECT_EQ(tervo_open_usb(64), nullptr); // /dev/ttyUSB31: not on a test machine
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_PORT_OPEN);
}

TEST(LinkOpen, ComPortRule) {
    EXPECT_EQ(tervo::comPortDevice(0), "");
    EXPECT_EQ(tervo::comPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(tervo::comPortDevice(32), "/dev/ttyS31");
    EXPECT_EQ(tervo::comPortDevice(33), "/dev/ttyUSB0");
    EXPECT_EQ(tervo::comPortDevice(64), "/dev/ttyUSB31");
    EXPECT_EQ(tervo::comPortDevice(65), "/dev/ttyACM0");
    EXPECT_EQ(tervo::comPortDevice(96), "/dev/ttyACM31");
    EXPECT_EQ(tervo::comPortDevice(97), "");

    // A link in ports/ of the working directory wins, for any number.
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    const fs::path dir =
        fs::temp_directory_path() / ("tervocomm-ports-" + std::to_string(::getpid()));
    fs::create_directories(dir / "ports");
    fs::create_symlink("/dev/null", dir / "ports" / "COM3");
    fs::create_symlink("/dev/null", dir / "ports" / "COM120");
    fs::current_path(dir);
    EXPECT_EQ(tervo::comPortDevice(3), "ports/COM3");
    EXPECT_EQ(tervo::comPortDevice(120), "ports/COM120");
    EXPECT_TRUE(tervo::comPortExists(120));
    EXPECT_EQ(tervo::comPortDevice(4), "/dev/ttyS3");
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST(LinkOpen, LastOpenErrorIsPerThread) {
    EXPECT_EQ(tervo_open_ethernet("host:0"), nullptr);
    int other = 0;
    const unsigned short port = closedPort();
    std::thread([&] {
        EXPECT_EQ(tervo_open_ethernet(loopback(port).c_str()), nullptr);
        other = tervo_last_open_error(0);
    }).join();
    EXPECT_EQ(other, TERVO_E_CONN_REFUSED);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_BAD_ARGUMENT);
}

TEST(LinkOpen, ConnectionRefused) {
    EXPECT_EQ(tervo_open_ethernet(loopback(closedPort()).c_str()), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_CONN_REFUSED);
}

TEST(LinkOpen, HostNamesAndIpv6Literals) {
    RoguePrinter printer(RoguePrinter::HelloOnly);
    TervoLink* link = tervo_open_ethernet(("localhost:" + std::to_string(printer.port())).c_str());
    ASSERT_NE(link, nullptr) << tervo_last_open_error(0);
    EXPECT_EQ(tervo_close(link), TERVO_OK);

    // Nothing listens on [::1] at that port: the refusal shows the literal was used.
    const std::string v6 = "[::1]:" + std::to_string(printer.port());
    EXPECT_EQ(tervo_open_ethernet(v6.c_str()), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_CONN_REFUSED);
}

TEST(LinkOpen, HostNotFound) {
    // The empty label makes the resolver refuse the name itself, so no query
    // leaves the machine (a name under .invalid would still be sent to DNS).
    EXPECT_EQ(tervo_open_ethernet("printer..local:9101"), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_HOST_NOT_FOUND);
}

TEST(LinkOpen, ConnectTimeout) {
    // A listener that never accepts, with its one-place queue already taken:
    // the kernel drops the next SYN and the connection never completes.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const auto took = timed(
        [&] { EXPECT_EQ(tervo_open_ethernet(loopback(ntohs(addr.sin_port)).c_str()), nullptr); });
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_CONNECT_TIMEOUT);
    EXPECT_GE(took, milliseconds(2900));
    EXPECT_LT(took, milliseconds(4500));
    ::close(filler);
    ::close(listener);
}

TEST(LinkOpen, HangUpBeforeHelloIsAFailureToConnect) {
    // What a proxy or firewall in place of an unreachable address does: the
    // connection is taken and dropped. No link was ever made, so "link lost"
    // would mislead.
    RoguePrinter printer(RoguePrinter::HangUp);
    EXPECT_EQ(tervo_open_ethernet(loopback(printer.port()).c_str()), nullptr);
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_CONN_REFUSED);
}

TEST(LinkOpen, EveryConnectFailureHasItsOwnCode) {
    struct Case {
        int error;
        int code;
    };
    const Case cases[] = {
        {ECONNREFUSED, TERVO_E_CONN_REFUSED}, {ECONNRESET, TERVO_E_CONN_REFUSED},
        {ENETUNREACH, TERVO_E_UNREACHABLE},   {EHOSTUNREACH, TERVO_E_UNREACHABLE},
        {ETIMEDOUT, TERVO_E_CONNECT_TIMEOUT},
    };
    // No route is known at once, or after the neighbour search (about 3 s
    // here, too near the connect limit to be tried in a test).
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_EQ(tervo::connectErrorCode(c.error), c.code);
    }
}

TEST(LinkTimeout, PrinterThatNeverAnswersHello) {
    RoguePrinter printer(RoguePrinter::Silent);
    const auto took =
        timed([&] { EXPECT_EQ(tervo_open_ethernet(loopback(printer.port()).c_str()), nullptr); });
    EXPECT_EQ(tervo_last_open_error(0), TERVO_E_TIMEOUT);
    EXPECT_GE(took, milliseconds(4400)); // 3 x 1500 ms
    EXPECT_LT(took, milliseconds(6000));
}

TEST(LinkTimeout, PrinterThatNeverAnswersACommand) {
    RoguePrinter printer(RoguePrinter::HelloOnly);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    const auto took =
        timed([&] { EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_E_TIMEOUT); });
    EXPECT_GE(took, milliseconds(3900)); // first try and 3 resends, 1000 ms each
    EXPECT_LT(took, milliseconds(5500));
    char buffer[8] = "x";
    EXPECT_EQ(tervo_read_response(link, buffer, sizeof buffer), TERVO_E_NO_RESPONSE);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tervo_close(link), TERVO_OK);
    EXPECT_EQ(tervo_close(link), TERVO_E_NOT_OPEN);
}

// Printers that keep a command from ending, or answer what the protocol
// forbids: the command ends anyway, with a code that says why, and no
// answer is left to read.
struct RogueCase {
    RoguePrinter::Mode mode;
    unsigned limitMs; // 0: the library's default
    int code;
};

class RogueAnswers : public testing::TestWithParam<RogueCase> {};

TEST_P(RogueAnswers, EndTheCommandWithoutAnAnswer) {
    RoguePrinter printer(GetParam().mode);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    if (GetParam().limitMs > 0) {
        ASSERT_EQ(tervo_set_command_limit(link, GetParam().limitMs), TERVO_OK);
    }
    EXPECT_EQ(tervo_send_command(link, "gP", "1"), GetParam().code);
    char buffer[16] = "x";
    EXPECT_EQ(tervo_read_response(link, buffer, sizeof buffer), TERVO_E_NO_RESPONSE);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tervo_close(link), TERVO_OK);
}

// clang-format off
const RogueCase kRogueCases[] = {
    // BUSY resets the resends: only the command's limit ends it.
    {RoguePrinter::BusyForever,   1500, TERVO_E_TIMEOUT},
    // A frame that is not the answer never holds off a resend, however many
    // new ones begin; the resends run out at the usual time.
    {RoguePrinter::EndlessFrames, 0,    TERVO_E_TIMEOUT},
    // A NUL would cut the text short for every caller of the C interface.
    {RoguePrinter::NulInAnswer,   0,    TERVO_E_PROTOCOL},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RogueAnswers, testing::ValuesIn(kRogueCases));

TEST(LinkLost, EveryLaterCommandIsToldAtOnce) {
    RoguePrinter printer(RoguePrinter::AnswerThenHangUp);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(tervo_send_command(link, "gP", "1"), TERVO_OK);
    // Each of these would otherwise write to a dead connection and may wait
    // out a response time-out before it learns anything.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_E_LINK_LOST) << i;
    EXPECT_EQ(tervo_close(link), TERVO_OK);
}

TEST(LinkLimits, TheSettingWantsAnOpenLinkAndAPositiveTime) {
    EXPECT_EQ(tervo_set_command_limit(nullptr, 1000), TERVO_E_NOT_OPEN);
    RoguePrinter printer(RoguePrinter::HelloOnly);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(tervo_set_command_limit(link, 0), TERVO_E_BAD_ARGUMENT);
    EXPECT_EQ(tervo_close(link), TERVO_OK);
    EXPECT_EQ(tervo_set_command_limit(link, 1000), TERVO_E_NOT_OPEN);
}

TEST(LinkAbort, AbortsABlockedSendAndOnlyThatOne) {
    RoguePrinter printer(RoguePrinter::HelloOnly);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    std::thread aborter([&] {
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_EQ(tervo_abort(link), TERVO_OK);
    });
    const auto took =
        timed([&] { EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_E_ABORTED); });
    aborter.join();
    EXPECT_LT(took, milliseconds(800));
    // The abort was answered; the next command runs its own course.
    const auto again =
        timed([&] { EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_E_TIMEOUT); });
    EXPECT_GE(again, milliseconds(3900));
    EXPECT_EQ(tervo_close(link), TERVO_OK);
}

TEST(LinkAbort, AbortWhileIdleIsAnsweredByTheNextSend) {
    RoguePrinter printer(RoguePrinter::HelloOnly);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(tervo_abort(link), TERVO_OK);
    const auto took =
        timed([&] { EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_E_ABORTED); });
    EXPECT_LT(took, milliseconds(100));
    EXPECT_EQ(tervo_close(link), TERVO_OK);
}

TEST(LinkAbort, AbortRacingCloseIsHarmless) {
    RoguePrinter printer(RoguePrinter::HelloOnly);
    for (int round = 0; round < 20; ++round) {
        TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
        ASSERT_NE(link, nullptr);
        std::atomic<bool> closed{false};
        std::thread aborter([&] {
            while (!closed.load())
                tervo_abort(link); // before, during and just after the close
        });
        std::this_thread::sleep_for(microseconds(200 * round));
        EXPECT_EQ(tervo_close(link), TERVO_OK);
        closed.store(true);
        aborter.join();
    }
}

TEST(LinkAbort, CloseWaitsForTheBlockedCall) {
    RoguePrinter printer(RoguePrinter::HelloOnly);
    TervoLink* link = tervo_open_ethernet(loopback(printer.port()).c_str());
    ASSERT_NE(link, nullptr);
    // The blocked call runs its whole course (about 4 s of resends) on the
    // link that close must not release under it.
    std::thread sender([&] { EXPECT_EQ(tervo_send_command(link, "gP", "1"), TERVO_E_TIMEOUT); });
    std::this_thread::sleep_for(milliseconds(300));
    const auto took = timed([&] { EXPECT_EQ(tervo_close(link), TERVO_OK); });
    EXPECT_GE(took, milliseconds(3000));
    sender.join();
}

TEST(LinkTimeout, LongResponseOnASlowLineIsWaitedFor) {
    // A printer on a pseudo-terminal that answers as a 9600 bit/s line would:
    // a RESPONSE of 4800 bytes takes about 5 s to come through, longer than
    // all resends together. Arriving frames are not a dead printer.
    namespace fs = std::filesystem;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const int held = ::open(slave.c_str(), O_RDWR | O_NOCTTY); // no hang-up before the host opens
    ASSERT_GE(held, 0);
    const fs::path old = fs::current_path();
    const fs::path dir =
        fs::temp_directory_path() / ("tervocomm-slow-" + std::to_string(::getpid()));
    fs::create_directories(dir / "ports");
    fs::create_symlink(slave, dir / "ports" / "COM5");
    fs::current_path(dir);

    const std::string text(4800, 'a');
    std::thread printer([&] {
        tervo::wire::Decoder decoder;
        for (bool answered = false; !answered;) {
            pollfd pfd{master, POLLIN, 0};
            if (::poll(&pfd, 1, 10000) <= 0)
                return;
            char chunk[512];
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0)
                return;
            decoder.feed(chunk, static_cast<std::size_t>(n));
            while (auto event = decoder.next()) {
                const auto& f = event->frame;
                if (f.type == tervo::wire::FrameType::Hello) {
                    const auto ack =
                        tervo::wire::encode({0, tervo::wire::FrameType::HelloAck, 0, f.payload});
                    ASSERT_EQ(::write(master, ack.data(), ack.size()),
                              static_cast<ssize_t>(ack.size()));
                } else if (f.type == tervo::wire::FrameType::Command && !answered) {
                    answered = true;
                    const auto frame =
                        tervo::wire::encode({0, tervo::wire::FrameType::Response, f.seq,
                                             tervo::wire::responsePayload(0, text)});
                    for (std::size_t at = 0; at < frame.size(); at += 48) {
                        const std::size_t size = std::min<std::size_t>(48, frame.size() - at);
                        ASSERT_EQ(::write(master, frame.data() + at, size),
                                  static_cast<ssize_t>(size));
                        std::this_thread::sleep_for(milliseconds(45));
                    }
                }
            }
        }
    });
    TervoLink* link = tervo_open_rs232(5, 9600, 0);
    EXPECT_NE(link, nullptr) << tervo_last_open_error(0);
    if (link) {
        EXPECT_EQ(tervo_send_command(link, "FILL", "4800"), TERVO_OK);
        std::string buffer(TERVO_MAX_RESPONSE + 1, 'x');
        EXPECT_EQ(tervo_read_response(link, buffer.data(), static_cast<unsigned>(buffer.size())),
                  4800);
        EXPECT_EQ(tervo_close(link), TERVO_OK);
    }
    printer.join();
    fs::current_path(old);
    fs::remove_all(dir);
    ::close(held);
    ::close(master);
}

TEST(ErrorText, EveryLibraryCodeHasASlovakText) {
    for (int code = TERVO_E_UNREACHABLE; code <= TERVO_E_NOT_OPEN; ++code) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(errorText(code).empty());
    }
    // CP1250: "ť" is 0x9D, "č" 0xE8.
    EXPECT_EQ(errorText(TERVO_E_TIMEOUT), "Tla\xE8iare\xF2 neodpovedala v stanovenom \xE8"
                                          "ase");
    EXPECT_EQ(errorText(1), "Nezn\xE1my pr\xEDkaz");
}

TEST(ErrorText, UnknownCodeAndSmallBuffers) {
    char buffer[8] = "xxxxxxx";
    EXPECT_LT(tervo_error_text(-1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_LT(tervo_error_text(9999, buffer, sizeof buffer), 0);
    EXPECT_EQ(tervo_error_text(TERVO_E_TIMEOUT, buffer, 6), 5);
    EXPECT_STREQ(buffer, "Tla\xE8i");
    EXPECT_EQ(buffer[6], 'x'); // nothing past `size`
    EXPECT_LT(tervo_error_text(TERVO_E_TIMEOUT, nullptr, 100), 0);
    EXPECT_LT(tervo_error_text(TERVO_E_TIMEOUT, buffer, 0), 0);
}
