// Fiscal receipts, following the printer states of parameter 1:
// 1 monitor -bFR-> 2 receipt -pRT (part)-> 3 total -pRT (rest)/pRV-> 4 ending -eFR-> 1.
// Fields are separated by TAB; "-" marks a reserved field that must stay empty.
//   bFR  [TYPE[<TAB>-]]                             -> "NUMBER"  (TYPE 1..5, default 1)
//   pRI  TEXT PRICE QTY VAT AMOUNT UNIT - -         -> "AMOUNT"  an item sold
//   pRIV TEXT PRICE QTY VAT AMOUNT UNIT - -         -> "-AMOUNT" an item of this receipt voided
//   pRIR TEXT PRICE QTY VAT AMOUNT UNIT - -         -> "-AMOUNT" an item refunded (types 1, 5)
//   pRIA KIND TEXT VALUE VAT - -                    -> "±AMOUNT" discount or surcharge of a group
//   pRS  [EXPECTED[<TAB>-]]                         -> "SUBTOTAL"
//   pRT  [AMOUNT[<TAB>TENDERED[<TAB>PAYMENT[<TAB>-<TAB>-]]]] -> "STILL_DUE<TAB>CHANGE"
//   pRM  STYLE<TAB>TEXT                             -> ""  a message line (1 left, 2 centre, 3
//   right) pRV  [TEXT]                                     -> ""  voids the receipt eFR  [1|0] ->
//   ""  books it and ends it; "0": no cut
// AMOUNT of an item may be empty (QTY x PRICE); when given it must be that.
// PAYMENT is a payment number while PaymentsRegistration (35) is 1, else the
// payment's name. Money is in units with two decimals ("12.50") on the wire,
// in cents inside; a refund receipt (type 2) books its items negative.

#include "command_args.h"
#include "commands_shared.h"
#include "cp1250.h"
#include "param_catalogue.h"
#include "receipt_printout.h"
#include "vat_rates.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tervo::sim {

namespace {

using namespace printer_state;
using namespace receipt_printout;

constexpr std::string_view kNumber = "receipt.number";
constexpr std::string_view kTotal = "receipt.total";
constexpr std::string_view kPaid = "receipt.paid";
constexpr std::string_view kCash = "receipt.cash";
constexpr std::string_view kItems = "receipt.items";
constexpr std::string_view kVoided = "receipt.voided";
// What pRIV may still void: one line per item sold, "VAT;PRICE;QTY_LEFT;TEXT".
constexpr std::string_view kSold = "receipt.sold";
std::string vatCounter(int index) {
    return "receipt.vat" + std::to_string(index);
}

constexpr int kPaymentsRegistration = 35;
constexpr std::size_t kUnitLength = 4;
constexpr std::size_t kPaymentNameLength = 30;
constexpr std::int64_t kMaxMoney = 999999999;

namespace receipt_refusal {
constexpr Refusal kUnusedVatGroup{kBadArgument, 0x0201, "Daňová skupina sa nepoužíva"};
constexpr Refusal kAmountMismatch{kBadArgument, 0x0202, "Suma položky nezodpovedá cene a množstvu"};
constexpr Refusal kSubtotalMismatch{kBadArgument, 0x0203, "Medzisúčet nezodpovedá sume účtenky"};
constexpr Refusal kPaymentTooLarge{kBadArgument, 0x0204, "Platba prevyšuje sumu na úhradu"};
constexpr Refusal kTenderedTooSmall{kBadArgument, 0x0205, "Prijatá suma je menšia ako platba"};
constexpr Refusal kPaymentByName{kBadArgument, 0x0206,
                                 "Platby sú registrované, platba sa zadáva číslom"};
constexpr Refusal kNoSuchItem{kWrongState, 0x0320, "Stornovaná položka sa na účtenke nenachádza"};
constexpr Refusal kNoRefundHere{kWrongState, 0x0321,
                                "Vrátenie položky nie je v tomto type dokladu povolené"};
constexpr Refusal kDiscountTooLarge{kWrongState, 0x0322,
                                    "Zľava prevyšuje sumu položiek v daňovej skupine"};
constexpr Refusal kNothingToAdjust{kWrongState, 0x0323,
                                   "V daňovej skupine nie je na účtenke žiadna suma"};
} // namespace receipt_refusal

constexpr int kSale = 1;
constexpr int kRefund = 2;
constexpr int kInvoice = 5;
// Cash in and out move money, not turnover: they stay out of the VAT totals.
bool countsInTurnover(int type) {
    return type == kSale || type == kRefund || type == kInvoice;
}

int receiptType(const Printer& printer) {
    return static_cast<int>(printer.paramInt(state_param::kFiscalReceiptType));
}

// A refund receipt takes money back: its items lower the day's turnover.
std::int64_t receiptSign(const Printer& printer) {
    return receiptType(printer) == kRefund ? -1 : 1;
}

bool plainText(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool allEmpty(const CommandArgs& args, std::size_t from) {
    for (std::size_t i = from; i < args.fields.size(); ++i)
        if (!args.fields[i].empty())
            return false;
    return true;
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

// Money with an optional leading '-'.
std::optional<std::int64_t> parseSignedMoney(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const auto cents = parseMoney(negative ? text.substr(1) : text);
    if (!cents)
        return std::nullopt;
    return negative ? -*cents : *cents;
}

// Cents of QTY (thousandths) x PRICE (cents), half up.
std::int64_t lineAmount(std::int64_t quantity, std::int64_t price) {
    return (quantity * price + 500) / 1000;
}

// The VAT group of an item or an adjustment: one the printer books (its day
// totals keep five), and not flagged unused.
std::optional<CommandResult> parseVatGroup(Printer& printer, std::string_view text, int& group) {
    const auto parsed = parseInt(text, 1,
                                 std::min<std::int64_t>(printer.paramInt(state_param::kNumVatRates),
                                                        day_counter::kVatRates));
    if (!parsed)
        return fail(kBadArgument);
    group = static_cast<int>(*parsed);
    const auto rates = vat::rates(printer);
    if (static_cast<std::size_t>(group) > rates.size() ||
        rates[static_cast<std::size_t>(group) - 1].flag == vat::flag::kUnused)
        return refuse(receipt_refusal::kUnusedVatGroup);
    return std::nullopt;
}

struct Item {
    std::string text; // CP1250
    std::int64_t price = 0;
    std::int64_t quantity = 0; // thousandths
    int vat = 0;
    std::int64_t amount = 0;
    std::string unit;
};

// TEXT PRICE QTY VAT AMOUNT UNIT and two reserved fields: pRI, pRIV, pRIR.
std::optional<CommandResult> parseItem(Printer& printer, const CommandArgs& args, Item& item) {
    if (args.fields.size() != 8 || !allEmpty(args, 6))
        return fail(kBadArgument);
    item.text = std::string(args.field(0));
    const auto price = parseMoney(args.field(1));
    const auto quantity = parseQuantity(args.field(2));
    item.unit = std::string(args.field(5));
    if (item.text.empty() || item.text.size() > lineWidth(printer) || !plainText(item.text) ||
        !price || *price == 0 || *price > kMaxMoney || !quantity || *quantity == 0 ||
        item.unit.size() > kUnitLength || !plainText(item.unit))
        return fail(kBadArgument);
    item.price = *price;
    item.quantity = *quantity;
    item.amount = lineAmount(item.quantity, item.price);
    if (item.amount > kMaxMoney)
        return fail(kBadArgument);
    if (auto refused = parseVatGroup(printer, args.field(3), item.vat))
        return refused;
    if (!args.field(4).empty()) {
        const auto amount = parseMoney(args.field(4));
        if (!amount)
            return fail(kBadArgument);
        if (*amount != item.amount)
            return refuse(receipt_refusal::kAmountMismatch);
    }
    return std::nullopt;
}

// Adds `cents` (signed, as the receipt books it) to a VAT group and the total.
void book(Printer& printer, int group, std::int64_t cents) {
    printer.setCounter(kTotal, printer.counter(kTotal) + cents);
    printer.setCounter(vatCounter(group), printer.counter(vatCounter(group)) + cents);
}

// The item's two printed lines; `shown` is the amount with the sign the line
// carries (a void or a refund prints it negative).
void printItemLines(Printer& printer, const Item& item, std::int64_t shown, bool negativeQuantity) {
    printItem(printer, {item.text, item.quantity, item.unit, item.price, item.vat}, shown,
              negativeQuantity);
}

struct SoldItem {
    int vat = 0;
    std::int64_t price = 0;
    std::int64_t quantityLeft = 0;
    std::string text;
};

std::vector<SoldItem> soldItems(const Printer& printer) {
    std::vector<SoldItem> items;
    const std::string stored = printer.stored(kSold).value_or("");
    std::size_t start = 0;
    while (start < stored.size()) {
        const std::size_t end = std::min(stored.find('\n', start), stored.size());
        const std::string_view line = std::string_view(stored).substr(start, end - start);
        start = end + 1;
        std::size_t a = line.find(';');
        std::size_t b = a == std::string_view::npos ? a : line.find(';', a + 1);
        std::size_t c = b == std::string_view::npos ? b : line.find(';', b + 1);
        if (c == std::string_view::npos)
            continue;
        auto vat = parseInt(line.substr(0, a));
        auto price = parseInt(line.substr(a + 1, b - a - 1));
        auto left = parseInt(line.substr(b + 1, c - b - 1));
        if (vat && price && left)
            items.push_back(
                {static_cast<int>(*vat), *price, *left, std::string(line.substr(c + 1))});
    }
    return items;
}

void storeSoldItems(Printer& printer, const std::vector<SoldItem>& items) {
    std::string text;
    for (const SoldItem& item : items)
        text += std::to_string(item.vat) + ';' + std::to_string(item.price) + ';' +
                std::to_string(item.quantityLeft) + ';' + item.text + '\n';
    printer.store(kSold, text);
}

CommandResult beginReceipt(Printer& printer, const CommandArgs& args) {
    const auto type =
        args.raw.empty() ? std::optional<std::int64_t>(kSale) : parseInt(args.field(0), 1, 5);
    if (!type || args.fields.size() > 2 || !allEmpty(args, 1))
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (printer.paramInt(param::kFiscalState) == 3)
        return refuse(refusal::kReadOnlyFiscal);
    if (auto refused = refuseNewDocument(printer, true))
        return *refused;

    // The printer looks at its service events whenever a receipt begins.
    recordServiceNotices(printer);
    openBusinessDay(printer);
    for (std::string_view name : {kTotal, kPaid, kCash, kItems, kVoided})
        printer.setCounter(name, 0);
    for (int i = 1; i <= day_counter::kVatRates; ++i)
        printer.setCounter(vatCounter(i), 0);
    printer.forget(kSold);
    const std::int64_t number = printer.nextCounter(kNumber);
    printer.setParamInt(state_param::kFiscalReceiptType, *type);
    printer.setParamInt(state_param::kChangeDue, 0);

    printHeading(printer, static_cast<int>(*type), number, printerNow(printer));
    setPrinterState(printer, kFiscalReceipt);
    return ok(std::to_string(number));
}

// The arguments of pRI, pRIV and pRIR, and a receipt open for items.
std::optional<CommandResult> itemOfOpenReceipt(Printer& printer, const CommandArgs& args,
                                               Item& item) {
    if (auto refused = parseItem(printer, args, item))
        return refused;
    return refuseUnlessIn(printer, {kFiscalReceipt});
}

CommandResult sellItem(Printer& printer, const CommandArgs& args) {
    Item item;
    if (auto refused = itemOfOpenReceipt(printer, args, item))
        return *refused;

    book(printer, item.vat, receiptSign(printer) * item.amount);
    printer.nextCounter(kItems);
    auto sold = soldItems(printer);
    sold.push_back({item.vat, item.price, item.quantity, item.text});
    storeSoldItems(printer, sold);
    printItemLines(printer, item, item.amount, false);
    return ok(money(item.amount));
}

CommandResult voidItem(Printer& printer, const CommandArgs& args) {
    Item item;
    if (auto refused = itemOfOpenReceipt(printer, args, item))
        return *refused;
    // The unit is how the line was printed, not what was sold: it does not
    // have to match.
    auto sold = soldItems(printer);
    const auto match = std::find_if(sold.begin(), sold.end(), [&](const SoldItem& s) {
        return s.vat == item.vat && s.price == item.price && s.text == item.text &&
               s.quantityLeft >= item.quantity;
    });
    if (match == sold.end())
        return refuse(receipt_refusal::kNoSuchItem);

    match->quantityLeft -= item.quantity;
    storeSoldItems(printer, sold);
    book(printer, item.vat, -receiptSign(printer) * item.amount);
    printUtf8(printer, "STORNO POLOŽKY");
    printItemLines(printer, item, -item.amount, true);
    return ok(money(-item.amount));
}

CommandResult refundItem(Printer& printer, const CommandArgs& args) {
    Item item;
    if (auto refused = itemOfOpenReceipt(printer, args, item))
        return *refused;
    const int type = receiptType(printer);
    if (type != kSale && type != kInvoice)
        return refuse(receipt_refusal::kNoRefundHere);

    book(printer, item.vat, -item.amount);
    printer.nextCounter(kItems);
    printUtf8(printer, "VRÁTENIE");
    printItemLines(printer, item, -item.amount, false);
    return ok(money(-item.amount));
}

// KIND: 1 discount, 2 surcharge (VALUE in money); 3 discount, 4 surcharge
// (VALUE in percent with two decimals) of what the VAT group holds so far.
CommandResult adjustItems(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 6 || !allEmpty(args, 4))
        return fail(kBadArgument);
    const auto kind = parseInt(args.field(0), 1, 4);
    const std::string_view text = args.field(1);
    const auto value = parseMoney(args.field(2));
    const bool percent = kind && *kind >= 3;
    if (!kind || text.size() > lineWidth(printer) || !plainText(text) || !value || *value == 0 ||
        *value > (percent ? 10000 : kMaxMoney))
        return fail(kBadArgument);
    int group = 0;
    if (auto refused = parseVatGroup(printer, args.field(3), group))
        return *refused;
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt}))
        return *refused;

    const std::int64_t sign = receiptSign(printer);
    const std::int64_t base = sign * printer.counter(vatCounter(group));
    if (base <= 0)
        return refuse(receipt_refusal::kNothingToAdjust);
    const bool discount = *kind == 1 || *kind == 3;
    const std::int64_t amount = percent ? (base * *value + 5000) / 10000 : *value;
    if (discount && amount > base)
        return refuse(receipt_refusal::kDiscountTooLarge);

    const std::int64_t shown = discount ? -amount : amount;
    book(printer, group, sign * shown);
    std::string label =
        text.empty() ? parvel::utf8ToCp1250(discount ? "ZĽAVA" : "PRIRÁŽKA") : std::string(text);
    if (percent)
        label += ' ' + money(*value) + " %";
    printLine(printer, spreadCp(label, money(shown) + ' ' + vatLetter(group), lineWidth(printer)));
    return ok(money(shown));
}

CommandResult printSubtotal(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() > 2 || !allEmpty(args, 1))
        return fail(kBadArgument);
    std::optional<std::int64_t> expected;
    if (!args.field(0).empty()) {
        expected = parseSignedMoney(args.field(0));
        if (!expected)
            return fail(kBadArgument);
    }
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt}))
        return *refused;
    const std::int64_t subtotal = printer.counter(kTotal);
    // The host's own sum: a difference means the two have lost step.
    if (expected && *expected != subtotal)
        return refuse(receipt_refusal::kSubtotalMismatch);
    printLine(printer, spread("MEDZISÚČET", money(subtotal), lineWidth(printer)));
    return ok(money(subtotal));
}

CommandResult payReceipt(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() > 5 || !allEmpty(args, 3))
        return fail(kBadArgument);
    const bool byNumber = printer.paramInt(kPaymentsRegistration) == 1;
    std::string name;
    bool cash = true;
    const std::string_view payment = args.field(2);
    if (byNumber) {
        if (!payment.empty() && !parseInt(payment))
            return refuse(receipt_refusal::kPaymentByName);
        const auto number = payment.empty()
                                ? std::optional<std::int64_t>(1)
                                : parseInt(payment, 1, printer.paramInt(state_param::kNumPayments));
        if (!number)
            return fail(kBadArgument);
        name = paymentName(static_cast<int>(*number));
        cash = *number == 1;
    } else {
        // Payments are not registered: the name is only printed, the money
        // goes to the drawer.
        if (payment.size() > kPaymentNameLength || !plainText(payment))
            return fail(kBadArgument);
        name = payment.empty() ? paymentName(1) : std::string(payment);
    }
    std::optional<std::int64_t> amount;
    std::optional<std::int64_t> tendered;
    if (!args.field(0).empty() && !(amount = parseSignedMoney(args.field(0))))
        return fail(kBadArgument);
    if (!args.field(1).empty() && !(tendered = parseMoney(args.field(1))))
        return fail(kBadArgument);
    if ((amount && (*amount > kMaxMoney || *amount < -kMaxMoney)) ||
        (tendered && *tendered > kMaxMoney))
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt, kFiscalReceiptTotal}))
        return *refused;
    if (printer.counter(kItems) == 0)
        return refuse(refusal::kEmptyReceipt);

    const std::int64_t total = printer.counter(kTotal);
    const std::int64_t due = total - printer.counter(kPaid);
    const std::int64_t paid = amount.value_or(due);
    if (paid == 0 && due != 0)
        return fail(kBadArgument);
    if ((due >= 0 && (paid < 0 || paid > due)) || (due < 0 && (paid > 0 || paid < due)))
        return refuse(receipt_refusal::kPaymentTooLarge);
    // Nothing tendered: exactly the payment. Change comes only from cash handed
    // over for money taken in.
    std::int64_t handed = tendered && *tendered != 0 ? *tendered : paid;
    if (handed != paid && (paid <= 0 || handed < paid))
        return refuse(receipt_refusal::kTenderedTooSmall);
    const std::int64_t change = handed - paid;

    printPayment(printer, printerState(printer) == kFiscalReceipt, total, name, handed, change);
    printer.setCounter(kPaid, printer.counter(kPaid) + paid);
    if (cash)
        printer.setCounter(kCash, printer.counter(kCash) + paid);
    printer.setParamInt(state_param::kChangeDue, change);

    const std::int64_t stillDue = due - paid;
    if (stillDue == 0) {
        setPrinterState(printer, kFiscalReceiptEnding);
    } else {
        setPrinterState(printer, kFiscalReceiptTotal);
    }
    return ok(money(stillDue) + '\t' + money(change));
}

// STYLE: 1 from the left edge, 2 centred, 3 at the right edge.
CommandResult printMessage(Printer& printer, const CommandArgs& args) {
    const auto style = parseInt(args.field(0), 1, 3);
    const std::string_view text = args.field(1);
    if (args.fields.size() != 2 || !style || !plainText(text))
        return fail(kBadArgument);
    if (auto refused =
            refuseUnlessIn(printer, {kFiscalReceipt, kFiscalReceiptTotal, kFiscalReceiptEnding}))
        return *refused;
    const std::size_t width = lineWidth(printer);
    const std::size_t room = text.size() < width ? width - text.size() : 0;
    const std::size_t indent = *style == 1 ? 0 : *style == 2 ? room / 2 : room;
    printLine(printer, std::string(indent, ' ') + std::string(text));
    return ok();
}

CommandResult voidReceipt(Printer& printer, const CommandArgs& args) {
    if (!plainText(args.raw))
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kFiscalReceipt, kFiscalReceiptTotal}))
        return *refused;
    if (!args.raw.empty())
        printLine(printer, args.raw);
    printVoided(printer);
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
        const int type = receiptType(printer);
        const std::int64_t total = printer.counter(kTotal);
        printer.nextCounter(day_counter::kReceipts);
        if (type == kRefund)
            printer.nextCounter(day_counter::kRefunds);
        // Per type the day counts what changed hands: a refund as the sum paid back.
        if (type >= 1 && type <= 5)
            printer.setCounter(day_counter::receiptType(type),
                               printer.counter(day_counter::receiptType(type)) +
                                   receiptSign(printer) * total);
        if (countsInTurnover(type)) {
            printer.setCounter(day_counter::kTotal, printer.counter(day_counter::kTotal) + total);
            for (int i = 1; i <= day_counter::kVatRates; ++i)
                printer.setCounter(day_counter::vat(i), printer.counter(day_counter::vat(i)) +
                                                            printer.counter(vatCounter(i)));
        }
        printThanks(printer);
        if (printer.counter(kCash) != 0 &&
            printer.paramInt(state_param::kAutomaticDrawerOpening) != 0)
            printer.setParamInt(param::kDrawerOpened, 1);
    }
    std::array<std::int64_t, 5> vat{};
    for (int i = 1; i <= day_counter::kVatRates; ++i)
        vat[static_cast<std::size_t>(i - 1)] = printer.counter(vatCounter(i));
    endDocument(printer,
                document(receiptType(printer), printer.counter(kNumber), voided,
                         printer.counter(kTotal), vat),
                args.raw != "0");
    setPrinterState(printer, kMonitor);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("bFR", beginReceipt);
    table.add("pRI", sellItem);
    table.add("pRIV", voidItem);
    table.add("pRIR", refundItem);
    table.add("pRIA", adjustItems);
    table.add("pRS", printSubtotal);
    table.add("pRT", payReceipt);
    table.add("pRM", printMessage);
    table.add("pRV", voidReceipt);
    table.add("eFR", endReceipt);
});

} // namespace

} // namespace tervo::sim
