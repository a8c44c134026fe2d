/*
 * Runs one job from start to end. RunJob resets the shared job record, finds the job's row and
 * starts its worker on a thread with the argument the row asks for. It then runs the progress
 * dialog on the calling thread, through the installed hooks or the built-in ticker. It returns
 * only after the worker and every abort thread have been joined. Workers share the record under
 * LockJobState. The hooks and the settings launcher are copied out under hooksMutex, so no lock is
 * held while a modal dialog runs.
 */
#include "jobs/job_engine.h"

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_table.h"
#include "jobs/messages.h"
#include "jobs/progress_ticker.h"

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace parvel {

std::atomic<std::int32_t> progressBounce{0};
std::int32_t bounceDirection = 1;

namespace {

JobState theJobState{};

std::mutex hooksMutex;
JobDialogHooks dialogHooks;
SettingsDialogLauncher settingsLauncher;

std::mutex abortMutex;
std::vector<std::thread> abortThreads;

// The list is swapped out under the lock and joined outside it, so startAbortThread is never
// blocked while a thread finishes.
void joinAbortThreads() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(abortMutex);
        threads.swap(abortThreads);
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace

JobState& jobState() {
    return theJobState;
}

// Unlike jobState, every call puts quiet back to 0 and closeOnFailure back to 1, so a caller that
// wants other values must set them after this call.
JobState& GetJobState() {
    theJobState.quiet = 0;
    theJobState.closeOnFailure = 1;
    return theJobState;
}

bool jobSucceeded() {
    LockJobState();
    const JobState& state = theJobState;
    // A cancel counts as failure only once acknowledged. With cancelRequested 1 and
    // cancelAcknowledged 0, the job still succeeds if resultCode is 0 and the settings were
    // usable.
    const bool succeeded = state.resultCode == 0 && state.settingsInvalid != 1 &&
                           !(state.cancelRequested == 1 && state.cancelAcknowledged == 1);
    UnlockJobState();
    return succeeded;
}

void setJobDialogHooks(JobDialogHooks hooks) {
    std::lock_guard lock(hooksMutex);
    dialogHooks = std::move(hooks);
}

void setSettingsDialogLauncher(SettingsDialogLauncher launcher) {
    std::lock_guard lock(hooksMutex);
    settingsLauncher = std::move(launcher);
}

int launchSettingsDialog(WindowHandle owner) {
    SettingsDialogLauncher launch;
    {
        std::lock_guard lock(hooksMutex);
        // The launcher is copied and called outside the lock, so the dialog it opens holds no
        // hooksMutex.
        launch = settingsLauncher;
    }
    return launch ? launch(owner) : 0;
}

void startAbortThread() {
    std::lock_guard lock(abortMutex);
    abortThreads.emplace_back(AbortThread);
}

int RunJob(WindowHandle window) {
    JobState& state = theJobState;
    // No worker is alive here, so these need no lock.
    state.cancelRequested = 0;
    state.cancelAcknowledged = 0;
    state.dialogReady = 0;
    state.settingsInvalid = 0;
    linkAbortable = 0;
    progressBounce = 0;
    state.countDone = 0;
    state.countTotal = 0;
    state.parentWindow = window;

    LockJobState();
    state.progress = 0.0;
    // A job that sends nothing must not report the outcome of the one before.
    state.resultCode = 0;
    state.errorText[0] = '\0';
    UnlockJobState();

    // Lives in this frame: RunJob returns only after the worker has ended.
    char journalBlock[kJournalBlockSize] = {};
    // This flag is read by the waitServingEvents predicate. It is set last by the worker, or at
    // once when no worker starts.
    std::atomic<bool> workerEnded{false};
    std::thread worker;

    const JobTableRow* row = findJob(state.jobCode);
    if (row != nullptr && row->worker != nullptr) {
        void* argument = nullptr;
        switch (row->argument) {
        case JobArgument::None:
            break;
        case JobArgument::Text:
            argument = const_cast<char*>(row->text);
            break;
        case JobArgument::ParentWindow:
            argument = window;
            break;
        case JobArgument::JournalBlock:
            // A size of kJournalNumberAt (5) keeps at most four command characters and their NUL
            // in bytes 0 to 4. The journal number then starts at offset 5 with seven bytes of
            // room.
            std::snprintf(journalBlock, kJournalNumberAt, "%s", row->text);
            std::snprintf(journalBlock + kJournalNumberAt, kJournalBlockSize - kJournalNumberAt,
                          "%s", row->journal);
            argument = journalBlock;
            break;
        }
        // Capturing workerEnded and journalBlock by reference holds only because RunJob joins this
        // thread before its frame ends.
        worker = std::thread([body = row->worker, argument, keep = row->keepsLinkOpen,
                              &workerEnded] {
            body(argument);
            // One rule for every job: a cancel between two commands, a
            // failure of the worker's own or a printout that stops part-way
            // leaves no link open behind the job.
            if (!keep)
                CloseLink();
            workerEnded = true;
            wakeProgressDialog();
        });
    } else {
        // With an unknown code or no worker, the record carries the error and progress -1.
        // workerEnded is set at once, so the wait below returns immediately.
        LockJobState();
        state.resultCode = -1;
        std::snprintf(state.errorText, sizeof state.errorText, "%s",
                      cpText("Príkaz nie je podporovaný v tejto verzii"));
        state.progress = -1.0;
        UnlockJobState();
        workerEnded = true;
    }

    JobDialogHooks hooks;
    {
        std::lock_guard lock(hooksMutex);
        hooks = dialogHooks;
    }
    const int result = hooks.runDialog ? hooks.runDialog(window) : runProgressTicks(window);

    int returned = result;
    if (result == kDialogNotCreated) {
        // A started worker finds the cancel before its first entry.
        LockJobState();
        // Setting dialogReady releases a RunBatch waiting for the dialog. cancelRequested then
        // makes it stop before its first entry.
        state.cancelRequested = 1;
        state.dialogReady = 1;
        notifyDialogReady();
        UnlockJobState();
        returned =
            ShowMessage(window, cpText("Chyba"), cpText("Vznikla chyba pri vytváraní dialogu!"),
                        3002, kMbIconWarning);
    }

    // Events are served before the join, so a worker waiting on the user-interface thread can
    // still end.
    if (hooks.waitServingEvents)
        hooks.waitServingEvents([&workerEnded] { return workerEnded.load(); });
    if (worker.joinable())
        worker.join();
    joinAbortThreads();
    return returned;
}

} // namespace parvel
