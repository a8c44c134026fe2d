// The service jobs as RunJob runs them: hostile and failing answers from the
// scripted fake printer, whole flows against the virtual printer.

#include "direct_command.h"
#include "job_test_support.h"

#include "cp1250.h"
#include "fake_printer.h"
#include "jobs/batch.h"
#include "service/service_events.h"
#include "service/service_job_data.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace parvel {
namespace {

using test::FakePrinter;
using test::JobHarness;
using test::SimProcess;

enum Job { kRead = 10, kConfirm = 11, kReset = 12, kPrintFirst = 55 };

// A line of the printer's commands.log: TAB, backslash and bytes outside
// 0x20..0x7E of the arguments escaped.
std::string logLine(const std::string& command, const std::string& arguments) {
    std::string line = command + '\t';
    for (const unsigned char c : arguments) {
        char escaped[8];
        if (c == '\t')
            std::snprintf(escaped, sizeof escaped, "\\t");
        else if (c == '\\')
            std::snprintf(escaped, sizeof escaped, "\\\\");
        else if (c < 0x20 || c > 0x7E)
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        else
            std::snprintf(escaped, sizeof escaped, "%c", c);
        line += escaped;
    }
    return line;
}

// Takes the job record as the dialog does: the event record cleared, a code
// of an earlier job gone, closeOnFailure as GetJobState left it.
ServiceEventRecord& prepareEvent(JobHarness& harness, int job, int index, const char* limit = "") {
    JobState& state = harness.prepare(job);
    state.resultCode = 0;
    state.errorText[0] = '\0';
    auto& record = jobDataAs<ServiceEventRecord>(state);
    std::memset(&record, 0, sizeof record);
    record.eventId = serviceEvents()[static_cast<std::size_t>(index)].id;
    std::strncpy(record.limitValue, limit, sizeof record.limitValue - 1);
    return record;
}

class ServiceJobFakeTest : public ::testing::Test {
protected:
    FakePrinter printer;
    JobHarness harness;
};

struct FailingStep {
    const char* name;
    int job;
    const char* failing; // the command that fails
    std::vector<std::string> sent;
};

void PrintTo(const FailingStep& c, std::ostream* os) {
    *os << c.name;
}

class ServiceJobFailure : public ServiceJobFakeTest,
                          public testing::WithParamInterface<FailingStep> {};

// The printer serves one client at a time: a job that fails must not keep it.
TEST_P(ServiceJobFailure, ClosesTheLinkAndLeavesNoRecord) {
    const FailingStep& c = GetParam();
    if (std::string(c.failing) != "gIR")
        printer.on("gIR", {0, "1\t10\t1825\tPopis\tSprava\t1"});
    printer.on(c.failing, {5, ""});
    printer.setErrorText(5, utf8ToCp1250("Neznámy parameter"));
    const auto& record = prepareEvent(harness, c.job, kInspectionEvent, "0");
    harness.run();
    EXPECT_EQ(jobState().resultCode, 5);
    EXPECT_EQ(printer.openLinks(), 0);
    EXPECT_EQ(record.complete, 0);
    EXPECT_STREQ(record.state, "");
    EXPECT_STREQ(record.eventId, "2");
    auto sent = printer.sent();
    sent.erase(std::remove_if(sent.begin(), sent.end(),
                              [](const std::string& s) { return s.rfind("gP ", 0) == 0; }),
               sent.end());
    EXPECT_EQ(sent, c.sent);
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Chyba 5");
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ServiceJobFailure,
    testing::Values(FailingStep{"Read", kRead, "gIR", {"gIR 2"}},
                    FailingStep{"Confirm", kConfirm, "aIR", {"aIR 2"}},
                    FailingStep{"ConfirmThenRead", kConfirm, "gIR", {"aIR 2", "gIR 2"}},
                    FailingStep{"Reset", kReset, "rIR", {"rIR 2\t0"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ServiceJobFakeTest, AnAnswerWithoutItsStateIsNoEvent) {
    printer.on("gIR", {0, "1\t10\t1825\tPopis\tSprava"});
    const auto& record = prepareEvent(harness, kRead, kBatteryEvent);
    harness.run();
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_EQ(record.complete, 0);
    EXPECT_EQ(printer.openLinks(), 0);
}

// A read cancelled while the printer answers shows nothing: neither this
// answer nor what an earlier job left.
TEST_F(ServiceJobFakeTest, CancelledReadLeavesNoRecord) {
    printer.on("gIR", {0, "1\t5\t10\tPopis\tSprava\t1"});
    auto& record = prepareEvent(harness, kRead, kBatteryEvent);
    std::strcpy(record.state, "1");
    record.complete = 1;
    printer.holdNext("gIR");
    std::thread canceller([&] {
        ASSERT_TRUE(printer.waitUntilHeld());
        LockJobState();
        jobState().cancelRequested = 1;
        UnlockJobState();
        printer.release();
    });
    harness.run();
    canceller.join();
    EXPECT_FALSE(jobSucceeded());
    EXPECT_EQ(record.complete, 0);
    EXPECT_STREQ(record.state, "");
}

TEST_F(ServiceJobFakeTest, PrintoutStopsAtAFailingLineWithoutEndingTheDocument) {
    auto& record = prepareEvent(harness, kPrintFirst, kBatteryEvent);
    ASSERT_TRUE(fillServiceEvent("1\t10\t1825\tPopis\tSprava\t0", record));
    std::strcpy(record.state, cpText("Neaktívna"));
    printer.on("pN", "Popis", {8, ""});
    harness.run();
    EXPECT_EQ(jobState().resultCode, 8);
    const auto sent = printer.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "eNF 1"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "gDT 4"), 0);
    EXPECT_EQ(sent.back().substr(0, 2), "gP"); // the error details, nothing more
    EXPECT_EQ(jobState().progress, 101.0);
    // The message says that the printer still holds the open document.
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Chyba 8");
    EXPECT_NE(cp1250ToUtf8(messages[0].text)
                  .find("Tlačiareň zostala v otvorenom nefiškálnom doklade. Ukončite ho príkazom "
                        "\"eNF\" (napríklad v konzole) alebo resetom tlačiarne."),
              std::string::npos)
        << cp1250ToUtf8(messages[0].text);
    EXPECT_EQ(printer.openLinks(), 0);
}

// A failure before "bNF" went through leaves no document open: no such note.
TEST_F(ServiceJobFakeTest, PrintoutThatFailsBeforeItsDocumentSaysNothingOfOne) {
    auto& record = prepareEvent(harness, kPrintFirst, kBatteryEvent);
    ASSERT_TRUE(fillServiceEvent("1\t10\t1825\tPopis\tSprava\t0", record));
    printer.on("bNF", {8, ""});
    harness.run();
    EXPECT_EQ(jobState().resultCode, 8);
    EXPECT_EQ(cp1250ToUtf8(jobState().errorText).find("nefiškálnom"), std::string::npos);
}

// Whole flows on the virtual printer.
class ServiceJobSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.start();
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }

    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
};

TEST_F(ServiceJobSimTest, ResetOfTheFiscalMemoryEventIsRefusedWithTheReason) {
    prepareEvent(*harness, kReset, kFiscalMemoryEvent, "0");
    harness->run();
    EXPECT_EQ(jobState().resultCode, 3);
    const auto messages = harness->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Chyba 3");
    EXPECT_NE(cp1250ToUtf8(messages[0].text).find("Rozšírený kód chyby : 0x00000A02"),
              std::string::npos)
        << cp1250ToUtf8(messages[0].text);
    EXPECT_NE(cp1250ToUtf8(messages[0].text).find("nie je možné resetovať"), std::string::npos);
}

// The printout as it reaches the printer: its 30 entries, of which the
// pseudo-commands and an empty second description line are not sent.
TEST_F(ServiceJobSimTest, PrintoutReachesThePrinterEntryByEntry) {
    ASSERT_TRUE(test::sendDirect(sim.tcpAddress(), "SIMEVENT", "1\t1900"));
    auto& record = prepareEvent(*harness, kRead, kBatteryEvent);
    harness->run();
    ASSERT_EQ(record.complete, 1);
    ServiceEventRecord shown = record;
    std::strcpy(shown.state, cpText("Aktívna"));

    JobState& state = harness->prepare(kPrintFirst + kBatteryEvent);
    jobDataAs<ServiceEventRecord>(state) = shown;
    harness->run();
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_TRUE(harness->messages().empty());

    const auto log = sim.commandsLog();
    const auto begin = std::find(log.begin(), log.end(), "bNF\t");
    ASSERT_NE(begin, log.end());
    const std::vector<std::string> printed(begin, log.end());
    std::vector<std::string> expected = {"bNF\t"};
    for (const std::string& line : serviceEventSheet(kBatteryEvent, shown))
        if (!line.empty())
            expected.push_back(logLine("pN", line));
    EXPECT_EQ(expected.size(), 1u + 24u);
    ASSERT_EQ(printed.size(), expected.size() + 3);
    EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + expected.size()),
              expected);
    EXPECT_EQ(printed[expected.size()], "gDT\t4");
    // The date line: DD-MM-YYYY hh:mm of the printer's clock.
    EXPECT_EQ(printed[expected.size() + 1].size(), 3u + 16u);
    EXPECT_EQ(printed[expected.size() + 1].substr(0, 3), "pN\t");
    EXPECT_EQ(printed[expected.size() + 2], "eNF\t1");

    const std::string paper = cp1250ToUtf8(sim.paperText());
    EXPECT_NE(paper.find("Servisné hodnoty z údržby"), std::string::npos);
    EXPECT_NE(paper.find("1900 dní"), std::string::npos);
    EXPECT_NE(paper.find("1825 dní"), std::string::npos);
    EXPECT_NE(paper.find("Aktívna"), std::string::npos);
}

} // namespace
} // namespace parvel
