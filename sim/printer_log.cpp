/*
 * Keeps the printer's event log in the table log_records of the printer's database, creating the
 * table if needed before each use. Each record takes its number from the printer counter
 * log.number and stores its time as text and its message converted to CP1250. In the same call,
 * every row numbered kCapacity or more below the new one is deleted. answerAfter walks the log one
 * record at a time by number, using firstAfter both to find the record to answer and to tell
 * whether it is the last.
 */
#include "printer_log.h"

#include "commands_shared.h"
#include "cp1250.h"
#include "printer.h"

#include <algorithm>
#include <cstdio>

namespace tervo::sim::printer_log {

namespace {

constexpr std::string_view kNumberCounter = "log.number";

void ensureTable(Printer& printer) {
    printer.db().exec("CREATE TABLE IF NOT EXISTS log_records (number INTEGER PRIMARY KEY, "
                      "at TEXT NOT NULL, kind TEXT NOT NULL, text BLOB NOT NULL)");
}

std::string timeText(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year,
                  t.hour, t.minute, t.second);
    return text;
}

// A TAB would split the text into fields of the answer.
std::string answerable(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

std::optional<std::int64_t> firstAfter(Printer& printer, std::int64_t number) {
    Statement select = printer.db().prepare(
        "SELECT number FROM log_records WHERE number > ? ORDER BY number LIMIT 1");
    select.bind(1, number);
    return select.step() ? std::optional<std::int64_t>(select.columnInt(0)) : std::nullopt;
}

bool exists(Printer& printer, std::int64_t number) {
    Statement select = printer.db().prepare("SELECT 1 FROM log_records WHERE number = ?");
    select.bind(1, number);
    return select.step();
}

} // namespace

void recordAt(Printer& printer, const DateTime& at, std::string_view kind,
              std::string_view textUtf8) {
    ensureTable(printer);
    const std::int64_t number = printer.nextCounter(kNumberCounter);
    printer.db()
        .prepare("INSERT INTO log_records (number, at, kind, text) VALUES (?, ?, ?, ?)")
        .bind(1, number)
        .bindText(2, timeText(at))
        .bindText(3, kind)
        .bindBlob(4, answerable(parvel::utf8ToCp1250(textUtf8)))
        .run();
    // Trims to the newest kCapacity records: when number 2005 is written, rows up to 5 go, leaving
    // 6..2005.
    printer.db()
        .prepare("DELETE FROM log_records WHERE number <= ?")
        .bind(1, number - kCapacity)
        .run();
}

void record(Printer& printer, std::string_view kind, std::string_view textUtf8) {
    recordAt(printer, printerNow(printer), kind, textUtf8);
}

void recordFailure(Printer& printer, std::string_view command, int code,
                   std::string_view errorTextUtf8) {
    std::string text =
        "Príkaz " + std::string(command) + " odmietnutý, kód " + std::to_string(code);
    if (!errorTextUtf8.empty())
        text += ": " + std::string(errorTextUtf8);
    record(printer, kind::kError, text);
}

void erase(Printer& printer) {
    ensureTable(printer);
    printer.db().exec("DELETE FROM log_records");
    // The counter is not reset here; after the delete, the erase note is the only row.
    record(printer, kind::kLog, "Log vymazaný");
}

std::optional<std::string> answerAfter(Printer& printer, std::int64_t previous) {
    ensureTable(printer);
    // -2 is what the walk answers when it must restart, so it also starts from the first record.
    const bool fromStart = previous == 0 || previous == -2;
    // A number the log no longer holds: the walk starts again. One after the
    // last record is no record at all.
    if (!fromStart && !exists(printer, previous) && firstAfter(printer, previous))
        return std::string("-2\t\t\t");
    // With records 6..2005, previous 3 has been pushed out and was answered -2 above, while
    // previous 2005 is the last, so firstAfter finds nothing here.
    const auto number = firstAfter(printer, fromStart ? 0 : previous);
    if (!number)
        return std::nullopt;
    Statement select =
        printer.db().prepare("SELECT at, kind, text FROM log_records WHERE number = ?");
    select.bind(1, *number);
    select.step();
    // The last record is answered as -1 instead of its number, telling the reader to stop.
    const bool last = !firstAfter(printer, *number);
    return std::to_string(last ? -1 : *number) + '\t' + select.columnBytes(0) + '\t' +
           select.columnBytes(1) + '\t' + select.columnBytes(2);
}

std::int64_t count(Printer& printer) {
    ensureTable(printer);
    Statement select = printer.db().prepare("SELECT COUNT(*) FROM log_records");
    return select.step() ? select.columnInt(0) : 0;
}

} // namespace tervo::sim::printer_log
