#pragma once
// The message presenter of the user interface: a QMessageBox with Slovak
// button texts, shown on the user-interface thread.

#include "jobs/job_engine.h"

#include <string>

namespace parvel {

// owner: a QWidget* or null; title and text in CP1250; style: MessageStyle
// bits. Returns kIdOk, kIdYes or kIdNo. May be called from any thread.
int showMessageBox(WindowHandle owner, const std::string& title, const std::string& text,
                   unsigned style);

} // namespace parvel
