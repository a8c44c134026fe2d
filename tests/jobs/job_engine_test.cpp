// The job engine without widgets: RunJob with its own ticker, the tick's
// plan, ShowMessage's title, and the worker, the dialog and the abort racing.

#include "link_fixture.h"

#include "cp1250.h"
#include "jobs/job_steps.h"
#include "jobs/progress_ticker.h"
#include "widgets/ui_call.h"

#include <atomic>
#include <thread>

namespace parvel::test {
namespace {

using Op = FakePrinter::Op;
constexpr int kTestJob = 61; // unsupported in the program: free for tests

// Adds to LinkFixture a way to run one job code through RunJob and to build the cp1250 texts that
// recorded messages are compared with.
class JobEngineTest : public LinkFixture {
protected:
    // The worker is installed as the row for code only when it is non-null. Passing nullptr reruns
    // whatever row an earlier override left for that code. RunJob gets a null owner window.
    int run(JobWorker worker, int code = kTestJob) {
        if (worker != nullptr)
            overrideJob({code, worker});
        JobState& job = GetJobState();
        job.jobCode = code;
        return RunJob(nullptr);
    }
    std::string text(const char* utf8) { return utf8ToCp1250(utf8); }
};

// Only "a" and "b" appear in printer_.sent(). The "+++" and "---" entries around them are not
// listed there, as SuccessfulJobShowsNothing expects.
void fourEntryJob(void*) {
    CommandEntry entries[] = {{"+++"}, {"a"}, {"b"}, {"---"}};
    RunBatch(entries, 4, 1);
}

void failingJob(void*) {
    CommandEntry entries[] = {{"+++"}, {"x"}, {"---"}};
    RunBatch(entries, 3, 1);
}

TEST_F(JobEngineTest, UnsupportedCodesReportMinusOneAndStartNothing) {
    // The row for kTestJob exists but has no worker. run(nullptr, code) keeps it in place, so
    // kTestJob is expected to be reported exactly like the unknown codes.
    overrideJob({kTestJob, nullptr}); // a row whose worker is not built yet
    for (int code : {60, 0, -3, 65, kTestJob}) {
        SCOPED_TRACE(code);
        const auto before = messages().size();
        // RunJob returns 0 for each of these codes. The failure shows only as resultCode -1 and
        // one warning message per code.
        EXPECT_EQ(run(nullptr, code), 0);
        EXPECT_EQ(state().resultCode, -1);
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().back().title, text("Chyba -1"));
        EXPECT_EQ(messages().back().text, text("Príkaz nie je podporovaný v tejto verzii"));
        EXPECT_EQ(messages().back().style, unsigned{kMbIconWarning});
    }
    // Checked once after the loop: none of the five codes reached the printer.
    EXPECT_TRUE(printer_.calls().empty());
}

TEST_F(JobEngineTest, SuccessfulJobShowsNothing) {
    EXPECT_EQ(run(fourEntryJob), 0);
    EXPECT_EQ(state().resultCode, 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(JobEngineTest, FailureIsShownUnderItsCodeUnlessQuiet) {
    // "x" fails with 55. The printer's text for 55 and the second field of the "gP 27" answer both
    // end up in the message text.
    printer_.setErrorText(55, text("Chyba tlačiarne"));
    printer_.on("x", {55});
    printer_.on("gP", "27", {0, "27\t0x0000ABCD"});
    run(failingJob);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Chyba 55"));
    EXPECT_EQ(messages()[0].text, text("Chyba tlačiarne\nRozšírený kód chyby : 0x0000ABCD"));

    // Run directly so quiet can be set before RunJob. No second message appears, yet the code and
    // error text are still recorded.
    overrideJob({kTestJob, failingJob});
    JobState& job = GetJobState();
    job.jobCode = kTestJob;
    job.quiet = 1;
    RunJob(nullptr);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(state().resultCode, 55);
    EXPECT_EQ(std::string(state().errorText).rfind(text("Chyba tlačiarne"), 0), 0u);
}

TEST_F(JobEngineTest, UnusableSettingsShowTheFirstStartMessageAndOpenTheSettings) {
    // Connection type -1 makes the settings unusable. The launcher only records each owner it is
    // handed.
    settings::setConnectionType(-1);
    std::vector<WindowHandle> launched;
    setSettingsDialogLauncher([&](WindowHandle owner) {
        launched.push_back(owner);
        return 0;
    });
    run(fourEntryJob);
    // Removed before the checks, so a failing ASSERT cannot leave the fake launcher in place.
    setSettingsDialogLauncher(nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Upozornenie 3010"));
    EXPECT_EQ(messages()[0].style, unsigned{kMbIconInformation});
    EXPECT_EQ(launched.size(), 1u);
    // Unusable settings do not count as a printer error: the result stays 0 and nothing is sent.
    EXPECT_EQ(state().resultCode, 0);
    EXPECT_TRUE(printer_.calls().empty());
}

// A worker of several steps, as the subsystems build them: open, two reads,
// close. The reads must never run after "+++" found the settings unusable.
void steppedJob(void*) {
    setProgress(0.0);
    static char response[64];
    // The && chain stops at the first step that returns false, so a failed "+++" skips both reads
    // and "---".
    if (runStep("+++") && runStep("gP", "1", response, sizeof response) &&
        runStep("gP", "2", response, sizeof response))
        runStep("---");
    // finishJob runs whether or not the chain stopped early.
    finishJob();
}

TEST_F(JobEngineTest, SteppedJobStopsAtUnusableSettingsAndDoesNotCountAsDone) {
    settings::setConnectionType(-1);
    setSettingsDialogLauncher([](WindowHandle) { return 0; });
    run(steppedJob);
    setSettingsDialogLauncher(nullptr);
    EXPECT_TRUE(printer_.calls().empty());
    EXPECT_EQ(state().resultCode, 0);
    // Here resultCode is 0 while jobSucceeded is false, so success is judged on more than the
    // result code.
    EXPECT_FALSE(jobSucceeded());

    // Usable settings are restored, and the second run reaches both reads; "+++" and "---" again
    // stay out of sent().
    useEthernet();
    run(steppedJob);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"gP 1", "gP 2"}));
    EXPECT_TRUE(jobSucceeded());
}

// A job that sends nothing (a save from the buffer, a console syntax error)
// must not inherit the failure of the job before it.
TEST_F(JobEngineTest, AJobStartsWithoutThePreviousJobsError) {
    printer_.on("x", {55});
    run(failingJob);
    ASSERT_NE(state().resultCode, 0);
    // This worker only ends the job and sends nothing. Any nonzero result or error text here could
    // only have been left over from failingJob.
    run([](void*) { finishJob(); });
    EXPECT_EQ(state().resultCode, 0);
    EXPECT_STREQ(state().errorText, "");
    EXPECT_TRUE(jobSucceeded());
}

TEST_F(JobEngineTest, JournalJobsGetTheirArgumentBlock) {
    // These are statics because the worker lambda captures nothing. index is reset because the
    // statics survive between runs of this test.
    static std::string seen[4];
    static int index = 0;
    index = 0;
    const JobWorker record = [](void* argument) {
        seen[index++] =
            std::string(journalBlockCommand(argument)) + "/" + journalBlockNumber(argument);
        LockJobState();
        // Progress 101 is what planTick treats as finished, so this ends the job without sending
        // anything.
        jobState().progress = 101.0;
        UnlockJobState();
    };
    // Each journal row is copied and only its worker replaced, so RunJob still hands over the
    // row's own argument block. Codes 40 to 43 give eJ/1, eJ/2, cJ/1 and cJ/2, the same commands
    // the card jobs send.
    for (int code : {40, 41, 42, 43}) {
        const JobTableRow* row = findJob(code);
        ASSERT_NE(row, nullptr);
        JobTableRow replaced = *row;
        replaced.worker = record;
        overrideJob(replaced);
        run(nullptr, code);
    }
    EXPECT_EQ(seen[0], "eJ/1");
    EXPECT_EQ(seen[1], "eJ/2");
    EXPECT_EQ(seen[2], "cJ/1");
    EXPECT_EQ(seen[3], "cJ/2");
}

TEST_F(JobEngineTest, WorkerReachesTheUserInterfaceThreadThroughTheHook) {
    std::atomic<int> hooked{0};
    // The hook counts each call and runs it inline on the calling thread, in place of the user
    // interface thread.
    setUiCallHook([&](const std::function<int()>& call) {
        ++hooked;
        return call();
    });
    overrideJob({kTestJob, [](void*) {
                     const int answer = runOnUiThread([] { return 42; });
                     LockJobState();
                     jobState().resultCode = answer;
                     jobState().progress = 101.0;
                     UnlockJobState();
                 }});
    GetJobState().jobCode = kTestJob;
    // With quiet set and a successful result, the worker's runOnUiThread is expected to be the
    // only call that passes the hook.
    GetJobState().quiet = 1;
    RunJob(nullptr);
    setUiCallHook(nullptr);
    EXPECT_EQ(hooked.load(), 1);
    EXPECT_EQ(state().resultCode, 42);
}

TEST(ShowMessage, TitleCarriesTheCodeUnlessItIsZero) {
    std::vector<std::string> titles;
    const auto previous = setMessagePresenter(
        [&](WindowHandle, const std::string& title, const std::string&, unsigned) {
            titles.push_back(title);
            return int{kIdYes};
        });
    // ShowMessage returns the presenter's answer. A nonzero code is appended to the caption after
    // a space, negative codes included, as in "Chyba -10".
    EXPECT_EQ(ShowMessage(nullptr, "Chyba", "Nepodarilo sa", 3011, kMbIconWarning), kIdYes);
    ShowMessage(nullptr, "Upozornenie", "x", 0, kMbIconInformation);
    ShowMessage(nullptr, "Chyba", "x", -10, kMbIconWarning);
    const std::string longCaption(2000, 'c');
    // The 2000-character caption with its code appended comes back cut to a 1023-character title.
    ShowMessage(nullptr, longCaption.c_str(), "x", 1, kMbOk);
    setMessagePresenter(previous);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], "Chyba 3011");
    EXPECT_EQ(titles[1], "Upozornenie");
    EXPECT_EQ(titles[2], "Chyba -10");
    EXPECT_EQ(titles[3].size(), 1023u);
}

// --- the tick's plan ---

TickSnapshot at(int pos, int result = 0) {
    // pos and progress get the same value. 101 counts as finished, and -1 with result -1 as not
    // started, in the tests below.
    TickSnapshot s;
    s.pos = pos;
    s.progress = pos;
    s.resultCode = result;
    return s;
}

TEST(PlanTick, EndsOnFinishedOrNotStartedAndShowsErrorsUnlessQuiet) {
    std::int32_t direction = 1;
    // The arguments after the snapshot are the quiet flag, the bounce mode and direction, which
    // planTick reads and updates.
    EXPECT_FALSE(planTick(at(100), 0, 0, direction).end);
    EXPECT_TRUE(planTick(at(101), 0, 0, direction).end);
    EXPECT_FALSE(planTick(at(101), 0, 0, direction).showError);
    EXPECT_TRUE(planTick(at(101, 5), 0, 0, direction).showError);
    EXPECT_FALSE(planTick(at(101, 5), 1, 0, direction).showError);
    // A job that never started (progress -1, result -1) still shows its error.
    EXPECT_TRUE(planTick(at(-1, -1), 0, 0, direction).showError);

    TickSnapshot both = at(101, 7);
    both.cancelled = true;
    const TickPlan plan = planTick(both, 0, 0, direction);
    // A cancel and an error are not exclusive: both are shown and the tick still ends.
    EXPECT_TRUE(plan.showCancel && plan.showError && plan.end);
}

TEST(PlanTick, BarStepsAheadAndBackAndCaptionCounts) {
    std::int32_t direction = 1;
    TickSnapshot s = at(40);
    s.countDone = 3;
    s.countTotal = 10;
    const TickPlan mid = planTick(s, 0, 0, direction);
    // At 40 the bar is set to 41 and then back to 40. The caption carries countDone/countTotal as
    // (3/10).
    EXPECT_EQ(mid.barCount, 2);
    EXPECT_EQ(mid.bar[0], 41);
    EXPECT_EQ(mid.bar[1], 40);
    EXPECT_EQ(cp1250ToUtf8(mid.caption), "Prebieha komunikácia... (3/10)");
    // At 100 three steps, 100, 99 and 100, are planned. With no counts set, the caption stays
    // empty.
    const TickPlan full = planTick(at(100), 0, 0, direction);
    EXPECT_EQ(full.barCount, 3);
    EXPECT_EQ((std::vector<int>{full.bar[0], full.bar[1], full.bar[2]}),
              (std::vector<int>{100, 99, 100}));
    EXPECT_TRUE(full.caption.empty());
}

TEST(PlanTick, BounceSweepsUpAndDownAndRestartsUpwardAtZero) {
    // Each plan's pos feeds the next snapshot. Trace: seen[i] is i+1 up to 100 at i=99, then falls
    // by one to 0 at i=199, then rises to 1 at i=200.
    std::int32_t direction = 0;
    int pos = 0;
    std::vector<int> seen;
    for (int i = 0; i < 202; ++i) {
        const TickPlan plan = planTick(at(pos), 0, 1, direction);
        ASSERT_TRUE(plan.storePosition);
        pos = plan.pos;
        seen.push_back(pos);
    }
    EXPECT_EQ(seen[0], 1); // progress 0 turns the bar upward
    EXPECT_EQ(seen[99], 100);
    EXPECT_EQ(seen[100], 99);
    EXPECT_EQ(seen[199], 0);
    EXPECT_EQ(seen[200], 1);
}

// --- threads racing (also run under ThreadSanitizer) ---

void manyBatchesJob(void*) {
    // Each pass reads cancelRequested and sets progress under one lock; a requested cancel stops
    // the loop before the next batch.
    for (int i = 0; i < 50; ++i) {
        CommandEntry entries[] = {{"+++"}, {"a"}, {"b"}, {"---"}};
        RunBatch(entries, 4, 0);
        LockJobState();
        const int cancelled = jobState().cancelRequested;
        jobState().progress = i;
        UnlockJobState();
        if (cancelled == 1)
            break;
        // progressBounce is written here while the ticker may read it, which is part of the race
        // under test.
        progressBounce = i % 2;
    }
    // Progress 101 ends the job. cancelAcknowledged is set only when a cancel was seen.
    LockJobState();
    jobState().progress = 101.0;
    if (jobState().cancelRequested == 1)
        jobState().cancelAcknowledged = 1;
    UnlockJobState();
}

TEST_F(JobEngineTest, WorkerTickerAndAbortThreadsRaceWithoutHarm) {
    overrideJob({kTestJob, [](void* argument) {
                     linkAbortable = 1;
                     manyBatchesJob(argument);
                 }});
    std::atomic<bool> stop{false};
    // A second "user" pressing cancel while the job runs.
    std::thread presser([&] {
        // The ticker has no window or owner and is used only for its cancel. The loop starts up to
        // 2000 abort threads 200 microseconds apart and cancels once, at i == 1000.
        ProgressTicker ticker(nullptr, nullptr);
        for (int i = 0; !stop && i < 2000; ++i) {
            startAbortThread();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (i == 1000)
                ticker.cancel();
        }
    });
    GetJobState().jobCode = kTestJob;
    RunJob(nullptr);
    // RunJob has returned, so stop ends the presser's loop before it is joined.
    stop = true;
    presser.join();
    // Threads the presser started after RunJob had joined its own.
    RunJob(nullptr);
    // The fake printer must report no misuse after all the racing.
    EXPECT_EQ(printer_.misuse(), 0);
}

} // namespace
} // namespace parvel::test
