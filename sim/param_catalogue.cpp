/*
 * Holds the printer's fixed parameter table as a constexpr array built by two helpers, one per
 * kind, and answers lookups on it. paramCatalogue hands out the whole table as a span, and
 * findParam searches it linearly by number. Numbers are not contiguous, so a number inside the
 * covered range may still have no entry.
 */
#include "param_catalogue.h"

#include <algorithm>
#include <array>

namespace tervo::sim {

namespace {

// Number parameters carry a range and a maximum length of 0; text parameters carry a maximum
// length and a zero range. Field order follows ParamInfo.
constexpr ParamInfo num(int number, std::string_view name, bool writable, std::int64_t lo,
                        std::int64_t hi, std::string_view initial) {
    return {number, name, writable, ParamKind::Number, lo, hi, 0, initial};
}

constexpr ParamInfo text(int number, std::string_view name, bool writable, std::size_t maxLength,
                         std::string_view initial) {
    return {number, name, writable, ParamKind::Text, 0, 0, maxLength, initial};
}

// Named flags, so each catalogue row reads as writable or read-only.
constexpr bool RW = true;
constexpr bool RO = false;
// The largest 32-bit signed value, used as the upper bound of counters and sizes.
constexpr std::int64_t kBig = 2147483647;

// Values of a new printer: pre-fiscal, no business day, empty journals on a
// 1 GB card (sizes in kB), an empty 32 kB logo memory.
constexpr std::array kCatalogue = {
    num(1, "PrinterState", RO, 1, 8, "1"),
    num(2, "FiscalState", RO, 1, 3, "1"),
    num(3, "DayOpened", RO, 0, 1, "0"),
    num(4, "TrainingModeActive", RO, 0, 1, "0"),
    num(5, "FiscalReceiptType", RO, 1, 5, "1"),
    num(6, "VatIncluded", RW, 0, 1, "1"),
    text(7, "ManufacturerName", RO, 29, "Tervo"),
    text(8, "ProtocolVersion", RO, 29, "2.04"),
    text(9, "FirmwareVersion", RO, 29, "3.12.0"),
    text(10, "ProductModelDescription", RO, 49, "Tervo FP-200 fiškálna tlačiareň"),
    text(11, "SerialNumber", RO, 29, "TV2000147"),
    num(12, "CoverOpen", RO, 0, 1, "0"),
    num(13, "RecEmpty", RO, 0, 1, "0"),
    num(14, "RecNearEnd", RO, 0, 1, "0"),
    num(15, "FontALineLength", RO, 1, 255, "42"),
    num(16, "FontBLineLength", RO, 1, 255, "56"),
    text(17, "ErrorString", RO, 255, ""),
    num(18, "NumHeaderLines", RO, 0, 99, "6"),
    num(19, "NumTrailerLines", RO, 0, 99, "4"),
    num(20, "NumVatRates", RO, 0, 99, "5"),
    num(21, "ChangeDue", RO, 0, kBig, "0"),
    num(22, "FormatProfile", RW, 1, 4, "1"),
    // Any byte but NUL goes, so that a link can be checked with every byte value.
    text(23, "CurrSymbol", RW, 255, "EUR"),
    num(24, "CurrSymbolPosition", RW, 0, 1, "1"),
    num(26, "RemainingFiscalMemory", RO, 0, kBig, "1800"),
    text(27, "ErrorExtension", RO, 10, "0x00000000"),
    num(28, "HeaderBitmap", RW, 0, 8, "0"),
    num(29, "TrailerBitmap", RW, 0, 1, "0"),
    num(30, "BitmapMemoryFreeSpace", RO, 0, kBig, "32768"),
    num(31, "BitmapMemorySize", RO, 0, kBig, "32768"),
    num(32, "BitmapWidth", RO, 0, 4096, "384"),
    num(33, "PrinterVariant", RO, 0, 99, "1"),
    num(34, "VatSummaryPrinting", RW, 0, 1, "1"),
    num(35, "PaymentsRegistration", RW, 0, 1, "0"),
    num(36, "NumPayments", RO, 0, 99, "8"),
    num(37, "ChangeType", RW, 0, 8, "0"),
    num(41, "BJCleared", RO, 0, 1, "0"),
    num(42, "BJRead", RO, 0, 1, "0"),
    num(43, "TJCleared", RO, 0, 1, "0"),
    num(44, "TJRead", RO, 0, 1, "0"),
    num(46, "BJFreeSpace", RO, 0, kBig, "67108864"),
    num(47, "BJSize", RO, 0, kBig, "67108864"),
    num(48, "TJFreeSpace", RO, 0, kBig, "67108864"),
    num(49, "TJSize", RO, 0, kBig, "67108864"),
    num(50, "MediumCoverOpened", RO, 0, 1, "0"),
    num(61, "DisplayColumns", RO, 1, 80, "20"),
    num(62, "DisplayRows", RO, 1, 8, "2"),
    num(71, "AutomaticDrawerOpening", RW, 0, 1, "1"),
    num(72, "DrawerOpened", RO, 0, 1, "0"),
};

// Breaks the build when a row is added or removed without updating this count.
static_assert(kCatalogue.size() == 49);

} // namespace

std::span<const ParamInfo> paramCatalogue() {
    return kCatalogue;
}

// Linear search over the 49 entries. Returns null for gaps such as 25 or 38 and for any number
// outside the table; a found pointer refers into the static array, so it stays valid for the
// program's run.
const ParamInfo* findParam(int number) {
    auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                           [number](const ParamInfo& p) { return p.number == number; });
    return it == kCatalogue.end() ? nullptr : &*it;
}

} // namespace tervo::sim
