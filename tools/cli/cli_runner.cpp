#include "cli_runner.h"

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "jobs/progress_ticker.h"
#include "jobs/window_controls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace parvel::cli {

namespace {

std::atomic<bool> gInterrupted{false};
std::atomic<int> gComboAnswer{-1};
bool gBar = false;

// Stands in for the window a job was started from.
int gWindowStandIn = 0;

constexpr auto kBarEvery = std::chrono::milliseconds(100);

void watchSignals(sigset_t set) {
    for (;;) {
        int signal = 0;
        if (::sigwait(&set, &signal) != 0)
            continue;
        if (gInterrupted.exchange(true)) {
            // A second Ctrl-C ends the program at once; files being written
            // have no name yet, so nothing partial is left behind.
            std::_Exit(130);
        }
        // The running job's progress loop presses "Prerušiť" at its next
        // tick; a job that starts later does not start at all.
        wakeProgressDialog();
    }
}

void drawBar(int percent, std::uint32_t done, std::uint32_t total) {
    constexpr int kWidth = 30;
    percent = std::clamp(percent, 0, 100);
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    if (total != 0)
        std::fprintf(stderr, "\r[%s] %3d %%  %lu/%lu", bar, percent,
                     static_cast<unsigned long>(done), static_cast<unsigned long>(total));
    else
        std::fprintf(stderr, "\r[%s] %3d %%", bar, percent);
    std::fflush(stderr);
}

// The progress dialog's logic, ticked on the calling thread as the runtime
// does without a user interface, drawing a bar instead of the dialog.
int runProgressLoop(WindowHandle owner) {
    auto nextDraw = std::chrono::steady_clock::now();
    bool drawn = false;
    bool cancelPressed = false;
    runProgressTicks(owner, [&](ProgressTicker& ticker, const TickPlan& plan) {
        if (gInterrupted && !cancelPressed) {
            // Ctrl-C is the dialog's cancel button: the request, and the
            // abort of a library call that the job lets be aborted.
            ticker.cancel();
            cancelPressed = true;
        }
        if (gBar && std::chrono::steady_clock::now() >= nextDraw) {
            LockJobState();
            const std::uint32_t done = jobState().countDone;
            const std::uint32_t total = jobState().countTotal;
            UnlockJobState();
            drawBar(plan.pos, done, total);
            drawn = true;
            nextDraw = std::chrono::steady_clock::now() + kBarEvery;
        }
    });
    if (drawn) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    return 0;
}

std::string utf8(const char* cp1250) {
    return cp1250ToUtf8(cp1250);
}

} // namespace

void startSignalWatch() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread(watchSignals, set).detach();
}

bool interrupted() {
    return gInterrupted.load();
}

Outcome cancelledOutcome() {
    return {kCancelled, "Operácia bola prerušená užívateľom"};
}

Outcome failure(int code, const std::string& utf8Text) {
    return {code, utf8Text};
}

void installHeadless(bool progressBar) {
    gBar = progressBar && ::isatty(STDERR_FILENO) == 1;
    // The boxes a job shows have their codes and texts in the job's record as
    // well; the command line reports from there and shows no box.
    setMessagePresenter([](WindowHandle, const std::string&, const std::string&, unsigned style) {
        return (style & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
    });
    setComboSelectionReader([](WindowHandle window, int) {
        return window == &gWindowStandIn ? gComboAnswer.load() : -1;
    });
    JobDialogHooks hooks;
    hooks.runDialog = runProgressLoop;
    setJobDialogHooks(std::move(hooks));
}

void setComboAnswer(int position) {
    gComboAnswer = position;
}

Outcome runJob(int jobCode) {
    if (gInterrupted)
        return cancelledOutcome();
    JobState& state = GetJobState();
    state.jobCode = jobCode;
    state.quiet = 1;
    RunJob(&gWindowStandIn);
    LockJobState();
    // As jobSucceeded() reads a cancel; a command the cancel's abort broke off
    // is the cancel's too.
    const bool cancelled = state.cancelRequested == 1 &&
                           (state.cancelAcknowledged == 1 || state.resultCode != 0);
    const bool badSettings = state.settingsInvalid == 1;
    const int code = state.resultCode;
    const std::string text = state.errorText;
    UnlockJobState();
    if (cancelled)
        return cancelledOutcome();
    if (badSettings)
        return {kSettingsUnusable,
                utf8(cpText("Prvé spustenie programu, alebo boli nastavenia programu poškodené. "
                            "Skontrolujte prosím svoje nastavenia."))};
    if (code != 0)
        return {code, utf8(text.c_str())};
    return {};
}

} // namespace parvel::cli
