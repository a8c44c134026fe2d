// Faults on purpose, the serial line's own rules, and what the printer leaves
// in its folder.

#include "cp1250.h"
#include "frame_client.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace parvel::test {
namespace {

using namespace std::chrono_literals;
using tervo::wire::DecodeEvent;
using tervo::wire::FrameType;

// Fixture that starts the printer with command-line fault options and talks to it over TCP.
class SimFaults : public testing::Test {
protected:
    // The ASSERTs return only from this helper, so a failed connect or hello lets the test
    // continue into failing expectations.
    void startTcp(const std::vector<std::string>& args) {
        sim.start(args);
        ASSERT_TRUE(client.connectTcp(sim.port()));
        ASSERT_TRUE(client.hello());
    }
    // A crash or a sanitizer report in the printer shows as a non-zero exit.
    void TearDown() override {
        // Tests that stop or never start the printer are skipped here, so the exit status is
        // checked only once.
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }

    SimProcess sim;
    FrameClient client;
};

TEST_F(SimFaults, FailedCommandReportsItsCodeIn27And17) {
    // Each --fail option makes the named command answer with the given code.
    startTcp({"--fail", "ECHO=11", "--fail", "FILL=300"});
    EXPECT_EQ(client.command("ECHO", "x")->code, 11);
    // Parameter 27 shows the last failure code as eight hex digits: 11 gives 0x0000000B and 300
    // gives 0x0000012C.
    EXPECT_EQ(client.command("gP", "27")->text, "27\t0x0000000B");
    EXPECT_EQ(client.command("gP", "17")->text, "17\t" + utf8ToCp1250("Operácia bola zrušená"));
    EXPECT_EQ(client.command("FILL", "1")->code, 300);
    EXPECT_EQ(client.command("gP", "27")->text, "27\t0x0000012C");
    // An unrelated command still succeeds after the injected failures.
    EXPECT_EQ(client.command("gP", "1")->code, 0);
    // The failing commands reached the printer: they are in its log.
    EXPECT_EQ(sim.executedCount("ECHO"), 1);
    EXPECT_EQ(sim.executedCount("FILL"), 1);
}

TEST_F(SimFaults, PrinterWithoutAParameterRefusesIt) {
    // Each --without-param removes one parameter, so reads and writes of it answer 5, while other
    // parameters still answer.
    startTcp({"--without-param", "50", "--without-param", "23"});
    EXPECT_EQ(client.command("gP", "50")->code, 5);
    EXPECT_EQ(client.command("sP", "23\tEUR")->code, 5);
    EXPECT_EQ(client.command("gP", "49")->text, "49\t67108864");
}

TEST_F(SimFaults, DropAfterClosesTheLinkWithoutRunningTheCommand) {
    startTcp({"--drop-after", "2"}); // HELLO and one command are served
    EXPECT_EQ(client.command("ECHO", "first")->text, "first");
    // The second command gets no reply, and the log shows that it was never run.
    EXPECT_FALSE(client.command("ECHO", "second"));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(sim.commandsLog(), std::vector<std::string>{"ECHO\tfirst"});

    // The next client is served again.
    ASSERT_TRUE(client.connectTcp(sim.port()));
    ASSERT_TRUE(client.hello());
    EXPECT_EQ(client.command("ECHO", "third")->text, "third");
}

TEST_F(SimFaults, CorruptedResponseIsResentFromMemory) {
    startTcp({"--corrupt-every", "2"}); // HELLO-ACK is frame 1, so the response is frame 2
    client.send(FrameType::Command, 1, tervo::wire::commandPayload("ECHO", "abc"));
    // The response to ECHO arrives damaged but still carries sequence number 1.
    auto event = client.receive();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, DecodeEvent::Damaged);
    EXPECT_EQ(event->frame.seq, 1);

    // Resending with the same sequence number returns the stored answer; the executed count of 1
    // shows the command did not run again.
    const auto resent = client.command("ECHO", "abc", 1);
    ASSERT_TRUE(resent);
    EXPECT_EQ(resent->text, "abc");
    EXPECT_EQ(sim.executedCount("ECHO"), 1);
}

TEST_F(SimFaults, CommandsLogEscapesTabsAndBytesOutsideAscii) {
    startTcp({});
    // The log writes a tab as \t, a backslash as \\, and the bytes 0x01 and 0xE9 as \x01 and \xE9,
    // while '~' is kept as it is. Each entry is the command name, a tab, then the arguments.
    ASSERT_TRUE(client.command("ECHO", std::string("a\tb\\c\x01\xE9") + '~'));
    ASSERT_TRUE(client.command("gP", "1"));
    EXPECT_EQ(sim.commandsLog(),
              (std::vector<std::string>{"ECHO\ta\\tb\\\\c\\x01\\xE9~", "gP\t1"}));
}

TEST_F(SimFaults, NewPrinterShowsABlankDisplayOfItsSize) {
    startTcp({});
    // Two lines of 20 spaces, each ending in a newline.
    EXPECT_EQ(sim.displayText(), std::string(20, ' ') + "\n" + std::string(20, ' ') + "\n");
}

TEST(SimOptions, BadUsageEndsWithStatus2) {
    SimProcess sim;
    // start throws for a serial name it does not accept, and for a --fail option with code 0.
    EXPECT_THROW(sim.start({"--serial", "LPT1"}), std::runtime_error);
    EXPECT_THROW(sim.start({"--fail", "gP=0"}), std::runtime_error);
}

TEST(SimExit, StopRightAfterTheAnnouncementEndsCleanly) {
    // The announcement tells the test harness it may stop the printer; a
    // stop that came before the printer listened for it killed the process.
    SimProcess sim;
    // Fifty quick start and stop rounds on the same SimProcess give the race many chances to
    // appear.
    for (int round = 0; round < 50; ++round) {
        sim.start();
        ASSERT_EQ(sim.stop(), 0) << "round " << round;
    }
}

// Fixture for the serial link: the printer listens on COM 3 with link address 7, and the client
// sends with the same address.
class SimSerial : public testing::Test {
protected:
    static constexpr int kCom = 3;
    void SetUp() override {
        // The COM list passed to start decides which serial links exist for serialLink(kCom).
        sim.start({"--link-address", "7"}, {kCom});
        client.address = 7;
        ASSERT_TRUE(client.openSerial(sim.serialLink(kCom)));
        ASSERT_TRUE(client.hello());
    }
    void TearDown() override {
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }
    SimProcess sim;
    FrameClient client;
};

TEST_F(SimSerial, AnswersItsOwnAddressAndZeroOnly) {
    client.address = 8;
    // A frame for address 8 is ignored: no reply is read and the log gets no entry. Address 0 is
    // then answered under sequence number 2.
    client.send(FrameType::Command, 1, tervo::wire::commandPayload("ECHO", "not for me"));
    client.address = 0;
    const auto reply = client.command("ECHO", "anyone", 2);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, "anyone");
    EXPECT_EQ(sim.commandsLog(), std::vector<std::string>{"ECHO\tanyone"});

    client.address = 7;
    // The comma operator sends first and then keeps the result of receive.
    auto event = (client.send(FrameType::Command, 3, tervo::wire::commandPayload("gP", "1")),
                  client.receive());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->frame.address, 7); // the printer signs with its own address
    EXPECT_EQ(event->frame.type, FrameType::Response);
}

TEST_F(SimSerial, DamagedFrameGetsNakAndTheResendRuns) {
    std::string frame =
        tervo::wire::encode({7, FrameType::Command, 4, tervo::wire::commandPayload("ECHO", "x")});
    // Flips one bit three bytes from the end of the encoded frame. The leading "noise" bytes must
    // not stop the printer from finding the frame.
    frame[frame.size() - 3] ^= 0x01;
    client.sendRaw("noise" + frame);
    auto event = client.receive();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->frame.type, FrameType::Nak);
    EXPECT_EQ(sim.executedCount("ECHO"), 0);
    // The same sequence number 4, sent undamaged, now runs the command.
    EXPECT_EQ(client.command("ECHO", "x", 4)->text, "x");
}

TEST_F(SimSerial, PortServesTheNextClientAfterOneLeaves) {
    EXPECT_EQ(client.command("gP", "1")->code, 0);
    client.close();
    // A client that leaves with its answer unread; the next one starts clean.
    FrameClient gone;
    gone.address = 7;
    ASSERT_TRUE(gone.openSerial(sim.serialLink(kCom)));
    gone.send(FrameType::Command, 50, tervo::wire::commandPayload("ECHO", "stale"));
    // Gives the printer time to take in the stale ECHO before this client leaves.
    std::this_thread::sleep_for(200ms);
    gone.close();

    client.address = 7;
    ASSERT_TRUE(client.openSerial(sim.serialLink(kCom)));
    client.send(FrameType::Hello, 0, "ABCD");
    const auto event = client.receive();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->frame.type, FrameType::HelloAck);
    // The second receive must time out within 300 ms: the stale ECHO answer is not delivered to
    // the new client.
    EXPECT_FALSE(client.receive(300ms));
    EXPECT_EQ(client.command("gP", "2")->text, "2\t1");
}

TEST_F(SimSerial, DropAfterSilencesTheLineUntilHello) {
    client.close();
    sim.stop();
    // A new start takes a fresh argument list, so the link address has to be given again.
    // client.address is still 7 from SetUp.
    sim.start({"--link-address", "7", "--drop-after", "2"}, {kCom});
    ASSERT_TRUE(client.openSerial(sim.serialLink(kCom)));
    ASSERT_TRUE(client.hello());
    EXPECT_TRUE(client.command("gP", "1"));
    client.send(FrameType::Command, 9, tervo::wire::commandPayload("ECHO", "lost"));
    // With the drop after two frames, the ECHO gets no reply within 500 ms.
    EXPECT_FALSE(client.receive(500ms));
    ASSERT_TRUE(client.hello(0x99));
    EXPECT_EQ(client.command("ECHO", "back")->text, "back");
    // Only "back" was executed; the dropped ECHO never ran.
    EXPECT_EQ(sim.executedCount("ECHO"), 1);
}

TEST_F(SimSerial, StopRemovesThePortLink) {
    EXPECT_TRUE(std::filesystem::is_symlink(sim.serialLink(kCom)));
    // The COM link is a symlink to the printer's serial device, and stop removes it.
    EXPECT_EQ(std::filesystem::read_symlink(sim.serialLink(kCom)).string(), sim.serialDevice(kCom));
    client.close();
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(sim.serialLink(kCom)));
}

} // namespace
} // namespace parvel::test
