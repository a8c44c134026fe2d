// Fiscal receipts, following the printer states of parameter 1:
// 1 monitor -bFR-> 2 receipt -pRT (part)-> 3 total -pRT (rest)/pRV-> 4 ending -eFR-> 1.
//   bFR  [TYPE]                        -> "NUMBER" (TYPE 1..5 as FiscalReceiptType, default 1;
//                                         the first receipt of a day opens the business day)
//   pRI  TEXT<TAB>QTY<TAB>PRICE<TAB>VAT -> "AMOUNT" (state 2; QTY up to 3 decimals, PRICE up to
//                                         2, '.' as the point; VAT index 1..NumVatRates)
//   pRS                                 -> "SUBTOTAL" (state 2)
//   pRT  [AMOUNT][<TAB>PAYMENT]         -> "STILL_DUE<TAB>CHANGE" (states 2, 3; no AMOUNT pays
//                                         what is due; PAYMENT 1..NumPayments, 1 = cash)
//   pRM  TEXT                           -> "" (states 2, 3, 4: a message line)
//   pRV                                 -> "" (states 2, 3: voids the receipt)
//   eFR  [1|0]                          -> "" (state 4: books it and ends it; "0": no cut)
// Money is in units with two decimals ("12.50") on the wire, in cents inside.

#include "command_args.h"
#include "commands_shared.h"
#include "param_catalogue.h"

#include <algorithm>

namespace tervo::sim {

namespace {

using namespace printer_state;

constexpr std::string_view kNumber = "receipt.number";
constexpr std::string_view kTotal = "receipt.total";
constexpr std::string_view kPaid = "receipt.paid";
constexpr std::string_view kCash = "receipt.cash";
constexpr std::string_view kItems = "receipt.items";
constexpr std::string_view kVoided = "receipt.voided";
std::string vatCounter(int index) {
    return "receipt.vat" + std::to_string(index);
}

constexpr const char* kTypeNames[] = {"PREDAJ", "VRÁTENIE", "VKLAD HOTOVOSTI", "VÝBER HOTOVOSTI",
                                      "ÚHRADA FAKTÚRY"};
constexpr int kRefund = 2;
// Cash in and out move money, not turnover: they stay out of the VAT totals.
bool countsInTurnover(int type) {
    return type == 1 || type == kRefund || type == 5;
}

bool plainText(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// "1", "0.5", "2.125": thousandths, at most 4 whole digits.
std::optional<std::int64_t> parseQuantity(std::string_view text) {
    const std::size_t dot = text.find('.');
    std::string digits(text.substr(0, dot));
    std::string decimals = dot == std::string_view::npos ? "" : std::string(text.substr(dot + 1));
    if (digits.empty() || digits.size() > 4 || decimals.size() > 3 ||
        (dot != std::string_view::npos && decimals.empty()))
        return std::nullopt;
    decimals.resize(3, '0');
    auto whole = parseInt(digits, 0, 9999);
    auto part = parseInt(decimals, 0, 999);
    if (!whole || !part || digits.front() == '-' || decimals.front() == '-')
        return std::nullopt;
    return *whole * 1000 + *part;
}

std::string quantityText(std::int64_t thousandths) {
    std::string text = std::to_string(thousandths / 1000);
    if (thousandths % 1000 != 0) {
        std::string part = std::to_string(1000 + thousandths % 1000).substr(1);
        part.erase(part.find_last_not_of('0') + 1);
        text += "." + part;
    }
    return text;
}

std::string paymentName(int index) {
    return index == 1 ? "HOTOVOSŤ" : "PLATBA " + std::to_string(index);
}

CommandResult beginReceipt(Printer& printer, const CommandArgs& args) {
    const auto type = args.raw.empty() ? std::optional<std::int64_t>(1) : parseInt(args.raw, 1, 5);
    if (!type)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (printer.paramInt(param::kFiscalState) == 3)
        return refuse(refusal::kReadOnlyFiscal);
    if (auto refused = refuseNewDocument(printer, true))
        return *refused;

    openBusinessDay(printer);
    for (std::string_view name : {kTotal, kPaid, kCash, kItems, kVoided})
        printer.setCounter(name, 0);
    for (int i = 1; i <= day_counter::kVatRates; ++i)
        printer.setCounter(vatCounter(i), 0);
    const std::int64_t number = printer.nextCounter(kNumber);
    printer.setParamInt(state_param::kFiscalReceiptType, *type);
    printer.setParamInt(state_param::kChangeDue, 0);

    const std::size_t width = lineWidth(printer);
    printLine(printer, spread(kTypeNames[*type - 1], "č. " + std::to_string(number), width));
    printUtf8(printer, printedDateTime(printerNow(printer)));
    setPrinterState(printer, kFiscalReceipt);
    return ok(std::to_string(number));
}

CommandResult printItem(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 4)
        return fail(kBadArgument);
    const std::string_view text = args.field(0);
    const auto quantity = parseQuantity(args.field(1));
    const auto price = parseMoney(args.field(2));
    const auto vat = parseInt(args.field(3), 1,
                              std::min<std::int64_t>(printer.paramInt(state_param::kNumVatRates),
                                                     day_counter::kVatRates));
    if (text.empty() || text.size() > lineWidth(printer) || !plainText(text) || !quantity ||
        *quantity == 0 || !price || *price > 999999999 || !vat)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt}))
        return *refused;

    const std::int64_t amount = (*quantity * *price + 500) / 1000;
    printer.setCounter(kTotal, printer.counter(kTotal) + amount);
    printer.setCounter(vatCounter(static_cast<int>(*vat)),
                       printer.counter(vatCounter(static_cast<int>(*vat))) + amount);
    printer.nextCounter(kItems);

    printLine(printer, text);
    const char vatLetter = static_cast<char>('A' + *vat - 1);
    printLine(printer, spread("  " + quantityText(*quantity) + " x " + money(*price),
                              money(amount) + ' ' + vatLetter, lineWidth(printer)));
    return ok(money(amount));
}

CommandResult printSubtotal(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt}))
        return *refused;
    const std::string subtotal = money(printer.counter(kTotal));
    printLine(printer, spread("MEDZISÚČET", subtotal, lineWidth(printer)));
    return ok(subtotal);
}

CommandResult printTotal(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() > 2)
        return fail(kBadArgument);
    const auto payment =
        args.field(1).empty()
            ? std::optional<std::int64_t>(1)
            : parseInt(args.field(1), 1, printer.paramInt(state_param::kNumPayments));
    const std::int64_t total = printer.counter(kTotal);
    const std::int64_t due = total - printer.counter(kPaid);
    const auto amount =
        args.field(0).empty() ? std::optional<std::int64_t>(due) : parseMoney(args.field(0));
    if (!payment || !amount || (*amount == 0 && due > 0) || *amount > 999999999)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt, kFiscalReceiptTotal}))
        return *refused;
    if (printer.counter(kItems) == 0)
        return refuse(refusal::kEmptyReceipt);

    const std::size_t width = lineWidth(printer);
    if (printerState(printer) == kFiscalReceipt)
        printLine(printer, spread("CELKOM", money(total), width));
    printLine(printer, spread(paymentName(static_cast<int>(*payment)), money(*amount), width));
    printer.setCounter(kPaid, printer.counter(kPaid) + *amount);
    if (*payment == 1)
        printer.setCounter(kCash, printer.counter(kCash) + *amount);

    const std::int64_t stillDue = std::max<std::int64_t>(due - *amount, 0);
    const std::int64_t change = std::max<std::int64_t>(*amount - due, 0);
    if (stillDue == 0) {
        if (change > 0)
            printLine(printer, spread("VÝDAVOK", money(change), width));
        printer.setParamInt(state_param::kChangeDue, change);
        setPrinterState(printer, kFiscalReceiptEnding);
    } else {
        setPrinterState(printer, kFiscalReceiptTotal);
    }
    return ok(money(stillDue) + '\t' + money(change));
}

CommandResult printMessage(Printer& printer, const CommandArgs& args) {
    if (!plainText(args.raw))
        return fail(kBadArgument);
    if (auto refused =
            refuseUnlessIn(printer, {kFiscalReceipt, kFiscalReceiptTotal, kFiscalReceiptEnding}))
        return *refused;
    printLine(printer, args.raw);
    return ok();
}

CommandResult voidReceipt(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt, kFiscalReceiptTotal}))
        return *refused;
    printUtf8(printer, "ÚČTENKA ZRUŠENÁ");
    printer.setCounter(kVoided, 1);
    setPrinterState(printer, kFiscalReceiptEnding);
    return ok();
}

CommandResult endReceipt(Printer& printer, const CommandArgs& args) {
    if (args.raw != "" && args.raw != "0" && args.raw != "1")
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceiptEnding}))
        return *refused;

    const bool voided = printer.counter(kVoided) != 0;
    if (voided) {
        printer.nextCounter(day_counter::kVoided);
    } else {
        const int type = static_cast<int>(printer.paramInt(state_param::kFiscalReceiptType));
        const std::int64_t total = printer.counter(kTotal);
        printer.nextCounter(day_counter::kReceipts);
        if (type == kRefund)
            printer.nextCounter(day_counter::kRefunds);
        if (type >= 1 && type <= 5)
            printer.setCounter(day_counter::receiptType(type),
                               printer.counter(day_counter::receiptType(type)) + total);
        if (countsInTurnover(type)) {
            const std::int64_t sign = type == kRefund ? -1 : 1;
            printer.setCounter(day_counter::kTotal,
                               printer.counter(day_counter::kTotal) + sign * total);
            for (int i = 1; i <= day_counter::kVatRates; ++i)
                printer.setCounter(day_counter::vat(i), printer.counter(day_counter::vat(i)) +
                                                            sign * printer.counter(vatCounter(i)));
        }
        printUtf8(printer, "ĎAKUJEME ZA NÁKUP");
        if (printer.counter(kCash) > 0 &&
            printer.paramInt(state_param::kAutomaticDrawerOpening) != 0)
            printer.setParamInt(param::kDrawerOpened, 1);
    }
    endDocument(printer, true, args.raw != "0");
    setPrinterState(printer, kMonitor);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("bFR", beginReceipt);
    table.add("pRI", printItem);
    table.add("pRS", printSubtotal);
    table.add("pRT", printTotal);
    table.add("pRM", printMessage);
    table.add("pRV", voidReceipt);
    table.add("eFR", endReceipt);
});

} // namespace

} // namespace tervo::sim
