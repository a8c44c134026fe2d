#pragma once
// The shared job record, the job table and the dispatcher.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace parvel {

// A window of the user interface (a QWidget* in parvel_ui); opaque here.
using WindowHandle = void*;

// Large enough for the largest job layout: the configuration set with its
// 16384-character service text.
constexpr std::size_t kJobDataSize = 65536;

struct JobState {
    std::int32_t jobCode;
    std::int32_t resultCode;
    char errorText[1000];
    double progress;
    std::uint32_t countDone;
    std::uint32_t countTotal;
    std::int32_t cancelRequested;
    std::int32_t cancelAcknowledged;
    std::int32_t settingsInvalid;
    std::int32_t quiet;
    std::int32_t closeOnFailure;
    WindowHandle parentWindow;
    std::int32_t dialogReady;
    alignas(8) unsigned char jobData[kJobDataSize];
    unsigned char* fmBytes;
    std::int32_t fmLength;
};

// A job's view of `jobData` as its own layout.
template <class Layout> Layout& jobDataAs(JobState& state) {
    static_assert(sizeof(Layout) <= kJobDataSize);
    static_assert(std::is_trivially_copyable_v<Layout>);
    return *reinterpret_cast<Layout*>(state.jobData);
}

// 1 while the worker cannot tell how far it is. Atomic: the worker sets it
// while the dialog reads it on every tick.
extern std::atomic<std::int32_t> progressBounce;
// Direction of the bouncing bar; only the user-interface thread uses it.
extern std::int32_t bounceDirection;

// Sets quiet = 0 and closeOnFailure = 1 and returns the record.
JobState& GetJobState();

// The record itself, as the engine and the workers reach it (no resets).
JobState& jobState();

// Starts the worker of `jobCode`, runs the progress dialog modally until the
// job has finished and its worker has ended. Returns the dialog's result (0).
int RunJob(WindowHandle window);

// After RunJob: true when the job did its work on the printer. A job that
// failed, was cancelled, or found the connection settings unusable (the
// progress dialog has said so, and resultCode is still 0) did not; a page
// shows no results then.
bool jobSucceeded();

using JobWorker = void (*)(void* argument);

// The argument block of the journal jobs 40 to 43, built by RunJob: the
// command ("eJ" or "cJ") at offset 0, the journal number ("1" or "2") at 5.
constexpr std::size_t kJournalBlockSize = 12;
constexpr std::size_t kJournalNumberAt = 5;
inline const char* journalBlockCommand(const void* block) {
    return static_cast<const char*>(block);
}
inline const char* journalBlockNumber(const void* block) {
    return static_cast<const char*>(block) + kJournalNumberAt;
}

// How RunJob shows its progress dialog. The user interface installs hooks
// that run the Qt dialog; without them RunJob ticks the dialog's logic on
// the calling thread (tools, benchmarks, Qt-free tests).
struct JobDialogHooks {
    // Runs the progress dialog modally with `owner`; returns its result, or
    // kDialogNotCreated.
    std::function<int(WindowHandle owner)> runDialog;
    // Returns once `finished()` holds, serving the user-interface thread's
    // events meanwhile (a worker may be waiting for the user-interface thread).
    std::function<void(const std::function<bool()>& finished)> waitServingEvents;
};
constexpr int kDialogNotCreated = INT_MIN;
void setJobDialogHooks(JobDialogHooks hooks);

// Opens the connection settings dialog with `owner` after the progress dialog
// reported unusable settings. Nothing opens while none is installed.
using SettingsDialogLauncher = std::function<int(WindowHandle owner)>;
void setSettingsDialogLauncher(SettingsDialogLauncher launcher);
int launchSettingsDialog(WindowHandle owner); // 0 when no launcher is installed

// Starts AbortThread for one press of the cancel button; RunJob waits for
// every such thread before it returns.
void startAbortThread();

} // namespace parvel
