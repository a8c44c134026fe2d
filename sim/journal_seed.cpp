// The journals of the history booked at start (history_seed.h): each booked
// day's receipts and its daily closing, as the printer printed them then.
// Only the journals get them; the paper of those days is long gone.

#include "commands_shared.h"
#include "cp1250.h"
#include "history_seed.h"
#include "journals.h"
#include "receipt_printout.h"

namespace tervo::sim {

namespace {

using namespace receipt_printout;

constexpr int kRefund = 2;

void fileReceipt(Printer& printer, const BookedReceipt& receipt) {
    printHeading(printer, receipt.type, receipt.number, receipt.at);
    std::array<std::int64_t, 5> vat{};
    const std::int64_t sign = receipt.type == kRefund ? -1 : 1;
    for (const BookedItem& item : receipt.items) {
        printItem(printer, {item.text, item.quantity, {}, item.price, item.vat}, item.amount,
                  false);
        vat[static_cast<std::size_t>(item.vat - 1)] += sign * item.amount;
    }
    const std::int64_t total = sign * receipt.total;
    if (receipt.voided) {
        printVoided(printer);
    } else {
        printPayment(printer, true, total, paymentName(1), total, 0);
        printThanks(printer);
    }
    endDocument(printer, document(receipt.type, receipt.number, receipt.voided, total, vat));
}

void fileDay(Printer& printer, const BookedDay& day) {
    journal::Batch batch(printer);
    PrintingInThePast past(day.opened);
    for (const BookedReceipt& receipt : day.receipts) {
        past.moveTo(receipt.at);
        fileReceipt(printer, receipt);
    }
    past.moveTo(day.closed);
    printDailyClosing(printer, day.closingNumber);
    batch.finish();
}

const SeedHook kJournals(fileDay);

} // namespace

} // namespace tervo::sim
