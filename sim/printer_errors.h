#pragma once
// The printer's own result codes (positive; 0 is success). A failed command
// leaves its code in parameter 27 (ErrorExtension, "0x%08X") and a Slovak text
// in parameter 17 (ErrorString) until the next command succeeds.
// docs/virtual-printer.md lists the same table; keep both in step.

#include <string>

namespace tervo::sim {

enum PrinterError : int {
    kOk = 0,
    kUnknownCommand = 1,    // no such command
    kBadArgument = 2,       // missing, malformed or out-of-range argument
    kWrongState = 3,        // the command is not allowed in the printer's current state
    kReadOnlyParameter = 4, // "sP" on a parameter that cannot be written
    kUnknownParameter = 5,  // a parameter number this printer does not have
    kDayOpen = 6,           // refused while a business day is open
    kFiscalized = 7,        // refused after fiscalization
    kNoPaper = 8,           // paper out or cover open
    kMemoryFull = 9,        // fiscal memory, journal or bitmap memory full
    kStorageFailure = 10,   // the printer could not write its memory
    kCancelled = 11,        // a running operation was cancelled
    kNotFound = 12,         // the requested record, closing or block does not exist
};

// Slovak description of a code, UTF-8; an empty text for codes without one.
const char* printerErrorText(int code);

} // namespace tervo::sim
