#pragma once
// Helpers for workers that run their commands step by step and drive the
// progress value themselves.

namespace parvel {

// Runs one entry as its own batch (no progress of its own). True while the
// job may go on: the command succeeded, no cancel is pending, and "+++" did
// not find the connection settings unusable.
bool runStep(const char* command, const char* arguments = nullptr, char* response = nullptr,
             unsigned responseSize = 0);

// True while resultCode is 0, no cancel is pending and the settings were usable.
// A job that stops on unusable settings sends nothing more: its results would
// be whatever the buffers held before.
bool jobMayGoOn();
bool cancelPending();

void setProgress(double value);
// Raises progress by `step`, never above 100; a step that cannot be computed
// (a division by zero) reaches 100.
void raiseProgress(double step);

// Marks the job finished and acknowledges a pending cancel.
void finishJob();

// The end of a job that talks to the printer step by step: "---" when all
// went well, and the link closed whatever happened. A failed batch closes the
// link itself, but a failure of the job's own (a count that is no count, a
// file that cannot be written) or a cancel would otherwise leave it open.
void closeLinkAndFinish();

} // namespace parvel
