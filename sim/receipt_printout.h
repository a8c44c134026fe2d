#pragma once
// How a fiscal receipt looks on paper, line by line: shared by the receipt
// commands and by the history booked at start, so that a booked receipt in
// the journal reads exactly as a printed one. Money is in cents, quantities in
// thousandths, texts CP1250 unless named UTF-8.

#include "commands_shared.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tervo::sim::receipt_printout {

// "PREDAJ č. 12" and the printer's date and time.
void printHeading(Printer& printer, int type, std::int64_t number, const DateTime& at);

// An item's two lines: its name, then quantity, unit and price with the
// amount and the VAT letter. `shown` carries the sign the line prints.
struct ItemLine {
    std::string_view text;
    std::int64_t quantity = 0;
    std::string_view unit;
    std::int64_t price = 0;
    int vat = 1;
};
void printItem(Printer& printer, const ItemLine& item, std::int64_t shown, bool negativeQuantity);

// A payment: "CELKOM" with the receipt's total before the first one, the
// payment's name with what was handed over, "VÝDAVOK" when there is change.
void printPayment(Printer& printer, bool first, std::int64_t total, std::string_view name,
                  std::int64_t handed, std::int64_t change);
std::string paymentName(int index); // 1 "HOTOVOSŤ", else "PLATBA n"

void printVoided(Printer& printer); // "ÚČTENKA ZRUŠENÁ"
void printThanks(Printer& printer); // "ĎAKUJEME ZA NÁKUP"

std::string quantityText(std::int64_t thousandths);
char vatLetter(int group);
// A line of `width` with CP1250 `left` and `right` at its ends.
std::string spreadCp(std::string_view left, std::string_view rightUtf8, std::size_t width);

// The receipt as the journals file it (a voided one with no money).
JournalDocument document(int type, std::int64_t number, bool voided, std::int64_t total,
                         const std::array<std::int64_t, 5>& vat);

} // namespace tervo::sim::receipt_printout
