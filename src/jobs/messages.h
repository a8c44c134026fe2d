#pragma once
// Every message box of the program goes through ShowMessage.

#include "jobs/job_engine.h"

#include <functional>
#include <string>

namespace parvel {

// Style bits and results, with the values of the classic message-box API so
// that the codes read the same everywhere.
enum MessageStyle : unsigned {
    kMbOk = 0x00,
    kMbYesNo = 0x04,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    // The second button (No) is the default: for a question whose Yes cannot
    // be undone.
    kMbDefaultButton2 = 0x100,
};
enum MessageResult : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// caption and text in CP1250. Title: "%s %d" with a code, the caption alone
// with code 0. Returns the pressed button.
int ShowMessage(WindowHandle owner, const char* caption, const char* text, int code,
                unsigned style);

// Shows a box: owner, title and text (CP1250), style. Runs on the thread that
// called ShowMessage; the presenter of parvel_ui moves it to the UI thread.
using MessagePresenter =
    std::function<int(WindowHandle owner, const std::string& title, const std::string& text,
                      unsigned style)>;

// Replaces the presenter (the UI installs one; tests record). Returns the old one.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

} // namespace parvel
