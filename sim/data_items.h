#pragma once
// "gD" NUMBER<TAB>ARGUMENT reads one of the printer's numbered data items
// (32 the DKP, 33 the VAT identifier, 71..80 the record counts of the
// fiscal-memory tables, ...). Each command group registers the items it
// serves with a file-scope DataItemGroup; "gD" itself is defined once, here,
// so that groups do not replace each other's command:
//
//   const DataItemGroup kItems(71, 80, readRecordCount);
//
// An item number nobody serves, or an argument text without its TAB, is
// answered with code 2.

#include "dispatcher.h"

#include <cstdint>
#include <string_view>

namespace tervo::sim {

// Reads item `number` with the text after the first TAB of the argument.
using DataItemReader = CommandResult (*)(Printer& printer, std::int64_t number,
                                         std::string_view argument);

class DataItemGroup {
public:
    DataItemGroup(std::int64_t first, std::int64_t last, DataItemReader read);
};

} // namespace tervo::sim
