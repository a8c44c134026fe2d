#pragma once
// The printer's log: what happened to it, one record each, as a technician
// reads it with "gNLR": power-ups, failed commands, resets, closings, master
// resets, disconnections, service notices. Records are numbered from 1 and
// keep their numbers; the log keeps the last kCapacity of them. "rIR" with
// "-1<TAB>0" erases it.
//
// The records live in the table log_records of printer.db and are written in
// the transaction of the command that makes them (or on their own, outside a
// command).

#include "commands_shared.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervo::sim {

namespace printer_log {

constexpr std::int64_t kCapacity = 2000;

// What kind of event a record is; field 3 of the "gNLR" answer.
namespace kind {
constexpr std::string_view kPowerUp = "ZAPNUTIE";
constexpr std::string_view kError = "CHYBA";
constexpr std::string_view kReset = "RESET";
constexpr std::string_view kClosing = "UZAVIERKA";
constexpr std::string_view kMasterReset = "MRS";
constexpr std::string_view kDisconnect = "ODPOJENIE";
constexpr std::string_view kService = "SERVIS";
constexpr std::string_view kFiscal = "FISKALIZACIA";
constexpr std::string_view kLog = "LOG";
} // namespace kind

// Adds a record at the printer's time (or at `at`). The text is UTF-8 and
// kept in CP1250; field 2 of the answer is the time, "DD.MM.YYYY hh:mm:ss".
void record(Printer& printer, std::string_view kind, std::string_view textUtf8);
void recordAt(Printer& printer, const DateTime& at, std::string_view kind,
              std::string_view textUtf8);

// A command the printer refused, with its code and the text of parameter 17.
void recordFailure(Printer& printer, std::string_view command, int code,
                   std::string_view errorTextUtf8);

// Removes every record; the erase itself is then the log's first record.
void erase(Printer& printer);

// The answer of "gNLR" to the previous record number `previous`: 0 (and -2)
// ask for the first record. The answer is "NUM<TAB>TIME<TAB>KIND<TAB>TEXT",
// NUM being -1 for the last record and -2 when `previous` is no longer in
// the log (it was erased or pushed out meanwhile: start again). Nothing for
// an empty log or a record after the last.
std::optional<std::string> answerAfter(Printer& printer, std::int64_t previous);

std::int64_t count(Printer& printer);

} // namespace printer_log
} // namespace tervo::sim
