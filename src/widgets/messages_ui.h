#pragma once
// Connects the Qt-free engine to the user interface: message boxes, calls
// from workers onto the user-interface thread, and the progress dialog.
// main() calls it once, on the user-interface thread, after QApplication.

namespace parvel {

void installUiHooks();

} // namespace parvel
