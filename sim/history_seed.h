#pragma once
// Years of history in a moment, for tests, benchmarks and ./run: N business
// days of receipts, each closed by its daily closing, booked straight into the
// printer's memory as if they had happened on the N days before today. A new
// printer is fiscalized on the first of them (tables 1, 2 and 4).
//
// What a day books is what the printer's own commands would have booked: the
// day's totals, the closing's row for the reports and its fiscal-memory
// record, one closing less in parameter 26, and the log's power-up and
// closing records. Nothing is printed.
//
// Other command groups add their part of a day with a file-scope SeedHook,
// which runs after each day is booked, in the same transaction:
//
//   const SeedHook kJournals([](Printer& printer, const BookedDay& day) { ... });

#include "commands_shared.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervo::sim {

struct BookedItem {
    std::string text;          // CP1250
    std::int64_t quantity = 0; // thousandths
    std::int64_t price = 0;    // cents
    std::int64_t amount = 0;   // cents, quantity x price
    int vat = 1;               // VAT group 1..5
};

struct BookedReceipt {
    std::int64_t number = 0;
    int type = 1; // as FiscalReceiptType: 1 sale, 2 refund, ...
    bool voided = false;
    DateTime at;
    std::vector<BookedItem> items;
    std::int64_t total = 0; // cents
};

struct BookedDay {
    std::string businessDay; // DDMMYYYY
    DateTime opened;
    DateTime closed;
    std::vector<BookedReceipt> receipts;
    std::int64_t closingNumber = 0;
};

using BookedDayHook = void (*)(Printer& printer, const BookedDay& day);

class SeedHook {
public:
    explicit SeedHook(BookedDayHook hook);
};

// Books `days` days (at most as many as the fiscal memory has room for) and
// returns how many it booked. Nothing when the printer is not ready for it:
// it has closings already, or a day or a document is open. Runs in the
// caller's transaction.
std::optional<int> seedHistory(Printer& printer, int days);

constexpr int kMaxSeedDays = 100000;

} // namespace tervo::sim
