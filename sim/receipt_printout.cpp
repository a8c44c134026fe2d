/*
 * Formats each part of a fiscal receipt as printer lines: heading, item lines, payments and
 * closing notes, with quantityText, vatLetter and spreadCp building the pieces. document turns the
 * same receipt into its journal entry. Texts given to printLine are CP1250 while the literals here
 * are UTF-8, so spreadCp converts its left side and paymentName converts its literal, keeping each
 * line in one encoding.
 */
#include "receipt_printout.h"

#include "cp1250.h"

namespace tervo::sim::receipt_printout {

namespace {

constexpr const char* kTypeNames[] = {"PREDAJ", "VRÁTENIE", "VKLAD HOTOVOSTI", "VÝBER HOTOVOSTI",
                                      "ÚHRADA FAKTÚRY"};

} // namespace

void printHeading(Printer& printer, int type, std::int64_t number, const DateTime& at) {
    const std::size_t width = lineWidth(printer);
    // kTypeNames is indexed by type - 1, so type must be 1 to 5; type 1 gives PREDAJ.
    printLine(printer, spread(kTypeNames[type - 1], "č. " + std::to_string(number), width));
    printUtf8(printer, printedDateTime(at));
}

// Trailing zeros of the fraction are cut: 2500 gives "2.5", 1005 gives "1.005", 3000 gives "3".
std::string quantityText(std::int64_t thousandths) {
    std::string text = std::to_string(thousandths / 1000);
    if (thousandths % 1000 != 0) {
        std::string part = std::to_string(1000 + thousandths % 1000).substr(1);
        part.erase(part.find_last_not_of('0') + 1);
        text += "." + part;
    }
    return text;
}

char vatLetter(int group) {
    // Group 1 gives 'A', 2 gives 'B', and so on.
    return static_cast<char>('A' + group - 1);
}

std::string spreadCp(std::string_view left, std::string_view rightUtf8, std::size_t width) {
    return spread(parvel::cp1250ToUtf8(left), rightUtf8, width);
}

void printItem(Printer& printer, const ItemLine& item, std::int64_t shown, bool negativeQuantity) {
    printLine(printer, item.text);
    // E.g. quantity 2500 with unit kg gives "  2.5 kg x " followed by the price.
    const std::string left = std::string("  ") + (negativeQuantity ? "-" : "") +
                             quantityText(item.quantity) +
                             (item.unit.empty() ? "" : " " + std::string(item.unit)) + " x " +
                             money(item.price);
    printLine(printer,
              spreadCp(left, money(shown) + ' ' + vatLetter(item.vat), lineWidth(printer)));
}

void printPayment(Printer& printer, bool first, std::int64_t total, std::string_view name,
                  std::int64_t handed, std::int64_t change) {
    const std::size_t width = lineWidth(printer);
    if (first)
        printLine(printer, spread("CELKOM", money(total), width));
    printLine(printer, spreadCp(name, money(handed), width));
    if (change > 0)
        printLine(printer, spread("VÝDAVOK", money(change), width));
}

std::string paymentName(int index) {
    return index == 1 ? parvel::utf8ToCp1250("HOTOVOSŤ") : "PLATBA " + std::to_string(index);
}

void printVoided(Printer& printer) {
    printUtf8(printer, "ÚČTENKA ZRUŠENÁ");
}

void printThanks(Printer& printer) {
    printUtf8(printer, "ĎAKUJEME ZA NÁKUP");
}

JournalDocument document(int type, std::int64_t number, bool voided, std::int64_t total,
                         const std::array<std::int64_t, 5>& vat) {
    JournalDocument d;
    // Types 3 and 4 are cash in and cash out; every other type is filed as a receipt.
    d.kind = type == 3   ? journal_kind::kCashIn
             : type == 4 ? journal_kind::kCashOut
                         : journal_kind::kReceipt;
    d.fiscal = true;
    d.voided = voided;
    d.receiptType = type;
    d.number = number;
    // A voided receipt books nothing.
    if (!voided) {
        d.total = total;
        d.vat = vat;
    }
    return d;
}

} // namespace tervo::sim::receipt_printout
