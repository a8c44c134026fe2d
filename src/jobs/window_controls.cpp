/*
 * Holds a single process-wide combo reader behind a mutex, so that workers can call comboSelection
 * while the user interface installs or removes the reader.
 */
#include "jobs/window_controls.h"

#include <mutex>

namespace parvel {
namespace {

std::mutex readerMutex;
ComboSelectionReader reader;

} // namespace

int comboSelection(WindowHandle window, int controlId) {
    ComboSelectionReader read;
    {
        std::lock_guard lock(readerMutex);
        // The reader is copied under the lock and called after it is released, so a slow reader
        // never blocks its own replacement.
        read = reader;
    }
    return window != nullptr && read ? read(window, controlId) : -1;
}

void setComboSelectionReader(ComboSelectionReader replacement) {
    std::lock_guard lock(readerMutex);
    reader = std::move(replacement);
}

} // namespace parvel
