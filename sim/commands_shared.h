#pragma once
// What the printer's document and device commands share (commands_clock,
// _display, _documents, _receipts, _reports, _device): the printer states of
// parameter 1 and the refusals that go with them, printing with paper and
// journal accounting, the business day, and the texts of money and dates.
//
// The state lives in the printer's memory (parameters, counters, stored
// values), so an open day, receipt or report survives a restart as it would
// on a real printer. Handlers check everything before they change anything;
// what a handler that refuses has changed on the way is undone anyway.

#include "dispatcher.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tervo::sim {

// Values of parameter 1 (PrinterState).
namespace printer_state {
constexpr int kMonitor = 1;
constexpr int kFiscalReceipt = 2;
constexpr int kFiscalReceiptTotal = 3;
constexpr int kFiscalReceiptEnding = 4;
constexpr int kNonFiscal = 5;
constexpr int kProgress = 8;
} // namespace printer_state

// Parameters that follow the printer's state, beyond those of param_catalogue.h.
namespace state_param {
constexpr int kFiscalReceiptType = 5;
constexpr int kCoverOpen = 12;
constexpr int kRecEmpty = 13;
constexpr int kRecNearEnd = 14;
constexpr int kFontALineLength = 15;
constexpr int kNumVatRates = 20;
constexpr int kChangeDue = 21;
constexpr int kRemainingFiscalMemory = 26;
constexpr int kNumPayments = 36;
constexpr int kBJCleared = 41;
constexpr int kBJRead = 42;
constexpr int kTJCleared = 43;
constexpr int kTJRead = 44;
constexpr int kBJFreeSpace = 46;
constexpr int kBJSize = 47;
constexpr int kTJFreeSpace = 48;
constexpr int kTJSize = 49;
constexpr int kMediumCoverOpened = 50;
constexpr int kAutomaticDrawerOpening = 71;
} // namespace state_param

// Extended codes (parameter 27) of refusals, with their texts (parameter 17).
struct Refusal {
    int code;
    std::uint32_t extension;
    const char* textUtf8;
};
namespace refusal {
constexpr Refusal kNoDocument{kWrongState, 0x0301, "Nie je otvorený žiadny doklad"};
constexpr Refusal kDocumentOpen{kWrongState, 0x0302, "Najprv treba ukončiť otvorený doklad"};
constexpr Refusal kProcessRunning{kWrongState, 0x0303, "Prebieha tlač uzávierky na pozadí"};
constexpr Refusal kWrongPhase{kWrongState, 0x0304, "Príkaz nie je povolený v tejto fáze dokladu"};
constexpr Refusal kEmptyReceipt{kWrongState, 0x0305, "Účtenka neobsahuje žiadnu položku"};
constexpr Refusal kNoBusinessDay{kWrongState, 0x0306, "Obchodný deň nie je otvorený"};
constexpr Refusal kNoProcess{kWrongState, 0x0307, "Neprebieha žiadna operácia na pozadí"};
constexpr Refusal kReadOnlyFiscal{kWrongState, 0x0308,
                                  "Fiskálna pamäť je len na čítanie, účtenky nie je možné vydávať"};
constexpr Refusal kFiscalMemoryFull{kMemoryFull, 0x0901, "Fiskálna pamäť je plná"};
constexpr Refusal kJournalFull{kMemoryFull, 0x0902, "Elektronický žurnál je plný"};
} // namespace refusal

inline CommandResult refuse(const Refusal& r) {
    return fail(r.code, r.textUtf8, r.extension);
}

int printerState(const Printer& printer);
void setPrinterState(Printer& printer, int state);

// The number of the last daily closing, 0 before the first (defined with the
// reports).
std::int64_t lastClosingNumber(const Printer& printer);

// Finishes a background report whose time is up, as the printer would have
// done meanwhile (defined with the reports).
void settleReport(Printer& printer);

// Settles a finished report, then refuses unless the printer is in one of
// `allowed` states; the refusal says what stands in the way.
std::optional<CommandResult> refuseUnlessIn(Printer& printer, std::initializer_list<int> allowed);

// For commands that work in every state but while a report runs.
std::optional<CommandResult> refuseWhileBusy(Printer& printer);

// A new document needs paper and room in the journals (both for a fiscal one).
std::optional<CommandResult> refuseNewDocument(Printer& printer, bool fiscal);

// The printer's calendar (its clock is local time).
struct DateTime {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// What kind of document the journals file a printout as ("gDJI" field 1).
namespace journal_kind {
constexpr int kReceipt = 1;   // a fiscal receipt (sale, refund, invoice payment)
constexpr int kClosing = 2;   // a closing or a report of closings
constexpr int kCashIn = 3;    // receipt type 3
constexpr int kNonFiscal = 4; // a non-fiscal document
constexpr int kCashOut = 5;   // receipt type 4
constexpr int kOther = 6;     // fiscalization and the like
} // namespace journal_kind

// A document as the journals keep it. Every printed line is in the text
// journal; a fiscal document also leaves one record in the binary journal.
struct JournalDocument {
    int kind = journal_kind::kNonFiscal;
    bool fiscal = false;
    bool voided = false;
    int receiptType = 0;         // 1..5 for a receipt, else 0
    std::int64_t number = 0;     // the receipt's or the closing's number
    std::int64_t total = 0;      // cents, signed as booked
    std::array<std::int64_t, 5> vat{}; // cents per VAT group A..E
    // A daily closing: its business day (DDMMYYYY). Its printout ends the
    // journals' blocks of that day.
    std::string closesDay;
};

// Printing. Lines are CP1250; one wider than the paper goes on over more lines.
// Every printed line goes into the text journal too.
std::size_t lineWidth(const Printer& printer);
void printLine(Printer& printer, std::string_view cp1250);
void printUtf8(Printer& printer, std::string_view utf8);
// `left` and `right` (UTF-8) on one CP1250 line, `right` at the right edge.
std::string spread(std::string_view leftUtf8, std::string_view rightUtf8, std::size_t width);
// The end of a document: the trailer lines, the cut, and its filing in the
// journals. The short form files a non-fiscal document, or with `fiscal` one
// of kind kOther.
void endDocument(Printer& printer, const JournalDocument& document, bool cut = true);
void endDocument(Printer& printer, bool fiscal, bool cut = true);

// While it lives, what is printed goes into the journals only, dated `at`:
// days booked in the past, whose paper is long gone. One at a time.
class PrintingInThePast {
public:
    explicit PrintingInThePast(const DateTime& at);
    ~PrintingInThePast();
    PrintingInThePast(const PrintingInThePast&) = delete;
    PrintingInThePast& operator=(const PrintingInThePast&) = delete;
    void moveTo(const DateTime& at);
};
// The moment a line printed now carries: the printer's clock, or the booked
// moment while PrintingInThePast lives.
DateTime printingTime(const Printer& printer);

// Prints daily closing `number` as it was booked (the row the reports keep),
// with the moment it was closed, and ends the journals' blocks of its day
// (defined with the reports).
void printDailyClosing(Printer& printer, std::int64_t number);

// The paper roll: lines left on it (SIMPAPER), and parameters 13 and 14.
constexpr std::int64_t kRollLines = 20000;
constexpr std::int64_t kNearEndLines = 1000;
void setPaperLeft(Printer& printer, std::int64_t lines);

DateTime printerNow(const Printer& printer);
// The calendar of a moment of the printer's clock.
DateTime dateTimeAt(std::chrono::system_clock::time_point moment);
std::string ddmmyyyy(const DateTime& t);
std::string ddmmyyyyhhmmss(const DateTime& t);
std::string printedDateTime(const DateTime& t); // "DD.MM.YYYY hh:mm"
// DDMMYYYYhhmm or, with `seconds`, DDMMYYYYhhmmss; a date that exists, years 2000 to 2099.
std::optional<DateTime> parseDateTime(std::string_view text, bool seconds);
std::int64_t minuteKey(const DateTime& t); // YYYYMMDDhhmm, ordered as time
void setPrinterClock(Printer& printer, const DateTime& t);

// The business day: DDMMYYYY of its first document, nothing when none is open.
std::optional<std::string> businessDay(const Printer& printer);
// Opens the day on the printer's date, unless one is open; openBusinessDayOn
// on a given date (a day booked in the past).
void openBusinessDay(Printer& printer);
void openBusinessDayOn(Printer& printer, const DateTime& date);
void closeBusinessDay(Printer& printer);

// Writes a service notice into the fiscal memory for each service event that
// has become active since the printer last looked (defined with the service
// events).
void recordServiceNotices(Printer& printer);

// Totals of the open business day, in cents, kept in the printer's counters.
namespace day_counter {
constexpr std::string_view kReceipts = "day.receipts";
constexpr std::string_view kVoided = "day.voided";
constexpr std::string_view kTotal = "day.total";
constexpr std::string_view kRefunds = "day.refunds"; // how many refund receipts
constexpr int kVatRates = 5;
std::string vat(int index);         // "day.vat1" .. "day.vat5"
std::string receiptType(int index); // "day.type1" .. "day.type5"
} // namespace day_counter

// The daily closing (defined with the reports). bookDailyClosing keeps the
// open business day as closing number lastClosingNumber() + 1, at
// `closedAt`: its row for the reports, its record in the fiscal memory
// (table 5), one closing less in parameter 26; then it closes the day. The
// caller has checked that a day is open and that the fiscal memory has room.
std::int64_t bookDailyClosing(Printer& printer, const DateTime& closedAt);

// Fiscalization's records in the fiscal memory (tables 1 and 2, from the DKP,
// the header lines and the VAT identifier the printer has) and in its log
// (defined with the configuration).
void recordFiscalization(Printer& printer, const DateTime& at);

// Money in cents as "12.50" / "-0.05"; parsed from at most two decimals.
std::string money(std::int64_t cents);
std::optional<std::int64_t> parseMoney(std::string_view text);

} // namespace tervo::sim
