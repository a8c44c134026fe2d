#pragma once
// What the progress dialog does on each 10 ms tick, apart from the widgets:
// the planning is a pure function, the ticker adds the lock and the messages.

#include "jobs/job_engine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace parvel {

// The shared fields as the tick copies them under the lock.
struct TickSnapshot {
    int resultCode = 0;
    bool cancelled = false;   // cancel requested and acknowledged
    bool badSettings = false; // the link found the settings unusable
    double progress = 0.0;    // as read, to detect a change by the worker
    int pos = 0;              // progress truncated toward zero
    std::uint32_t countDone = 0;
    std::uint32_t countTotal = 0;
};

struct TickPlan {
    bool showCancel = false;    // message 3009
    bool showSettings = false;  // message 3010, then the connection settings
    bool showError = false;     // errorText under resultCode
    bool end = false;           // the dialog closes; nothing below applies
    bool storePosition = false; // write `pos` back into progress (bouncing bar)
    int pos = 0;
    std::string caption;    // CP1250; empty: leave the caption as it is
    int bar[3] = {0, 0, 0}; // positions to set, in order
    int barCount = 0;
};

// Steps after the snapshot: what to show, whether to end, the bounce, the
// caption and the bar. Changes bounceDirection as the dialog would.
TickPlan planTick(const TickSnapshot& snapshot, int quiet, int bounce, std::int32_t& direction);

// The dialog's logic around planTick: takes the snapshot, shows the messages
// (owned by `owner`), ends the dialog through `endDialog`, opens the
// connection settings, and stores the bouncing position.
class ProgressTicker {
public:
    ProgressTicker(WindowHandle owner, std::function<void()> endDialog);

    // The bar's position when the dialog opens.
    static int initialPosition();
    // One tick; returns the plan so that the dialog can show caption and bar.
    TickPlan tick();
    // The cancel button.
    void cancel();

private:
    WindowHandle owner_;
    std::function<void()> endDialog_;
};

// The running progress dialog installs a waker while it is open; the engine
// calls it when the worker has ended, so that the dialog's next tick comes at
// once instead of up to 10 ms later. The waker must not tick synchronously.
void setProgressDialogWaker(std::function<void()> waker);
void wakeProgressDialog();

// The progress dialog's logic without a window: ticks at once, then every
// 10 ms or as soon as the worker has ended, until the job has ended.
// `afterTick` (may be empty) runs on this thread after every tick that did not
// end the job: a command line draws its bar there, or presses cancel.
int runProgressTicks(WindowHandle owner,
                     const std::function<void(ProgressTicker&, const TickPlan&)>& afterTick = {});

} // namespace parvel
