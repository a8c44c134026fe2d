#pragma once
// "gD" NUMBER<TAB>...: data the printer keeps under a number (its identifiers,
// the record counts of the fiscal memory, ...). Each command group registers
// the numbers it owns with a file-scope reader, as it registers its commands:
//
//   namespace {
//   CommandResult readDkp(Printer& printer, const CommandArgs& args) { ... }
//   const DeviceDataReader kDkp(32, 32, readDkp);
//   }
//
// The handler gets the whole argument (field 0 is the number). A number
// nobody registered is answered with code 2.

#include "dispatcher.h"

namespace tervo::sim {

using DeviceDataHandler = CommandResult (*)(Printer&, const CommandArgs&);

class DeviceDataReader {
public:
    DeviceDataReader(int first, int last, DeviceDataHandler handler);
};

} // namespace tervo::sim
