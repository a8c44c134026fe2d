// What keeps one client from holding the printer: idle and stalled links give
// way to waiting clients, a client that never reads is dropped, and frames
// above the protocol's sizes are refused in both directions.

#include "frame_client.h"
#include "sim_process.h"
#include "wire/limits.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

namespace parvel::test {
namespace {

using namespace std::chrono_literals;
using tervo::wire::FrameType;

class SimLimits : public testing::Test {
protected:
    void SetUp() override { sim.start(); }
    // A crash or a sanitizer report in the printer shows as a non-zero exit.
    void TearDown() override {
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }

    // A second client that comes while another one holds the printer is
    // served (its HELLO is answered within the time it waits for it).
    void expectSecondClientServed() {
        FrameClient second;
        ASSERT_TRUE(second.connectTcp(sim.port()));
        ASSERT_TRUE(second.hello());
        EXPECT_EQ(second.command("ECHO", "second")->text, "second");
    }

    SimProcess sim;
};

// What the first client leaves on the link before it goes quiet.
struct Quiet {
    const char* name;
    bool hello;          // it began a session
    std::size_t partial; // bytes of a frame it began and did not finish
};

class SimIdleClients : public SimLimits, public testing::WithParamInterface<Quiet> {};

TEST_P(SimIdleClients, GiveWayToAClientThatWaits) {
    FrameClient first;
    ASSERT_TRUE(first.connectTcp(sim.port()));
    if (GetParam().hello) {
        ASSERT_TRUE(first.hello());
        ASSERT_TRUE(first.command("gP", "1"));
    }
    const std::string frame = tervo::wire::encode(
        {0, FrameType::Command, 9, tervo::wire::commandPayload("ECHO", "never finished")});
    first.sendRaw(frame.substr(0, GetParam().partial));
    expectSecondClientServed();
    EXPECT_FALSE(first.receive(100ms));
    EXPECT_TRUE(first.closedByPeer());
}

// clang-format off
const Quiet kQuietClients[] = {
    {"ConnectsAndSaysNothing", false, 0},
    {"StopsInTheHeader",       false, 5},
    {"StopsInThePayload",      true,  12},
    {"AnswersNoLonger",        true,  0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SimIdleClients, testing::ValuesIn(kQuietClients),
                         [](const testing::TestParamInfo<Quiet>& tested) {
                             return tested.param.name;
                         });

TEST_F(SimLimits, AnIdleClientKeepsThePrinterWhileNobodyWaitsAndARunningCommandIsFinished) {
    // A console keeps its link open between commands typed minutes apart.
    FrameClient first;
    ASSERT_TRUE(first.connectTcp(sim.port()));
    ASSERT_TRUE(first.hello());
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(first.command("ECHO", "still here")->text, "still here");

    // A command that runs is no idleness: the waiting client comes after it.
    first.send(FrameType::Command, 50, tervo::wire::commandPayload("SLEEP", "1500"));
    expectSecondClientServed();
    const auto reply = first.awaitResponse(50);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
    EXPECT_FALSE(first.receive(100ms));
    EXPECT_TRUE(first.closedByPeer());
}

TEST_F(SimLimits, AStalledFrameIsDroppedAndWhatFollowsIsServed) {
    FrameClient client;
    ASSERT_TRUE(client.connectTcp(sim.port()));
    ASSERT_TRUE(client.hello());
    // A header that announces 100 bytes, and no more of it: kept, the next
    // command would only fill that frame's payload.
    const std::string header =
        tervo::wire::encode({0, FrameType::Command, 7, std::string(100, 'x')}).substr(0, 8);
    client.sendRaw(header);
    std::this_thread::sleep_for(1500ms);
    const auto reply = client.command("ECHO", "after the gap");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, "after the gap");
}

TEST_F(SimLimits, AClientThatNeverReadsIsDroppedAndTheNextOneServed) {
    FrameClient greedy;
    ASSERT_TRUE(greedy.connectTcp(sim.port()));
    ASSERT_TRUE(greedy.hello());
    const int small = 16 << 10;
    ::setsockopt(greedy.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // 32 MB of answers asked for, none read while asking.
    constexpr int kCommands = 2000;
    for (int i = 0; i < kCommands; ++i)
        greedy.send(FrameType::Command, static_cast<std::uint8_t>(i % 255 + 1),
                    tervo::wire::commandPayload("FILL", "16383"));
    int answers = 0;
    while (auto event = greedy.receive(2000ms))
        answers += event->frame.type == FrameType::Response;
    EXPECT_TRUE(greedy.closedByPeer());
    EXPECT_LT(answers, kCommands);

    FrameClient next;
    ASSERT_TRUE(next.connectTcp(sim.port()));
    ASSERT_TRUE(next.hello());
    EXPECT_EQ(next.command("ECHO", "next")->text, "next");
}

// Sizes at the protocol's limits, and one byte above them.
TEST_F(SimLimits, CommandsAboveTheLimitAreRefusedUnrun) {
    FrameClient client;
    ASSERT_TRUE(client.connectTcp(sim.port()));
    ASSERT_TRUE(client.hello());
    const std::string largest(tervo::wire::kMaxCommandText - 4, 'a'); // with "ECHO": the limit
    const auto atLimit = client.command("ECHO", largest);
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->code, 0);
    EXPECT_EQ(atLimit->text, largest);

    const auto above = client.command("ECHO", largest + "a");
    ASSERT_TRUE(above);
    EXPECT_EQ(above->code, 2);
    EXPECT_EQ(above->text, "");
    EXPECT_EQ(sim.executedCount("ECHO"), 1);
}

TEST_F(SimLimits, HelloWithAnotherSizeIsNotAnswered) {
    FrameClient client;
    ASSERT_TRUE(client.connectTcp(sim.port()));
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, tervo::wire::kMaxPayload}) {
        client.send(FrameType::Hello, 0, std::string(size, 'h'));
        EXPECT_FALSE(client.receive(300ms)) << size;
    }
    EXPECT_TRUE(client.hello());
}

// A command belongs to a session that HELLO began, and its sequence number
// runs from 1 (0 is HELLO's): one before HELLO, or with 0, is refused with a
// code and neither run nor logged, nor kept as the session's last answer.
struct OutsideASession {
    const char* name;
    bool hello;       // a session has begun before the command comes
    std::uint8_t seq; // the command's sequence number
    std::int32_t code;
};

class SimCommandsOutsideASession : public SimLimits,
                                   public testing::WithParamInterface<OutsideASession> {};

TEST_P(SimCommandsOutsideASession, AreRefusedUnrunAndTheSessionGoesOn) {
    const OutsideASession& c = GetParam();
    FrameClient client;
    ASSERT_TRUE(client.connectTcp(sim.port()));
    if (c.hello)
        ASSERT_TRUE(client.hello());
    const auto refused = client.command("sP", "6\t0", c.seq);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, c.code);
    EXPECT_EQ(refused->text, "");

    if (!c.hello)
        ASSERT_TRUE(client.hello());
    // The refused command left nothing: VatIncluded is still 1, and the same
    // seq in the session runs rather than being answered from memory.
    EXPECT_EQ(client.command("gP", "6", 1)->text, "6\t1");
    EXPECT_EQ(client.command("ECHO", "in the session", 2)->text, "in the session");
    EXPECT_EQ(sim.executedCount("sP"), 0);
    EXPECT_EQ(sim.executedCount("ECHO"), 1);
}

const OutsideASession kOutsideASession[] = {
    {"BeforeHello", false, 1, 3},
    {"BeforeHelloWithSeqZero", false, 0, 3},
    {"SeqZeroInASession", true, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, SimCommandsOutsideASession, testing::ValuesIn(kOutsideASession),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvel::test
