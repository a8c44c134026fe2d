#pragma once
// The printer's fiscal memory: ten tables of records that are appended and
// never changed, numbered 1 to 10 as "gFTH", "gFTR" and "gD" 71..80 carry
// them. Every event that a fiscal printer must record writes here, whichever
// command group causes it:
//   1 the register's DKP (fiscalization)      6 journal digests of closed blocks
//   2 the fiscal memory header (fiscalization) 7, 8, 9 display, printer and FM
//   3 master resets                              disconnections
//   4 VAT rate changes                          10 service notices
//   5 daily closings (Z reports)
// Values are CP1250 texts in the table's column order (the keys that "gFTH"
// answers); they hold no TAB and no ';', which delimit them in the answers.
// The records live in the table fm_records of printer.db and are written in
// the transaction of the command that makes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervo::sim {

class Printer;

namespace fiscal_memory {

constexpr int kTables = 10;
namespace table {
constexpr int kPrinterId = 1;
constexpr int kHeader = 2;
constexpr int kReset = 3;
constexpr int kVat = 4;
constexpr int kZReport = 5;
constexpr int kDigest = 6;
constexpr int kDisplayDisconnect = 7;
constexpr int kPrinterDisconnect = 8;
constexpr int kFmDisconnect = 9;
constexpr int kServiceNotice = 10;
} // namespace table

// Appends a record to table 1..10 and returns its number (from 1). A TAB or
// ';' inside a value is replaced by a blank, so the answers stay parseable.
std::int64_t append(Printer& printer, int table, const std::vector<std::string>& values);

// Records in table 1..10 (0 for any other number).
std::int64_t count(Printer& printer, int table);

// Record `number` (from 1) of a table, or nothing.
std::optional<std::vector<std::string>> record(Printer& printer, int table, std::int64_t number);
// The same as its values joined by ';', as "gFTR" answers them (and as they
// are kept).
std::optional<std::string> recordText(Printer& printer, int table, std::int64_t number);

// The field keys of table 1..10 in column order, as "gFTH" answers them
// (empty for any other number). A record's values follow this order.
const std::vector<std::string_view>& fieldKeys(int table);

} // namespace fiscal_memory
} // namespace tervo::sim
