// Closings and reports from the printer's fiscal memory.
//   pXR                          -> "" (overview closing: the open day's totals, nothing booked)
//   pZR                          -> "NUMBER" (daily closing: books Z report NUMBER with the day's
//                                  totals, closes the business day, one closing less in 26)
//   pR   SEL<TAB>KIND<TAB>FIRST<TAB>LAST -> "" (starts a report in the background, PrinterState 8)
//        SEL 1: FIRST, LAST closing numbers 0..9999; SEL 2: dates DDMMYYYYhhmm
//        KIND 1 detailed interval, 2 interval, 3 summary statement
//   oP                           -> "PERCENT" (0..100; at 100 the report is printed and done)
//   cR                           -> "" (cancels the report)
// The closings are kept in the table z_reports of printer.db.

#include "command_args.h"
#include "commands_shared.h"
#include "cp1250.h"
#include "fm_history.h"
#include "param_catalogue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace tervo::sim {

namespace {

using namespace printer_state;

// Name of the stored entry for a running report, held as "startMs<TAB>durationMs<TAB>" followed by
// the four pR fields; a report counts as running only while this entry parses and the printer is
// in kProgress.
constexpr std::string_view kReportKey = "report";
// Counter of closing numbers: bookDailyClosing draws each new number from it with nextCounter, and
// lastClosingNumber reads its current value.
constexpr std::string_view kZNumber = "z_report";

// Creates z_reports on first use, so every reader and writer calls it first. closed_at holds the
// DDMMYYYYhhmmss text of the closing, and closed_key holds its minuteKey, which date-range reports
// filter on.
void ensureTable(Printer& printer) {
    printer.db().exec("CREATE TABLE IF NOT EXISTS z_reports (number INTEGER PRIMARY KEY, "
                      "business_day TEXT NOT NULL, closed_at TEXT NOT NULL, "
                      "closed_key INTEGER NOT NULL, receipts INTEGER NOT NULL, "
                      "voided INTEGER NOT NULL, total INTEGER NOT NULL, vat1 INTEGER NOT NULL, "
                      "vat2 INTEGER NOT NULL, vat3 INTEGER NOT NULL, vat4 INTEGER NOT NULL, "
                      "vat5 INTEGER NOT NULL)");
}

// Sums for one open day, one closing or a whole report; closings stays 0 for day totals and counts
// one per row in printReport.
struct Totals {
    std::int64_t closings = 0;
    std::int64_t receipts = 0;
    std::int64_t voided = 0;
    std::int64_t total = 0;
    std::array<std::int64_t, day_counter::kVatRates> vat{};

    // Adds the other sums field by field, so printReport can build the report's grand total one
    // closing at a time.
    void add(const Totals& other) {
        closings += other.closings;
        receipts += other.receipts;
        voided += other.voided;
        total += other.total;
        for (std::size_t i = 0; i < vat.size(); ++i)
            vat[i] += other.vat[i];
    }
};

// Reads the open day's counters, booking nothing. VAT counters are numbered from 1 but stored from
// index 0, so vat(1) lands in vat[0].
Totals dayTotals(const Printer& printer) {
    Totals totals;
    totals.receipts = printer.counter(day_counter::kReceipts);
    totals.voided = printer.counter(day_counter::kVoided);
    totals.total = printer.counter(day_counter::kTotal);
    for (int i = 1; i <= day_counter::kVatRates; ++i)
        totals.vat[static_cast<std::size_t>(i - 1)] = printer.counter(day_counter::vat(i));
    return totals;
}

// Prints the day's receipt counts and turnover; a VAT rate with zero turnover gets no line.
void printTotals(Printer& printer, const Totals& totals) {
    const std::size_t width = lineWidth(printer);
    printLine(printer, spread("Počet účteniek", std::to_string(totals.receipts), width));
    printLine(printer, spread("Zrušené účtenky", std::to_string(totals.voided), width));
    for (std::size_t i = 0; i < totals.vat.size(); ++i) {
        if (totals.vat[i] != 0)
            printLine(printer, spread(std::string("Obrat DPH ") + static_cast<char>('A' + i),
                                      money(totals.vat[i]), width));
    }
    printLine(printer, spread("Obrat celkom", money(totals.total), width));
}

// Turns the leading DDMMYYYY into a dotted date, for example "01022024" becomes "01.02.2024".
// Anything after eight characters is dropped, so a time-stamped text yields only its date.
std::string dotted(std::string_view ddmmyyyy) {
    return std::string(ddmmyyyy.substr(0, 2)) + '.' + std::string(ddmmyyyy.substr(2, 2)) + '.' +
           std::string(ddmmyyyy.substr(4, 4));
}

// Overview closings and reports of closings: filed in the text journal only.
JournalDocument reportDocument() {
    JournalDocument document;
    document.kind = journal_kind::kClosing;
    return document;
}

// Overview closing: it takes no arguments and works only in monitor state. It prints the open
// day's totals without booking or resetting anything; with no open day it prints a notice instead.
CommandResult printXReport(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (auto refused = refuseNewDocument(printer, false))
        return *refused;
    printUtf8(printer, "PREHĽADOVÁ UZÁVIERKA (X)");
    printUtf8(printer, printedDateTime(printerNow(printer)));
    if (auto day = businessDay(printer)) {
        printLine(printer, spread("Obchodný deň", dotted(*day), lineWidth(printer)));
        printTotals(printer, dayTotals(printer));
    } else {
        printUtf8(printer, "Obchodný deň nie je otvorený");
    }
    endDocument(printer, reportDocument());
    return ok();
}

// Daily closing. The checks run in this order: no arguments, monitor state, an open business day,
// fiscal memory left, then refuseNewDocument with true. Only after all of them pass is anything
// booked.
CommandResult printZReport(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    const auto day = businessDay(printer);
    if (!day)
        return refuse(refusal::kNoBusinessDay);
    // The parameter counts the closings that still fit; bookDailyClosing lowers it by one, so at 0
    // every further pZR is refused here.
    const std::int64_t remaining = printer.paramInt(state_param::kRemainingFiscalMemory);
    if (remaining <= 0)
        return refuse(refusal::kFiscalMemoryFull);
    if (auto refused = refuseNewDocument(printer, true))
        return *refused;

    // The closing is booked before it is printed, because printDailyClosing reads the row back
    // from z_reports by its number.
    const std::int64_t number = bookDailyClosing(printer, printerNow(printer));
    printDailyClosing(printer, number);
    return ok(std::to_string(number));
}

// A report in the background: when it started (host time, ms), how long it
// takes, and what was asked for.
struct Report {
    std::int64_t startMs = 0;
    std::int64_t durationMs = 0;
    // Set to 1 for a range of closing numbers or 2 for a range of dates; kind ranges from 1 to 3
    // as parseRequest checks.
    int selection = 0;
    int kind = 0;
    std::int64_t first = 0; // closing number, or minuteKey of a date
    std::int64_t last = 0;
    // The fields exactly as typed, kept for the printed heading.
    std::string firstText;
    std::string lastText;
};

// Uses Printer::Clock directly, not the printer's own time. Progress therefore follows elapsed
// host time even if the printer clock is set.
std::int64_t hostMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               Printer::Clock::now().time_since_epoch())
        .count();
}

// Validates a pR request. It serves both startReport and every reload of the stored request, so a
// stored request is checked again on each read. Any bad field or a reversed range returns nullopt;
// for example FIRST "12" with LAST "5" fails.
std::optional<Report> parseRequest(std::string_view selection, std::string_view kind,
                                   std::string_view first, std::string_view last) {
    Report report;
    auto sel = parseInt(selection, 1, 2);
    auto k = parseInt(kind, 1, 3);
    if (!sel || !k)
        return std::nullopt;
    report.selection = static_cast<int>(*sel);
    report.kind = static_cast<int>(*k);
    report.firstText = std::string(first);
    report.lastText = std::string(last);
    if (report.selection == 1) {
        // What the user typed: up to four digits, nothing else.
        auto number = [](std::string_view text) {
            // Rejects signs, spaces and more than four digits before parseInt sees the text; an
            // empty field passes this test and is left to parseInt.
            const bool digits =
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            return digits && text.size() <= 4 ? parseInt(text) : std::nullopt;
        };
        auto a = number(first);
        auto b = number(last);
        if (!a || !b || *a > *b)
            return std::nullopt;
        report.first = *a;
        report.last = *b;
    } else {
        auto a = parseDateTime(first, false);
        auto b = parseDateTime(last, false);
        // Date ranges are compared and stored as minuteKey values, matching the closed_key column
        // used by printReport.
        if (!a || !b || minuteKey(*a) > minuteKey(*b))
            return std::nullopt;
        report.first = minuteKey(*a);
        report.last = minuteKey(*b);
    }
    return report;
}

// Splits the stored entry on tabs and needs exactly six parts: start, duration and the four
// request fields. Any missing or unparsable part yields nullopt, which callers treat as no report
// running.
std::optional<Report> runningReport(const Printer& printer) {
    auto stored = printer.stored(kReportKey);
    if (!stored)
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t tab; (tab = stored->find('\t', start)) != std::string::npos; start = tab + 1)
        parts.push_back(stored->substr(start, tab - start));
    parts.push_back(stored->substr(start));
    if (parts.size() != 6)
        return std::nullopt;
    auto report = parseRequest(parts[2], parts[3], parts[4], parts[5]);
    auto startMs = parseInt(parts[0]);
    auto durationMs = parseInt(parts[1]);
    if (!report || !startMs || !durationMs)
        return std::nullopt;
    report->startMs = *startMs;
    report->durationMs = *durationMs;
    return report;
}

// Gives progress as a percentage of the stored duration. A duration of 0 or less is complete at
// once, and a start time ahead of the clock counts as 0 elapsed. Example: with 4000 ms duration
// and 1000 ms elapsed it returns 25; any result is capped at 100.
int progressOf(const Report& report) {
    if (report.durationMs <= 0)
        return 100;
    const std::int64_t elapsed = std::max<std::int64_t>(hostMs() - report.startMs, 0);
    return static_cast<int>(std::min<std::int64_t>(elapsed * 100 / report.durationMs, 100));
}

void printReportHeading(Printer& printer, const Report& report) {
    static constexpr const char* kKinds[] = {"PODROBNÁ INTERVALOVÁ UZÁVIERKA",
                                             "INTERVALOVÁ UZÁVIERKA", "SUMÁRNY VÝPIS Z FM"};
    // kind is 1 to 3 here because parseRequest allows no other value, so kind - 1 is a valid
    // index.
    printUtf8(printer, kKinds[report.kind - 1]);
    if (report.selection == 1)
        printUtf8(printer, "Uzávierky č. " + report.firstText + " - " + report.lastText);
    else
        printUtf8(printer, "Od " + dotted(report.firstText) + ' ' + report.firstText.substr(8, 2) +
                               ':' + report.firstText.substr(10, 2) + " do " +
                               dotted(report.lastText) + ' ' + report.lastText.substr(8, 2) + ':' +
                               report.lastText.substr(10, 2));
}

// Both ranges are inclusive, and rows come in closing-number order either way. Kind 3 prints only
// the grand total, kind 2 prints one line per closing with its turnover, and kind 1 prints each
// closing's full totals. All kinds accumulate the sum.
void printReport(Printer& printer, const Report& report) {
    ensureTable(printer);
    printReportHeading(printer, report);
    Statement select = printer.db().prepare(
        report.selection == 1
            ? "SELECT number, closed_at, receipts, voided, total, vat1, vat2, vat3, vat4, vat5 "
              "FROM z_reports WHERE number BETWEEN ? AND ? ORDER BY number"
            : "SELECT number, closed_at, receipts, voided, total, vat1, vat2, vat3, vat4, vat5 "
              "FROM z_reports WHERE closed_key BETWEEN ? AND ? ORDER BY number");
    select.bind(1, report.first).bind(2, report.last);
    const std::size_t width = lineWidth(printer);
    Totals sum;
    while (select.step()) {
        Totals one;
        one.closings = 1;
        one.receipts = select.columnInt(2);
        one.voided = select.columnInt(3);
        one.total = select.columnInt(4);
        // VAT columns start at index 5, right after total, in the order vat1, vat2 and so on.
        for (int i = 0; i < day_counter::kVatRates; ++i)
            one.vat[static_cast<std::size_t>(i)] = select.columnInt(5 + i);
        sum.add(one);
        if (report.kind == 3)
            continue;
        const std::string heading =
            "Z č. " + std::to_string(select.columnInt(0)) + "  " + dotted(select.columnBytes(1));
        if (report.kind == 2) {
            printLine(printer, spread(heading, money(one.total), width));
        } else {
            printUtf8(printer, heading);
            printTotals(printer, one);
        }
    }
    // An empty range prints a notice in place of the totals.
    if (sum.closings == 0) {
        printUtf8(printer, "Žiadne uzávierky v zadanom rozsahu");
    } else {
        printLine(printer, spread("Počet uzávierok", std::to_string(sum.closings), width));
        printTotals(printer, sum);
    }
}

// Files the report in the journal, drops the stored request and returns to monitor state. After
// this, oP and cR are refused with kNoProcess.
void endReport(Printer& printer) {
    endDocument(printer, reportDocument());
    printer.forget(kReportKey);
    setPrinterState(printer, kMonitor);
}

// The arguments are checked before the printer state, so a malformed request fails with
// kBadArgument in any state. Nothing is printed here: the report is printed only when oP, cR or
// settleReport finds it finished.
CommandResult startReport(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 4)
        return fail(kBadArgument);
    auto report = parseRequest(args.field(0), args.field(1), args.field(2), args.field(3));
    if (!report)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (auto refused = refuseNewDocument(printer, false))
        return *refused;
    // args.raw carries the four tab-separated fields, which runningReport later splits back out
    // alongside start and duration.
    printer.store(kReportKey, std::to_string(hostMs()) + '\t' +
                                  std::to_string(printer.reportDuration().count()) + '\t' +
                                  std::string(args.raw));
    setPrinterState(printer, kProgress);
    return ok();
}

CommandResult obtainProgress(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    auto report = runningReport(printer);
    // Both conditions are needed: kProgress without a readable stored request, or the reverse,
    // counts as no process.
    if (printerState(printer) != kProgress || !report)
        return refuse(refusal::kNoProcess);
    const int progress = progressOf(*report);
    // The call that reaches 100 prints the report, ends it and still answers "100"; a later oP is
    // refused.
    if (progress >= 100) {
        printReport(printer, *report);
        endReport(printer);
    }
    return ok(std::to_string(progress));
}

CommandResult cancelReport(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    auto report = runningReport(printer);
    if (printerState(printer) != kProgress || !report)
        return refuse(refusal::kNoProcess);
    // A cancel that comes after the end finds the report already printed.
    if (progressOf(*report) >= 100) {
        printReport(printer, *report);
    } else {
        // An unfinished cancel prints only the heading and an interruption line, no closings.
        printReportHeading(printer, *report);
        printUtf8(printer, "TLAČ PRERUŠENÁ");
    }
    endReport(printer);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("pXR", printXReport);
    table.add("pZR", printZReport);
    table.add("pR", startReport);
    table.add("oP", obtainProgress);
    table.add("cR", cancelReport);
});

} // namespace

// Returns the counter's current value as advanced by nextCounter in bookDailyClosing; the service
// events count closings from it.
std::int64_t lastClosingNumber(const Printer& printer) {
    return printer.counter(kZNumber);
}

// Prints a booked closing from its stored row. If the number has no row, it returns without
// printing or filing anything.
void printDailyClosing(Printer& printer, std::int64_t number) {
    ensureTable(printer);
    Statement select = printer.db().prepare(
        "SELECT business_day, closed_at, receipts, voided, total, vat1, vat2, vat3, vat4, vat5 "
        "FROM z_reports WHERE number = ?");
    select.bind(1, number);
    if (!select.step())
        return;
    const std::string day = select.columnBytes(0);
    const DateTime closedAt =
        parseDateTime(select.columnBytes(1), true).value_or(printerNow(printer));
    Totals totals;
    totals.receipts = select.columnInt(2);
    totals.voided = select.columnInt(3);
    totals.total = select.columnInt(4);
    for (int i = 0; i < day_counter::kVatRates; ++i)
        totals.vat[static_cast<std::size_t>(i)] = select.columnInt(5 + i);

    const std::size_t width = lineWidth(printer);
    printUtf8(printer, "DENNÁ UZÁVIERKA (Z)");
    printUtf8(printer, printedDateTime(closedAt));
    printLine(printer, spread("Číslo uzávierky", std::to_string(number), width));
    printLine(printer, spread("Obchodný deň", dotted(day), width));
    printTotals(printer, totals);

    // Unlike reportDocument, this journal entry is fiscal and carries the closing's number,
    // turnover, VAT and the business day it closes.
    JournalDocument document;
    document.kind = journal_kind::kClosing;
    document.fiscal = true;
    document.number = number;
    document.total = totals.total;
    document.vat = totals.vat;
    document.closesDay = day;
    endDocument(printer, document);
}

// Books a closing without checking fiscal memory itself; printZReport checks before calling. The
// day and its totals are read before closeBusinessDay runs, and a missing business day is stored
// as "00000000".
std::int64_t bookDailyClosing(Printer& printer, const DateTime& closedAt) {
    ensureTable(printer);
    const std::string day = businessDay(printer).value_or("00000000");
    const Totals totals = dayTotals(printer);
    const std::int64_t number = printer.nextCounter(kZNumber);
    Statement insert = printer.db().prepare(
        "INSERT INTO z_reports (number, business_day, closed_at, closed_key, receipts, voided, "
        "total, vat1, vat2, vat3, vat4, vat5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, number).bindText(2, day).bindText(3, ddmmyyyyhhmmss(closedAt));
    insert.bind(4, minuteKey(closedAt)).bind(5, totals.receipts).bind(6, totals.voided);
    insert.bind(7, totals.total);
    for (int i = 0; i < day_counter::kVatRates; ++i)
        insert.bind(8 + i, totals.vat[static_cast<std::size_t>(i)]);
    insert.run();
    fm_history::dailyClosing(printer, number, day, closedAt);

    // Example: with 1 closing left, the value becomes 0, the fiscal state is set and the next pZR
    // is refused.
    const std::int64_t remaining = printer.paramInt(state_param::kRemainingFiscalMemory) - 1;
    printer.setParamInt(state_param::kRemainingFiscalMemory, remaining);
    if (remaining == 0)
        printer.setParamInt(param::kFiscalState, 3); // no room for another closing
    closeBusinessDay(printer);
    return number;
}

// Finishes a report that has run its time and does nothing while one is still in progress. If the
// stored request cannot be read, the printer still leaves kProgress, with nothing printed.
void settleReport(Printer& printer) {
    if (printerState(printer) != kProgress)
        return;
    auto report = runningReport(printer);
    if (report && progressOf(*report) < 100)
        return;
    if (report)
        printReport(printer, *report);
    endReport(printer);
}

} // namespace tervo::sim
