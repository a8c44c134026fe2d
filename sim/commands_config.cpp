// The fiscal configuration: identifiers, header and trailer lines, VAT rates,
// and fiscalization.
//   gD   32<TAB>0 / 33<TAB>0   -> "DKP" / "VAT ID" (the bare text)
//   sU   DKP                   -> "" (1..29 bytes; after fiscalization only the DKP it holds)
//   sSFI VAT_ID                -> "" (0..29 bytes)
//   gHL  N / gTL N             -> "N<TAB>TEXT" (N 1..NumHeaderLines / NumTrailerLines)
//   sHL  L1<TAB>L2... / sTL    -> "" (line n from field n, at most 70 bytes; the rest empty)
//   gVE  N                     -> "N<TAB>FLAG<TAB>RATE" (N 1..NumVatRates; RATE as "20.00")
//   sVT  N;FLAG;RATE<TAB>...   -> "" (FLAG 1..5, RATE 0..100 with at most two decimals;
//                                 an empty argument changes nothing)
//   sFM                        -> "" (fiscalizes: FiscalState 2, fiscal memory tables 1 and 2)
// Setters work only in state 1; "sHL", "sTL", "sVT" and "sFM" not while a
// business day is open. Item numbers out of range: code 12; other bad
// arguments: code 2.

#include "command_args.h"
#include "commands_shared.h"
#include "cp1250.h"
#include "device_data.h"
#include "fiscal_memory.h"
#include "fm_history.h"
#include "param_catalogue.h"
#include "printer_log.h"
#include "receipt_texts.h"
#include "vat_rates.h"

#include <algorithm>
#include <cstdio>

namespace tervo::sim {

namespace {

using namespace printer_state;

// The refusal fiscalize() returns when the stored DKP is empty; it is checked only after the
// state, fiscal-state and open-day checks have passed.
constexpr Refusal kNoDkp{kWrongState, 0x0311, "DKP nie je nastavené, fiskalizácia nie je možná"};

// These are values of the FiscalState parameter: kPreFiscal is checked by fiscalized(), and
// fiscalize() writes kFiscal.
constexpr int kPreFiscal = 1;
constexpr int kFiscal = 2;
// These are parameter numbers, not counts: setLines() reads the parameter to learn how many header
// or trailer lines are allowed.
constexpr int kNumHeaderLines = 18;
constexpr int kNumTrailerLines = 19;
// The fiscal memory records the rates of the first seven VAT groups.
constexpr std::size_t kRecordedVatGroups = 7;

// Only bytes below 0x20 are rejected, so TAB, CR and LF are refused. CP1250 letters at 0x80 and
// above pass because of the unsigned cast. An empty text counts as printable.
bool printable(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Returns a refusal unless the printer is in the monitor state, meaning no document is open.
std::optional<CommandResult> refuseUnlessIdle(Printer& printer) {
    return refuseUnlessIn(printer, {kMonitor});
}

// Any nonzero DayOpened value counts as an open business day.
std::optional<CommandResult> refuseWhileDayOpen(Printer& printer) {
    if (printer.paramInt(param::kDayOpened) != 0)
        return fail(kDayOpen);
    return std::nullopt;
}

// Every FiscalState other than 1 counts as fiscalized, including 0 or an unexpected value.
bool fiscalized(const Printer& printer) {
    return printer.paramInt(param::kFiscalState) != kPreFiscal;
}

// Fiscal memory dates and times as the printer prints them.
// ---- Identifiers ----

CommandResult readIdentifier(Printer& printer, const CommandArgs& args) {
    // Only item 32 reads the DKP; any other item reads the VAT ID. The second field must be
    // exactly "0".
    if (args.fields.size() != 2 || args.field(1) != "0")
        return fail(kBadArgument);
    return ok(args.field(0) == "32" ? receipt_texts::dkp(printer) : receipt_texts::vatId(printer));
}

// Routes "gD" items 32 and 33 to readIdentifier.
const DeviceDataReader kIdentifiers(32, 33, readIdentifier);

CommandResult setDkp(Printer& printer, const CommandArgs& args) {
    const std::string_view dkp = args.raw;
    // Arguments are validated before the state, so a malformed DKP gets code 2 even while a
    // document is open.
    if (dkp.empty() || dkp.size() > receipt_texts::kMaxIdentifierLength || !printable(dkp))
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIdle(printer))
        return *refused;
    // The fiscal memory holds the DKP for good; writing it again (the whole
    // configuration is written at once) changes nothing.
    if (fiscalized(printer))
        return dkp == receipt_texts::dkp(printer) ? ok() : fail(kFiscalized);
    receipt_texts::setDkp(printer, std::string(dkp));
    return ok();
}

// Unlike the DKP, the VAT ID may be empty. It can also be changed after fiscalization and while a
// business day is open.
CommandResult setVatId(Printer& printer, const CommandArgs& args) {
    const std::string_view vatId = args.raw;
    if (vatId.size() > receipt_texts::kMaxIdentifierLength || !printable(vatId))
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIdle(printer))
        return *refused;
    receipt_texts::setVatId(printer, std::string(vatId));
    return ok();
}

// ---- Header and trailer lines ----

CommandResult getLine(Printer& printer, const CommandArgs& args, bool header) {
    const auto n = parseInt(args.raw);
    if (!n)
        return fail(kBadArgument);
    const auto lines =
        header ? receipt_texts::headerLines(printer) : receipt_texts::trailerLines(printer);
    // A number out of range gets code 12 and a non-number gets code 2. For example, "0" gives 12
    // and "x" gives 2.
    if (*n < 1 || *n > static_cast<std::int64_t>(lines.size()))
        return fail(kNotFound);
    // The response is the 1-based line number, a TAB, and the stored text, for example "3\tTEXT".
    return ok(std::to_string(*n) + '\t' + lines[static_cast<std::size_t>(*n - 1)]);
}

CommandResult setLines(Printer& printer, const CommandArgs& args, bool header) {
    for (const std::string& line : args.fields) {
        if (line.size() > receipt_texts::kMaxLineLength || !printable(line))
            return fail(kBadArgument);
    }
    // The checks run in a fixed order: each line's content is checked first (code 2), then the
    // field count against the parameter's value (code 12), and only then the printer's state and
    // the open day.
    if (static_cast<std::int64_t>(args.fields.size()) >
        printer.paramInt(header ? kNumHeaderLines : kNumTrailerLines))
        return fail(kNotFound);
    if (auto refused = refuseUnlessIdle(printer))
        return *refused;
    if (auto refused = refuseWhileDayOpen(printer))
        return *refused;
    if (header)
        receipt_texts::setHeaderLines(printer, args.fields);
    else
        receipt_texts::setTrailerLines(printer, args.fields);
    return ok();
}

// ---- VAT rates ----

CommandResult getVatEntry(Printer& printer, const CommandArgs& args) {
    const auto n = parseInt(args.raw);
    if (!n)
        return fail(kBadArgument);
    const auto rates = vat::rates(printer);
    if (*n < 1 || *n > static_cast<std::int64_t>(rates.size()))
        return fail(kNotFound);
    const vat::Rate& rate = rates[static_cast<std::size_t>(*n - 1)];
    return ok(std::to_string(*n) + '\t' + std::to_string(rate.flag) + '\t' + vat::rateText(rate));
}

// The index is zero-based into the current rate table and is taken from the item's 1-based N.
struct VatItem {
    std::size_t index;
    vat::Rate rate;
};

// A whole decimal number, however large: an item number beyond any group is
// out of range (code 12), not malformed.
bool wholeNumber(std::string_view text) {
    // A leading minus is allowed, so "-5" counts as a number and later fails the range check with
    // code 12. A lone "-" or an empty text is malformed.
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "N;FLAG;RATE"; nothing when it is malformed (code 2). N is 0 when it is a
// number out of any range.
std::optional<std::pair<std::int64_t, vat::Rate>> parseVatItem(std::string_view item) {
    // The item must contain exactly two semicolons. "1;1;20.00" passes, while "1;1" and "1;1;20;0"
    // give nothing.
    const std::size_t first = item.find(';');
    const std::size_t second = first == std::string_view::npos ? first : item.find(';', first + 1);
    if (second == std::string_view::npos || item.find(';', second + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view number = item.substr(0, first);
    if (!wholeNumber(number))
        return std::nullopt;
    // A whole number that parseInt cannot hold becomes 0, which the caller turns into code 12. For
    // example, "99999999999999999999;1;20" gives code 12.
    const std::int64_t n = parseInt(number).value_or(0);
    const auto flag = parseInt(item.substr(first + 1, second - first - 1), vat::flag::kNormal,
                               vat::flag::kInvoice);
    // The rate is kept in hundredths: "20.00" becomes 2000, and anything above 10000 (100%) is
    // malformed.
    const auto hundredths = parseMoney(item.substr(second + 1));
    if (!flag || !hundredths || *hundredths > 10000)
        return std::nullopt;
    return std::pair{n, vat::Rate{static_cast<int>(*flag), *hundredths}};
}

void recordVatChange(Printer& printer, const std::vector<vat::Rate>& rates) {
    // The record holds the date, the time and the number the next daily closing will get, followed
    // by seven rate texts and then seven flags. Groups beyond the table are left blank, so the
    // record always has 17 values.
    const DateTime now = printerNow(printer);
    std::vector<std::string> values = {fm_history::dateText(now), fm_history::timeText(now),
                                       std::to_string(lastClosingNumber(printer) + 1)};
    for (std::size_t i = 0; i < kRecordedVatGroups; ++i)
        values.push_back(i < rates.size() ? vat::rateText(rates[i]) : "");
    for (std::size_t i = 0; i < kRecordedVatGroups; ++i)
        values.push_back(i < rates.size() ? std::to_string(rates[i].flag) : "");
    fiscal_memory::append(printer, fiscal_memory::table::kVat, values);
}

CommandResult setVatTable(Printer& printer, const CommandArgs& args) {
    auto rates = vat::rates(printer);
    std::vector<VatItem> items;
    // An empty argument yields no items. The state checks still run, and nothing is written.
    if (!args.raw.empty()) {
        // Every item is parsed and range-checked before the printer is touched, so one bad item
        // leaves the whole table unchanged.
        for (const std::string& field : args.fields) {
            const auto item = parseVatItem(field);
            if (!item)
                return fail(kBadArgument);
            if (item->first < 1 || item->first > static_cast<std::int64_t>(rates.size()))
                return fail(kNotFound);
            items.push_back({static_cast<std::size_t>(item->first - 1), item->second});
        }
    }
    if (auto refused = refuseUnlessIdle(printer))
        return *refused;
    if (auto refused = refuseWhileDayOpen(printer))
        return *refused;
    bool changed = false;
    // Each item is compared with the table as already updated by earlier items, and for a repeated
    // group the last item wins. For example, "1;1;10.00<TAB>1;1;20.00" on a group that was 20.00
    // still counts as changed.
    for (const VatItem& item : items) {
        vat::Rate& rate = rates[item.index];
        changed = changed || rate.flag != item.rate.flag || rate.hundredths != item.rate.hundredths;
        rate = item.rate;
    }
    // A fiscal memory record is added only when a value actually differs, so resending the same
    // table adds nothing.
    if (changed) {
        vat::setRates(printer, rates);
        recordVatChange(printer, rates);
    }
    return ok();
}

// ---- Fiscalization ----

CommandResult fiscalize(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIdle(printer))
        return *refused;
    // An already fiscalized printer gets kFiscalized even while a day is open, because this check
    // comes first.
    if (fiscalized(printer))
        return fail(kFiscalized);
    if (auto refused = refuseWhileDayOpen(printer))
        return *refused;
    const std::string dkp = receipt_texts::dkp(printer);
    if (dkp.empty())
        return refuse(kNoDkp);
    if (auto refused = refuseNewDocument(printer, true))
        return *refused;

    // The same moment is used for the fiscal memory records and the printout, so their dates and
    // times match.
    const DateTime now = printerNow(printer);
    // The records are written while FiscalState is still 1, and the state is switched to fiscal
    // only afterwards.
    recordFiscalization(printer, now);
    printer.setParamInt(param::kFiscalState, kFiscal);
    const std::string vatId = receipt_texts::vatId(printer);

    printUtf8(printer, "FISKALIZÁCIA");
    printUtf8(printer, printedDateTime(now));
    // The stored identifiers are printed as raw bytes. The UTF-8 label is converted to CP1250
    // first, so the printed line is CP1250 throughout.
    printLine(printer, "DKP: " + dkp);
    printLine(printer, parvel::utf8ToCp1250("IČ DPH / DIČ: ") + vatId);
    endDocument(printer, true);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("sU", setDkp);
    table.add("sSFI", setVatId);
    table.add("gHL", [](Printer& p, const CommandArgs& a) { return getLine(p, a, true); });
    table.add("gTL", [](Printer& p, const CommandArgs& a) { return getLine(p, a, false); });
    table.add("sHL", [](Printer& p, const CommandArgs& a) { return setLines(p, a, true); });
    table.add("sTL", [](Printer& p, const CommandArgs& a) { return setLines(p, a, false); });
    table.add("gVE", getVatEntry);
    table.add("sVT", setVatTable);
    table.add("sFM", fiscalize);
});

} // namespace

// This function lives outside the anonymous namespace, so it can be called from other files as
// well as from fiscalize(). It appends the DKP record to the printer ID table, then the header
// record, then a log entry.
void recordFiscalization(Printer& printer, const DateTime& now) {
    const std::string dkp = receipt_texts::dkp(printer);
    const std::string vatId = receipt_texts::vatId(printer);
    fiscal_memory::append(printer, fiscal_memory::table::kPrinterId,
                          {fm_history::dateText(now), fm_history::timeText(now), dkp});
    // A missing currency symbol or serial number parameter becomes an empty field rather than
    // failing.
    std::vector<std::string> header = {fm_history::dateText(now),
                                       fm_history::timeText(now),
                                       "1",
                                       printer.param(param::kCurrSymbol).value_or(""),
                                       "",
                                       "1.00",
                                       printer.param(param::kSerialNumber).value_or("")};
    const auto lines = receipt_texts::headerLines(printer);
    // Exactly nine header lines are recorded: lines beyond nine are dropped, and fewer lines are
    // padded with empty fields.
    for (std::size_t i = 0; i < 9; ++i)
        header.push_back(i < lines.size() ? lines[i] : "");
    header.push_back(vatId);
    fiscal_memory::append(printer, fiscal_memory::table::kHeader, header);
    // The DKP is stored as CP1250 bytes, so it is converted to UTF-8 for the log text.
    printer_log::recordAt(printer, now, printer_log::kind::kFiscal,
                          "Fiškalizácia, DKP " + parvel::cp1250ToUtf8(dkp));
}

} // namespace tervo::sim
