#pragma once
// A worker asks the window that started its job about one of its controls
// (the read job of the fiscal memory reads which table the page's combo box
// shows). The user interface answers on its own thread; without one (tools,
// Qt-free tests) there is nothing to ask.

#include "jobs/job_engine.h"

#include <functional>

namespace parvel {

// The selected position of combo box `controlId` in `window`; -1 when there is
// no window, no such combo box, or nothing is selected.
int comboSelection(WindowHandle window, int controlId);

using ComboSelectionReader = std::function<int(WindowHandle window, int controlId)>;
// The user interface installs its reader (installUiHooks); nullptr removes it.
void setComboSelectionReader(ComboSelectionReader reader);

} // namespace parvel
