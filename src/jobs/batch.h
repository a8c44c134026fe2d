#pragma once
// The batch executor and the link it drives.

#include "jobs/command_entry.h"

#include <tervocomm.h>

#include <atomic>

namespace parvel {

// The open link, null when none. Written by the worker only.
extern TervoLink* LinkHandle;
// 1 while the running job lets the cancel button abort a blocked library call.
// Atomic: the abort thread reads it while the worker may change it.
extern std::atomic<int> linkAbortable;

void RunBatch(CommandEntry* entries, int count, int ownsProgress);
void OpenLink();
void CloseLink();

// Copies field `fieldNumber` (from 1) of `source` separated by `separator`.
// `source` and `destination` may be the same buffer; destinationSize >= 1.
void ExtractField(const char* source, char* destination, unsigned destinationSize, int fieldNumber,
                  char separator = '\t');

void LockJobState();
void UnlockJobState();

// Called right after dialogReady was set to 1 (under the lock): a batch that
// waits for the dialog starts at once instead of at its next 10 ms poll.
void notifyDialogReady();

// Body of the short-lived thread started by each press of the cancel button.
void AbortThread();

} // namespace parvel
