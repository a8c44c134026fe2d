/*
 * Keeps fiscal-memory records as rows of fm_records in printer.db, one row per table and number,
 * with the values joined by ';'. Every function first rejects table numbers outside 1..kTables and
 * makes sure the table exists. append numbers a new record one past count, and record splits again
 * what recordText reads back.
 */
#include "fiscal_memory.h"

#include "printer.h"

#include <algorithm>

namespace tervo::sim::fiscal_memory {

namespace {

// One row per record; the values joined by ';' (which no value holds).
void ensureTable(Printer& printer) {
    // IF NOT EXISTS lets this run on every call; the primary key makes a duplicate table and
    // number fail at INSERT.
    printer.db().ensure("fm_records", {"CREATE TABLE IF NOT EXISTS fm_records (fm_table INTEGER "
                                       "NOT NULL, number INTEGER NOT NULL, fields BLOB NOT NULL, "
                                       "PRIMARY KEY (fm_table, number))"});
}

bool validTable(int table) {
    return table >= 1 && table <= kTables;
}

} // namespace

std::int64_t append(Printer& printer, int table, const std::vector<std::string>& values) {
    if (!validTable(table))
        return 0;
    ensureTable(printer);
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            joined += ';';
        // The value is copied before TAB and ';' are blanked, so the caller's values stay
        // unchanged. {"a;b", "c"} is stored as "a b;c", and record gives back two values.
        std::string value = values[i];
        std::replace_if(
            value.begin(), value.end(), [](char c) { return c == '\t' || c == ';'; }, ' ');
        joined += value;
    }
    // The new number follows the count: with records 1 to 3 in the table, the next one is 4.
    const std::int64_t number = count(printer, table) + 1;
    printer.db()
        .query("INSERT INTO fm_records (fm_table, number, fields) VALUES (?, ?, ?)")
        ->bind(1, table)
        .bind(2, number)
        .bindBlob(3, joined)
        .run();
    // An invalid table gives 0, a number no record has.
    return number;
}

std::int64_t count(Printer& printer, int table) {
    if (!validTable(table))
        return 0;
    ensureTable(printer);
    // Records are numbered 1, 2, ... without gaps: the highest number is the
    // count, and the key finds it without a walk through the table.
    Query select = printer.db().lookup("SELECT MAX(number) FROM fm_records WHERE fm_table = ?");
    select->bind(1, table);
    return select->step() ? select->columnInt(0) : 0;
}

std::optional<std::string> recordText(Printer& printer, int table, std::int64_t number) {
    if (!validTable(table))
        return std::nullopt;
    ensureTable(printer);
    Query select =
        printer.db().lookup("SELECT fields FROM fm_records WHERE fm_table = ? AND number = ?");
    select->bind(1, table).bind(2, number);
    if (!select->step())
        return std::nullopt;
    // The joined text is returned as stored, with ';' between values.
    return select->columnBytes(0);
}

std::optional<std::vector<std::string>> record(Printer& printer, int table, std::int64_t number) {
    if (!validTable(table))
        return std::nullopt;
    const auto text = recordText(printer, table, number);
    if (!text)
        return std::nullopt;
    const std::string& joined = *text;
    std::vector<std::string> values;
    std::size_t start = 0;
    // This is the same split as on TAB in the dispatcher: "a b;c" gives "a b" and "c", and an
    // empty text gives one empty value.
    for (;;) {
        const std::size_t end = joined.find(';', start);
        values.push_back(joined.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return values;
}

} // namespace tervo::sim::fiscal_memory
