// The printer side of the link, the same over TCP and over a serial line:
// parameters, the error report in 27/17, duplicate suppression, BUSY, memory.

#include "cp1250.h"
#include "frame_client.h"
#include "sim_process.h"

#include <gtest/gtest.h>

namespace parvel::test {
namespace {

using tervo::wire::DecodeEvent;
using tervo::wire::FrameType;

// kCom is the serial port number the simulator is started with; serialLink gives the client's end
// of it.
enum class Transport { Tcp, Serial };
constexpr int kCom = 7;

// Names the instances so a failing case shows its transport.
std::string transportName(const testing::TestParamInfo<Transport>& info) {
    return info.param == Transport::Tcp ? "Tcp" : "Serial";
}

// Each test below runs twice, once over TCP and once over the serial line.
class SimLink : public testing::TestWithParam<Transport> {
protected:
    void SetUp() override { startPrinter({}); }
    // A crash or a sanitizer report in the printer shows as a non-zero exit.
    void TearDown() override {
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }

    // Both transports are opened on every start, and the client then opens the one under test and
    // says HELLO.
    void startPrinter(const std::vector<std::string>& args) {
        sim.start(args, {kCom});
        connect();
    }

    void connect() {
        if (GetParam() == Transport::Tcp) {
            ASSERT_TRUE(client.connectTcp(sim.port()));
        } else {
            // On the serial line the client addresses the printer as 2.
            client.address = 2;
            ASSERT_TRUE(client.openSerial(sim.serialLink(kCom)));
        }
        ASSERT_TRUE(client.hello());
    }

    // A missing reply is recorded as a failure and gives a default Reply, so the test goes on to
    // its next checks.
    Reply run(const std::string& name, const std::string& arguments = {}) {
        auto reply = client.command(name, arguments);
        EXPECT_TRUE(reply) << name << " got no response";
        return reply.value_or(Reply{});
    }

    SimProcess sim;
    FrameClient client;
};

TEST_P(SimLink, ReadsIdentificationAndDisplaySize) {
    // gP echoes the parameter number, a tab, then the value.
    EXPECT_EQ(run("gP", "1").text, "1\t1");
    EXPECT_EQ(run("gP", "2").text, "2\t1");
    EXPECT_EQ(run("gP", "7").text, "7\tTervo");
    EXPECT_EQ(run("gP", "61").text, "61\t20");
    EXPECT_EQ(run("gP", "62").text, "62\t2");
    const Reply model = run("gP", "10");
    EXPECT_EQ(model.code, 0);
    EXPECT_EQ(model.text, "10\t" + utf8ToCp1250("Tervo FP-200 fiškálna tlačiareň"));
}

// Bytes 1 to 255, without 0, must come back unchanged through a parameter and through ECHO.
TEST_P(SimLink, EveryByteValueRoundTripsThroughCurrSymbol) {
    std::string all;
    for (int b = 1; b <= 255; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(run("sP", "23\t" + all).code, 0);
    EXPECT_EQ(run("gP", "23").text, "23\t" + all);
    EXPECT_EQ(run("ECHO", all).text, all);
}

TEST_P(SimLink, LargestResponseArrivesWhole) {
    const Reply reply = run("FILL", "16383");
    ASSERT_EQ(reply.code, 0);
    ASSERT_EQ(reply.text.size(), 16383u);
    // FILL cycles bytes 1 to 255: index 254 is 0xFF and index 255 wraps to 0x01. One byte more
    // than 16383 is refused with code 2.
    EXPECT_EQ(reply.text[0], '\x01');
    EXPECT_EQ(reply.text[254], '\xFF');
    EXPECT_EQ(reply.text[255], '\x01');
    EXPECT_EQ(run("FILL", "16384").code, 2);
}

TEST_P(SimLink, ErrorReportSurvivesItsReadingAndClearsOnSuccess) {
    EXPECT_EQ(run("sP", "7\tOther").code, 4);
    // Reading 27 and 17 succeeds but leaves the report in place, so a second pass reads it
    // unchanged.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(run("gP", "27").text, "27\t0x00000004");
        EXPECT_EQ(run("gP", "17").text, "17\t" + utf8ToCp1250("Parameter je len na čítanie"));
    }
    EXPECT_EQ(run("NOSUCH").code, 1);
    EXPECT_EQ(run("gP", "27").text, "27\t0x00000001");
    EXPECT_EQ(run("gP", "17").text, "17\t" + utf8ToCp1250("Neznámy príkaz"));

    // Any other successful command clears both the code and the text.
    EXPECT_EQ(run("gP", "1").code, 0);
    EXPECT_EQ(run("gP", "27").text, "27\t0x00000000");
    EXPECT_EQ(run("gP", "17").text, "17\t");
}

TEST_P(SimLink, ResentCommandIsAnsweredFromMemoryNotRunAgain) {
    // The same seq sent twice runs only once; the second reply is answered from memory.
    const auto first = client.command("ECHO", "once", 9);
    const auto again = client.command("ECHO", "once", 9);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(again->text, first->text);
    EXPECT_EQ(sim.executedCount("ECHO"), 1);

    // A new session forgets: the same seq is a new command there.
    ASSERT_TRUE(client.hello(0xCAFE));
    ASSERT_TRUE(client.command("ECHO", "once", 9));
    EXPECT_EQ(sim.executedCount("ECHO"), 2);

    ASSERT_TRUE(client.command("ECHO", "other", 10));
    EXPECT_EQ(sim.executedCount("ECHO"), 3);
}

TEST_P(SimLink, SlowCommandKeepsLinkAliveWithBusy) {
    const Reply reply = run("SLEEP", "700");
    EXPECT_EQ(reply.code, 0);
    EXPECT_GE(reply.busyFrames, 1);
}

TEST_P(SimLink, CommandQueuedBehindAnAbandonedOneGetsBusy) {
    // The host aborted seq 1 and went on with seq 2, which waits behind it:
    // without BUSY for seq 2 the host would give up on a command that runs later.
    client.send(FrameType::Command, 1, tervo::wire::commandPayload("SLEEP", "1000"));
    const auto reply = client.command("ECHO", "next", 2);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, "next");
    EXPECT_GE(reply->busyFrames, 1);
}

TEST_P(SimLink, DelayedPrinterSendsBusyAndStillAnswers) {
    // The printer is restarted with --delay-ms, so even a quick parameter read takes long enough
    // to need BUSY.
    sim.stop();
    client.close();
    startPrinter({"--delay-ms", "700"});
    const Reply reply = run("gP", "1");
    EXPECT_EQ(reply.text, "1\t1");
    EXPECT_GE(reply.busyFrames, 1);
}

TEST_P(SimLink, MemorySurvivesRestartButErrorReportDoesNot) {
    ASSERT_EQ(run("sP", "34\t0").code, 0);
    ASSERT_EQ(run("sP", "23\t\x80").code, 0); // the euro sign in CP1250
    // This fails with code 4 so that an error report exists before the restart; it must not
    // survive it.
    ASSERT_EQ(run("sP", "2\t2").code, 4);
    client.close();
    sim.restart();
    connect();
    EXPECT_EQ(run("gP", "34").text, "34\t0");
    EXPECT_EQ(run("gP", "23").text, "23\t\x80");
    EXPECT_EQ(run("gP", "27").text, "27\t0x00000000");
}

INSTANTIATE_TEST_SUITE_P(Both, SimLink, testing::Values(Transport::Tcp, Transport::Serial),
                         transportName);

TEST(SimTcp, SecondClientIsServedWhenTheFirstLeaves) {
    SimProcess sim;
    sim.start();
    FrameClient first, second;
    ASSERT_TRUE(first.connectTcp(sim.port()));
    ASSERT_TRUE(first.hello(1));
    // The second connection waits until the first closes. Its HELLO is then answered, and the
    // HelloAck echoes the payload.
    ASSERT_TRUE(second.connectTcp(sim.port())); // waits in the backlog
    second.send(FrameType::Hello, 0, "WAIT");
    EXPECT_FALSE(second.receive(std::chrono::milliseconds(300)));
    EXPECT_EQ(first.command("ECHO", "first")->text, "first");

    first.close();
    const auto ack = second.receive();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->frame.type, FrameType::HelloAck);
    EXPECT_EQ(ack->frame.payload, "WAIT");
    EXPECT_EQ(second.command("ECHO", "second")->text, "second");
    EXPECT_EQ(sim.stop(), 0);
}

struct Refusal {
    const char* command;
    const char* arguments;
    int code;
};

class ParamRefusals : public testing::TestWithParam<Refusal> {};

// A fresh printer for each case: the reply has no text, the error report shows the code as 0x%08X
// (4 gives "0x00000004"), and param 34 still reads 1.
TEST_P(ParamRefusals, FailWithThePrinterCodeAndChangeNothing) {
    SimProcess sim;
    sim.start();
    FrameClient client;
    ASSERT_TRUE(client.connectTcp(sim.port()));
    ASSERT_TRUE(client.hello());
    const Refusal& r = GetParam();
    const auto reply = client.command(r.command, r.arguments);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, r.code);
    EXPECT_EQ(reply->text, "");
    // "0x", eight digits and the terminator take 11 bytes, so 16 is enough.
    char extension[16];
    std::snprintf(extension, sizeof extension, "0x%08X", r.code);
    EXPECT_EQ(client.command("gP", "27")->text, std::string("27\t") + extension);
    EXPECT_EQ(client.command("gP", "34")->text, "34\t1");
    EXPECT_EQ(sim.stop(), 0);
}

// clang-format off
const Refusal kRefusals[] = {
    {"sP", "11\tX123", 4}, // the serial number is read-only
    {"sP", "61\t40", 4},   // the display size is the hardware's
    {"gP", "25", 5},       // a gap in the catalogue
    {"gP", "73", 5},       // past its end
    {"sP", "55\t1", 5},
    {"gP", "", 2},
    {"gP", "1x", 2},
    {"gP", "1\t2", 2},
    {"sP", "34", 2},       // no value
    {"sP", "34\t2", 2},    // out of range
    {"sP", "34\t1\t", 2},  // not a number
    {"sP", "22\t", 2},
    {"gp", "1", 1},        // names are case-sensitive
    {"XYZ", "1", 1},       // no such command
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ParamRefusals, testing::ValuesIn(kRefusals));

} // namespace
} // namespace parvel::test
