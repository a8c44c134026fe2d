/*
 * Turns the shared job state into what the progress dialog shows on each tick. tick() copies the
 * fields under the job lock and hands the copy to planTick. It then shows messages, ends the
 * dialog and writes back the bouncing position. runProgressTicks drives tick() in a loop without a
 * window. A waker installed by that loop lets the engine cut the 10 ms wait short.
 */
#include "jobs/progress_ticker.h"

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/messages.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace parvel {

namespace {
std::mutex wakerMutex;
std::function<void()> dialogWaker;
} // namespace

void setProgressDialogWaker(std::function<void()> waker) {
    std::lock_guard lock(wakerMutex);
    dialogWaker = std::move(waker);
}

// Under the mutex, so that a dialog that removes its waker on closing is
// never called afterwards.
void wakeProgressDialog() {
    std::lock_guard lock(wakerMutex);
    if (dialogWaker)
        dialogWaker();
}

TickPlan planTick(const TickSnapshot& s, int quiet, int bounce, std::int32_t& direction) {
    TickPlan plan;
    plan.pos = s.pos;
    if (s.cancelled) {
        plan.showCancel = true;
        plan.end = true;
    }
    if (s.badSettings) {
        plan.showSettings = true;
        plan.end = true;
    }
    // A zero position restarts the bounce upwards. A position outside 0..100 ends the dialog, and
    // the error is shown only when a result code is set and the job is not quiet.
    if (s.pos == 0) {
        direction = 1;
    } else if (s.pos < 0 || s.pos > 100) {
        plan.showError = s.resultCode != 0 && quiet == 0;
        plan.end = true;
    }
    if (plan.end)
        return plan;

    int pos = s.pos;
    // Example: at 99 going up the bar reaches 100 and turns down (direction 0); at 1 going down it
    // reaches 0 and turns up.
    if (bounce == 1) {
        pos += direction == 1 ? 1 : -1;
        if (pos >= 100) {
            pos = 100;
            direction = 0;
        } else if (pos <= 0) {
            pos = 0;
            direction = 1;
        }
        plan.storePosition = true;
    }
    plan.pos = pos;

    // With 3 of 10 counted the caption ends in "(3/10)".
    if (s.countTotal != 0) {
        char caption[256];
        std::snprintf(caption, sizeof caption, "%s (%lu/%lu)", cpText("Prebieha komunikácia..."),
                      static_cast<unsigned long>(s.countDone),
                      static_cast<unsigned long>(s.countTotal));
        plan.caption = caption;
    }

    // Setting the bar one step away and back makes it draw the new value at
    // once instead of animating towards it.
    if (pos < 100) {
        plan.bar[0] = pos + 1;
        plan.bar[1] = pos;
        plan.barCount = 2;
    } else {
        // At 100 there is no step above, so the bar goes to 99 and back.
        plan.bar[0] = pos;
        plan.bar[1] = pos - 1;
        plan.bar[2] = pos;
        plan.barCount = 3;
    }
    return plan;
}

ProgressTicker::ProgressTicker(WindowHandle owner, std::function<void()> endDialog)
    : owner_(owner), endDialog_(std::move(endDialog)) {}

int ProgressTicker::initialPosition() {
    LockJobState();
    // Truncated toward zero, as the ticks do.
    const int pos = static_cast<int>(jobState().progress);
    UnlockJobState();
    return pos;
}

TickPlan ProgressTicker::tick() {
    JobState& state = jobState();
    TickSnapshot s;
    std::string errorText;
    LockJobState();
    s.resultCode = state.resultCode;
    state.dialogReady = 1;
    notifyDialogReady();
    s.cancelled = state.cancelRequested == 1 && state.cancelAcknowledged == 1;
    s.badSettings = state.settingsInvalid == 1;
    s.progress = state.progress;
    s.pos = static_cast<int>(state.progress);
    s.countDone = state.countDone;
    s.countTotal = state.countTotal;
    // The error text is copied only for an out-of-range position, the only case in which planTick
    // can ask to show it.
    if (s.pos < 0 || s.pos > 100)
        errorText = state.errorText;
    UnlockJobState();

    TickPlan plan = planTick(s, state.quiet, progressBounce.load(), bounceDirection);

    bool ended = false;
    // Cancel, bad settings and the final end can each call this in one tick; endDialog_ still runs
    // at most once.
    const auto end = [&] {
        if (!ended && endDialog_)
            endDialog_();
        ended = true;
    };
    if (plan.showCancel) {
        ShowMessage(owner_, cpText("Upozornenie"), cpText("Operácia bola prerušená užívateľom"),
                    3009, kMbIconInformation);
        end();
    }
    if (plan.showSettings) {
        ShowMessage(owner_, cpText("Upozornenie"),
                    cpText("Prvé spustenie programu, alebo boli nastavenia programu poškodené. "
                           "Skontrolujte prosím svoje nastavenia."),
                    3010, kMbIconInformation);
        end();
        // The dialog is ended before the connection settings open.
        launchSettingsDialog(owner_);
    }
    if (plan.showError)
        ShowMessage(owner_, cpText("Chyba"), errorText.c_str(), s.resultCode, kMbIconWarning);
    if (plan.end) {
        end();
        return plan;
    }

    if (plan.storePosition) {
        LockJobState();
        // A worker's finished mark is never overwritten by the bar.
        if (state.progress == s.progress)
            state.progress = plan.pos;
        UnlockJobState();
    }
    return plan;
}

// Only the first press clears the acknowledgement; the abort thread is started on every press,
// while the lock is held.
void ProgressTicker::cancel() {
    JobState& state = jobState();
    LockJobState();
    if (state.cancelRequested == 0) {
        state.cancelRequested = 1;
        state.cancelAcknowledged = 0;
    }
    startAbortThread();
    UnlockJobState();
}

int runProgressTicks(WindowHandle owner,
                     const std::function<void(ProgressTicker&, const TickPlan&)>& afterTick) {
    constexpr auto kTick = std::chrono::milliseconds(10);
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    // The flag is set before notifying and the wait checks it, so a wake that arrives while a tick
    // runs is not lost.
    setProgressDialogWaker([&] {
        std::lock_guard lock(mutex);
        wake = true;
        woken.notify_one();
    });
    bool ended = false;
    ProgressTicker ticker(owner, [&ended] { ended = true; });
    for (;;) {
        const TickPlan plan = ticker.tick();
        if (ended)
            break;
        if (afterTick)
            afterTick(ticker, plan);
        std::unique_lock lock(mutex);
        woken.wait_for(lock, kTick, [&] { return wake; });
        wake = false;
    }
    // Removing the waker takes the waker mutex, so once this returns no call to the lambda can
    // still be touching these locals.
    setProgressDialogWaker(nullptr);
    return 0;
}

} // namespace parvel
