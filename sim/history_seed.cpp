/*
 * Fills a printer that has no history with generated past business days, called directly or
 * through SIMSEED. seedHistory refuses a printer with closings, an open day or a state other than
 * monitor, and caps the days by the remaining fiscal memory. It fiscalizes a pre-fiscal printer
 * before the first day. For each day, bookDay opens it, makes receipts, writes their totals into
 * the day's counters and closes it, and then every registered hook sees the booked day.
 */
#include "history_seed.h"

#include "command_args.h"
#include "cp1250.h"
#include "param_catalogue.h"
#include "printer_log.h"
#include "receipt_texts.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace tervo::sim {

namespace {

// The counter of the receipts' numbers, shared with the receipt commands.
constexpr std::string_view kReceiptNumber = "receipt.number";
// The receipt type counted as a refund, the type whose sum fm_history reads as refunds.
constexpr int kRefund = 2;

std::vector<BookedDayHook>& hooks() {
    // Built on first use, so SeedHook objects in other files can register during static
    // initialization.
    static std::vector<BookedDayHook> all;
    return all;
}

// The same days for the same printer every time: a small linear
// congruential generator seeded by the day.
class Dice {
public:
    // The seed goes through one step of the recurrence before the first roll.
    explicit Dice(std::uint64_t seed)
        : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    int roll(int below) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the high bits, which cycle longer than the low bits of a power-of-two LCG; roll(6)
        // gives 0 to 5, and below must be positive.
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(below));
    }

private:
    std::uint64_t state_;
};

struct Product {
    const char* nameUtf8;
    std::int64_t price;
    // A VAT group from 1, used as index vat - 1 into the day's VAT counters.
    int vat;
};
constexpr Product kProducts[] = {
    {"Rožok", 15, 2},   {"Chlieb tmavý", 189, 2}, {"Mlieko 1l", 99, 2}, {"Káva zrnková", 749, 1},
    {"Noviny", 120, 3}, {"Batéria AA", 350, 1},   {"Čokoláda", 229, 1}, {"Minerálka 1,5l", 79, 1},
};

DateTime at(const DateTime& day, int hour, int minute) {
    DateTime t = day;
    t.hour = hour;
    t.minute = minute;
    t.second = 0;
    return t;
}

// A pre-fiscal printer becomes the fiscalized register of a small shop; what
// its owner set already stays.
void fiscalize(Printer& printer, const DateTime& at) {
    // Only empty values are replaced, so what was set before seeding stays.
    if (receipt_texts::dkp(printer).empty())
        receipt_texts::setDkp(printer, "88812345678901234");
    if (receipt_texts::vatId(printer).empty())
        receipt_texts::setVatId(printer, "SK2020123456");
    const auto lines = receipt_texts::headerLines(printer);
    // The header is written only when every line is empty.
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }))
        receipt_texts::setHeaderLines(
            printer, {parvel::utf8ToCp1250("Tervo Test s.r.o."), parvel::utf8ToCp1250("Hlavná 1"),
                      "811 01 Bratislava", parvel::utf8ToCp1250("IČO: 12345678")});
    recordFiscalization(printer, at);
    // seedHistory calls this only in fiscal state 1; state 2 follows the recorded fiscalization.
    printer.setParamInt(param::kFiscalState, 2);
}

BookedReceipt makeReceipt(Printer& printer, Dice& dice, const DateTime& time) {
    BookedReceipt receipt;
    // The counter is shared with the receipt commands, so later real receipts continue the
    // numbering.
    receipt.number = printer.nextCounter(kReceiptNumber);
    receipt.at = time;
    // About one receipt in 23 is a refund, and one in 40 is voided.
    receipt.type = dice.roll(23) == 0 ? kRefund : 1;
    receipt.voided = dice.roll(40) == 0;
    const int items = receipt.type == kRefund ? 1 : 1 + dice.roll(4);
    for (int i = 0; i < items; ++i) {
        const Product& product = kProducts[dice.roll(static_cast<int>(std::size(kProducts)))];
        BookedItem item;
        item.text = parvel::utf8ToCp1250(product.nameUtf8);
        // Quantity is in thousandths, 1 to 3 pieces. 2000 × 189 / 1000 gives an amount of 378.
        item.quantity = 1000 * (1 + dice.roll(3));
        item.price = product.price;
        item.amount = item.quantity * item.price / 1000;
        item.vat = product.vat;
        receipt.total += item.amount;
        receipt.items.push_back(std::move(item));
    }
    return receipt;
}

// The day's counters as the receipt commands leave them at its end.
void bookTotals(Printer& printer, const std::vector<BookedReceipt>& receipts) {
    std::int64_t booked = 0, voided = 0, refunds = 0, total = 0;
    std::array<std::int64_t, day_counter::kVatRates> vat{};
    std::array<std::int64_t, 5> byType{};
    for (const BookedReceipt& receipt : receipts) {
        // A voided receipt is counted but adds nothing to the sums.
        if (receipt.voided) {
            ++voided;
            continue;
        }
        ++booked;
        byType[static_cast<std::size_t>(receipt.type - 1)] += receipt.total;
        // A sale of 378 and a refund of 99 give a day's total of 279, and the VAT groups are
        // netted the same way.
        const std::int64_t sign = receipt.type == kRefund ? -1 : 1;
        refunds += receipt.type == kRefund ? 1 : 0;
        total += sign * receipt.total;
        for (const BookedItem& item : receipt.items)
            vat[static_cast<std::size_t>(item.vat - 1)] += sign * item.amount;
    }
    printer.setCounter(day_counter::kReceipts, booked);
    printer.setCounter(day_counter::kVoided, voided);
    printer.setCounter(day_counter::kRefunds, refunds);
    printer.setCounter(day_counter::kTotal, total);
    for (int i = 1; i <= day_counter::kVatRates; ++i) {
        printer.setCounter(day_counter::vat(i), vat[static_cast<std::size_t>(i - 1)]);
        printer.setCounter(day_counter::receiptType(i), byType[static_cast<std::size_t>(i - 1)]);
    }
}

BookedDay bookDay(Printer& printer, const DateTime& date, std::uint64_t seed) {
    Dice dice(seed);
    BookedDay day;
    day.businessDay = ddmmyyyy(date);
    day.opened = at(date, 7, 30);
    // Logged at 7:30, before the day is opened.
    printer_log::recordAt(printer, day.opened, printer_log::kind::kPowerUp, "Zapnutie tlačiarne");
    openBusinessDayOn(printer, date);

    // Between 2 and 7 receipts.
    const int receipts = 2 + dice.roll(6);
    for (int i = 0; i < receipts; ++i)
        day.receipts.push_back(
            makeReceipt(printer, dice, at(date, 8 + i * 11 / receipts, dice.roll(60))));
    bookTotals(printer, day.receipts);

    // Closes at 20:00 plus one minute per receipt, e.g. 20:04 for 4.
    day.closed = at(date, 20, receipts);
    day.closingNumber = bookDailyClosing(printer, day.closed);
    return day;
}

// SIMSEED DAYS: the same on a running printer.
CommandResult seedCommand(Printer& printer, const CommandArgs& args) {
    // The whole argument is the day count, 0 to kMaxSeedDays.
    const auto days = parseInt(args.raw, 0, kMaxSeedDays);
    if (!days)
        return fail(kBadArgument);
    // The answer gives the days booked, which may be fewer than asked when fiscal memory is short.
    const auto booked = seedHistory(printer, static_cast<int>(*days));
    if (!booked)
        return fail(kWrongState, "Tlačiareň už má históriu");
    return ok(std::to_string(*booked));
}

// Registered as slow, since seeding writes many records.
const CommandGroup kGroup([](CommandTable& table) { table.addSlow("SIMSEED", seedCommand); });

} // namespace

SeedHook::SeedHook(BookedDayHook hook) {
    hooks().push_back(hook);
}

std::optional<int> seedHistory(Printer& printer, int days) {
    // Any closing, an open business day or a state other than monitor means there is history
    // already.
    if (days < 0 || lastClosingNumber(printer) != 0 || businessDay(printer) ||
        printerState(printer) != printer_state::kMonitor)
        return std::nullopt;
    const int room = static_cast<int>(
        std::max<std::int64_t>(printer.paramInt(state_param::kRemainingFiscalMemory), 0));
    // Each day adds one closing: 30 days asked with room for 12 books 12.
    days = std::min(days, room);

    // Noon keeps a day a day across the changes of summer time.
    const DateTime today = printerNow(printer);
    for (int d = 0; d < days; ++d) {
        // Goes back days - d days, down to midnight by today's hour and minute, then up to noon.
        // With 3 days, d = 0 is three days ago and d = 2 is yesterday.
        const auto noon = printer.now() - std::chrono::hours(24) * (days - d) -
                          std::chrono::hours(today.hour) - std::chrono::minutes(today.minute) +
                          std::chrono::hours(12);
        const DateTime date = dateTimeAt(noon);
        // Fiscalized at 7:00 on the first day, before that day's 7:30 power-up.
        if (d == 0 && printer.paramInt(param::kFiscalState) == 1)
            fiscalize(printer, at(date, 7, 0));
        // The seed depends only on the day's index, so the same count gives the same receipts.
        const BookedDay day = bookDay(printer, date, static_cast<std::uint64_t>(d) + 1);
        for (BookedDayHook hook : hooks())
            hook(printer, day);
    }
    return days;
}

} // namespace tervo::sim
