#pragma once
// The user interface's answers to a worker's questions about its window's
// controls (jobs/window_controls.h).

namespace parvel {

void installWindowControlReaders();

} // namespace parvel
