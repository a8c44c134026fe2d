#include "widgets/window_controls_ui.h"

#include "jobs/window_controls.h"
#include "widgets/ui_call.h"

#include <QComboBox>
#include <QWidget>

namespace parvel {

void installWindowControlReaders() {
    setComboSelectionReader([](WindowHandle window, int controlId) {
        // Asked from a worker: the widget is looked at on its own thread only.
        return runOnUiThread([window, controlId] {
            const auto* parent = static_cast<QWidget*>(window);
            const auto* combo = parent->findChild<QComboBox*>(QString::number(controlId));
            return combo != nullptr ? combo->currentIndex() : -1;
        });
    });
}

} // namespace parvel
