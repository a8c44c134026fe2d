// End to end: jobs built for the test, run by RunJob through the real
// tervocomm against tervo-sim on loopback, messages recorded.

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_table.h"
#include "jobs/messages.h"
#include "jobs/progress_ticker.h"
#include "sim_process.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace parvel::test {
namespace {

// The code under which run() installs each test's worker.
constexpr int kTestJob = 63;

// Overlaid on the job data with jobDataAs. The worker writes its answers there, and the test reads
// them after RunJob returns.
struct EchoResults {
    char echo[64];
    char model[64];
};

class LinkSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator fails gDT with code 8; PrintersFailureIsShownWithItsExtendedCodeAndText
        // relies on this.
        sim_.start({"--fail", "gDT=8"});
        folder_ = std::filesystem::path(sim_.workDir()) / "settings";
        std::filesystem::create_directories(folder_);
        settings::setStoreFolder(folder_);
        settings::setConnectionType(2);
        settings::setNetworkAddress(sim_.tcpAddress().c_str());
        // Each message is stored under mutex_ as one UTF-8 "title: text" string, so a whole
        // message compares as a single value.
        previous_ = setMessagePresenter(
            [this](WindowHandle, const std::string& title, const std::string& text, unsigned) {
                std::lock_guard lock(mutex_);
                shown_.push_back(cp1250ToUtf8(title) + ": " + cp1250ToUtf8(text));
                return int{kIdOk};
            });
    }
    void TearDown() override {
        setMessagePresenter(previous_);
        clearJobOverrides();
        settings::setStoreFolder({});
    }
    void run(JobWorker worker) {
        overrideJob({kTestJob, worker});
        GetJobState().jobCode = kTestJob;
        RunJob(nullptr);
    }
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

    SimProcess sim_;
    std::filesystem::path folder_;
    MessagePresenter previous_;
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

TEST_F(LinkSimTest, ResponsesReachTheJobData) {
    run([](void*) {
        auto& out = jobDataAs<EchoResults>(jobState());
        CommandEntry entries[] = {{"+++"},
                                  {"ECHO", "ahoj\tsvet", out.echo, sizeof out.echo},
                                  {"gP", "2", ResponseBuffer, kResponseBufferSize},
                                  {"---"}};
        RunBatch(entries, 4, 1);
        // Field 2 of the "gP 2" answer left in ResponseBuffer is copied into model. The test only
        // requires it to be non-empty.
        ExtractField(ResponseBuffer, out.model, sizeof out.model, 2);
    });
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_TRUE(shown().empty());
    const auto& out = jobDataAs<EchoResults>(jobState());
    EXPECT_STREQ(out.echo, "ahoj\tsvet");
    EXPECT_GT(std::strlen(out.model), 0u);
    EXPECT_EQ(sim_.executedCount("ECHO"), 1);
}

TEST_F(LinkSimTest, PrintersFailureIsShownWithItsExtendedCodeAndText) {
    run([](void*) {
        // gDT fails with 8, so the batch stops there: ECHO is never executed and the link is
        // closed.
        CommandEntry entries[] = {{"+++"}, {"gDT", "1"}, {"ECHO", "never"}, {"---"}};
        RunBatch(entries, 4, 1);
    });
    EXPECT_EQ(jobState().resultCode, 8);
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Chyba 8: Chýba papier alebo je otvorený kryt"
                           "\nRozšírený kód chyby : 0x00000008"
                           "\nRozšírený text chyby : Chýba papier alebo je otvorený kryt"});
    EXPECT_EQ(sim_.executedCount("ECHO"), 0);
    EXPECT_EQ(LinkHandle, nullptr); // closed after the failure
}

TEST_F(LinkSimTest, CancelAbortsACommandThePrinterIsStillWorkingOn) {
    std::thread user([this] {
        // Waits up to 1000 rounds of 5 ms for the simulator to start SLEEP, so the cancel arrives
        // while the 60000 command is still running.
        for (int i = 0; i < 1000 && sim_.executedCount("SLEEP") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ProgressTicker(nullptr, nullptr).cancel(); // the cancel button
    });
    run([](void*) {
        linkAbortable = 1;
        CommandEntry entries[] = {{"+++"}, {"SLEEP", "60000"}, {"---"}};
        RunBatch(entries, 3, 1);
    });
    user.join();
    // The aborted command is the cancel itself: no second message for it.
    EXPECT_EQ(jobState().resultCode, 0);
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Upozornenie 3009: Operácia bola prerušená užívateľom"}));
    EXPECT_EQ(LinkHandle, nullptr);
}

} // namespace
} // namespace parvel::test
