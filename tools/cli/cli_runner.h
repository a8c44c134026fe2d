#pragma once
// Running the window's jobs without a window: the job runtime's own engine
// (RunJob) with a progress loop that draws a bar on a terminal instead of the
// dialog, message boxes kept instead of shown, and Ctrl-C as "Prerušiť".

#include <string>

namespace parvel::cli {

// A job's outcome in the window's terms: its code (0 success) and its text
// (UTF-8; the runtime's texts are CP1250).
struct Outcome {
    int code = 0;
    std::string text;
    bool ok() const { return code == 0; }
};

// The code of a cancel ("Operácia bola prerušená užívateľom") and of unusable
// connection settings.
constexpr int kCancelled = 3009;
constexpr int kSettingsUnusable = 3010;
// The command line is incomplete or holds a bad value; nothing was sent.
constexpr int kUsageCode = 3067;

// Once, first thing in main(), before any thread is started: blocks SIGINT and
// SIGTERM in every thread and starts the thread that turns them into a cancel.
void startSignalWatch();
// True once Ctrl-C (or SIGTERM) arrived; no further job starts then.
bool interrupted();
Outcome cancelledOutcome();

// Installs the headless progress loop and the message keeper. `progressBar`:
// draw a bar with counts on stderr (only when stderr is a terminal).
void installHeadless(bool progressBar);

// Runs job `jobCode` with the job data as the caller left it. The window
// handle given to the job is a stand-in that answers the job's questions
// about the window's controls (setComboAnswer).
Outcome runJob(int jobCode);
// What combo box questions of a job get (the fiscal-memory read asks which table).
void setComboAnswer(int position);

// A failure of the command line itself (a check before any job), with a code.
Outcome failure(int code, const std::string& utf8Text);

} // namespace parvel::cli
