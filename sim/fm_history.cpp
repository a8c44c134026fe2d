/*
 * Turns events of the printer's history into fiscal-memory records and the matching log entries,
 * each built in the column order of its table's keys. Small helpers format dates, times and the
 * number of the next closing. dailyClosing also adds the day's total to a grand-total counter
 * before writing the closing. Everything is written through the printer, so it is kept or undone
 * together with the calling command's change.
 */
#include "fm_history.h"

#include "fiscal_memory.h"
#include "param_catalogue.h"
#include "printer_log.h"
#include "vat_rates.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tervo::sim::fm_history {

namespace {

// The table has seven VAT groups; the printer's rates fill the first ones.
constexpr int kFmVatGroups = 7;
// The counter that carries the running grand total from one closing to the next; here only
// dailyClosing reads and writes it.
constexpr std::string_view kGrandTotal = "fm.grand_total";

// Puts dots after the day and the month of an eight-character text; any other length is returned
// unchanged.
std::string dotted(const std::string& ddmmyyyy) {
    if (ddmmyyyy.size() != 8)
        return ddmmyyyy;
    return ddmmyyyy.substr(0, 2) + '.' + ddmmyyyy.substr(2, 2) + '.' + ddmmyyyy.substr(4);
}

// Date, time and the number of the next closing: how most records begin.
std::vector<std::string> stamped(const Printer& printer, const DateTime& at) {
    // With closing 4 the last one, a record made now carries 5.
    return {dateText(at), timeText(at), std::to_string(lastClosingNumber(printer) + 1)};
}

} // namespace

std::string dateText(const DateTime& t) {
    char text[16];
    // 16 bytes hold "DD.MM.YYYY" with its terminator; snprintf cuts anything longer.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
    return text;
}

std::string timeText(const DateTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

void dailyClosing(Printer& printer, std::int64_t number, const std::string& businessDay,
                  const DateTime& closedAt) {
    const std::int64_t total = printer.counter(day_counter::kTotal);
    // The sum of receipts of type 2 (refunds), written negated into the record.
    const std::int64_t refunds = printer.counter(day_counter::receiptType(2));
    // A stored 10000 and a day's total of 2500 give 12500, which becomes the new stored value.
    const std::int64_t grandTotal = printer.counter(kGrandTotal) + total;
    printer.setCounter(kGrandTotal, grandTotal);

    std::vector<std::string> values = {
        dateText(closedAt), timeText(closedAt), std::to_string(number), dotted(businessDay),
        money(total),       money(-refunds),    money(grandTotal)};
    const std::vector<vat::Rate> rates = vat::rates(printer);
    std::vector<std::string> vatAmounts;
    // Groups beyond day_counter::kVatRates get 0 gross, and groups beyond the configured rates get
    // 0 VAT; with three rates, groups 4 to 7 carry 0 VAT.
    for (int group = 1; group <= kFmVatGroups; ++group) {
        const std::int64_t gross =
            group <= day_counter::kVatRates ? printer.counter(day_counter::vat(group)) : 0;
        const std::int64_t vat =
            static_cast<std::size_t>(group) <= rates.size()
                ? vat::includedVat(gross, rates[static_cast<std::size_t>(group - 1)])
                : 0;
        values.push_back(money(gross));
        vatAmounts.push_back(money(vat));
    }
    // The VAT amounts follow all seven gross amounts, as the keys GROSS1..7 then VAT1..7 require.
    values.insert(values.end(), vatAmounts.begin(), vatAmounts.end());
    // The count fields in key order: receipts, discounts and their sum, refunds and their sum,
    // voided receipts and their sum, negative items and their sum, master resets, VAT changes.
    const std::vector<std::string> counts = {
        std::to_string(printer.counter(day_counter::kReceipts)),
        "0",
        money(0), // the printer gives no discounts
        std::to_string(printer.counter(day_counter::kRefunds)),
        money(refunds),
        std::to_string(printer.counter(day_counter::kVoided)),
        money(0), // a voided receipt books nothing
        "0",
        money(0), // nor are there negative items
        std::to_string(fiscal_memory::count(printer, fiscal_memory::table::kReset)),
        std::to_string(fiscal_memory::count(printer, fiscal_memory::table::kVat)),
    };
    values.insert(values.end(), counts.begin(), counts.end());
    // 7 + 14 + 11 = 32 values, one for each key of table 5.
    fiscal_memory::append(printer, fiscal_memory::table::kZReport, values);
    printer_log::recordAt(printer, closedAt, printer_log::kind::kClosing,
                          "Denná uzávierka č. " + std::to_string(number) + ", obrat " +
                              money(total));
}

void masterReset(Printer& printer, const DateTime& at) {
    fiscal_memory::append(printer, fiscal_memory::table::kReset, stamped(printer, at));
    printer_log::recordAt(printer, at, printer_log::kind::kMasterReset, "Master reset");
}

// Three stamped values plus the unplug date and time: the five keys of tables 7 to 9.
void disconnection(Printer& printer, int table, const DateTime& unplugged, const DateTime& at) {
    std::vector<std::string> values = stamped(printer, at);
    values.push_back(dateText(unplugged));
    values.push_back(timeText(unplugged));
    fiscal_memory::append(printer, table, values);
    static constexpr const char* kWhat[] = {"displeja", "tlačiarne", "fiškálnej pamäte"};
    // Table 7 names the display, 8 the printer, 9 the fiscal memory. The clamp keeps the index
    // within the three names for any other table number.
    printer_log::recordAt(
        printer, at, printer_log::kind::kDisconnect,
        std::string("Odpojenie ") +
            kWhat[std::clamp(table - fiscal_memory::table::kDisplayDisconnect, 0, 2)] + " od " +
            dateText(unplugged) + ' ' + timeText(unplugged));
}

// The reason goes only into the log; the record holds the stamp alone.
void serviceNotice(Printer& printer, const DateTime& at, std::string_view reasonUtf8) {
    fiscal_memory::append(printer, fiscal_memory::table::kServiceNotice, stamped(printer, at));
    printer_log::recordAt(printer, at, printer_log::kind::kService,
                          "Oznámenie potreby servisu: " + std::string(reasonUtf8));
}

} // namespace tervo::sim::fm_history
