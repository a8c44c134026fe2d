/*
 * Turns the coded values that job 50 returns into short CP1250 suffixes such as " (FP_PS_MONITOR)"
 * or " (Áno)", and appends them in place to the fixed-size status fields. Four of the fields look
 * their suffix up in tables indexed by the parsed number. DayOpened maps 0 and 1 to no and yes.
 * RemainingFiscalMemory always gets the same suffix. MediumCoverOpened looks only at its first
 * character. appendStatusMeanings goes through the seven StatusData fields in StatusField order,
 * and appendStatusMeaning clips each suffix so it fits within kStatusFieldSize.
 */
#include "device/status_meanings.h"

#include "cp1250.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace parvel {
namespace {

// Index = coded value; an empty slot is a value without a meaning.
constexpr std::array<const char*, 9> kPrinterState = {
    nullptr,
    " (FP_PS_MONITOR)",
    " (FP_PS_FISCAL_RECEIPT)",
    " (FP_PS_FISCAL_RECEIPT_TOTAL)",
    " (FP_PS_FISCAL_RECEIPT_ENDING)",
    " (FP_PS_NONFISCAL)",
    " (FP_PS_REPORT)",
    " (FP_PS_LOCKED)",
    " (FP_PS_PROGRESS)",
};
// Slot 0 is nullptr in each of these tables too, so a value of 0 never gets a meaning.
constexpr std::array<const char*, 4> kFiscalState = {nullptr, " (FP_FS_PREFISCAL)",
                                                     " (FP_FS_FISCAL)", " (FP_FS_READONLY)"};
constexpr std::array<const char*, 6> kReceiptType = {nullptr,
                                                     " (FP_RT_SALES)",
                                                     " (FP_RT_REFUND)",
                                                     " (FP_RT_CASH_IN)",
                                                     " (FP_RT_CASH_OUT)",
                                                     " (FP_RT_SIMPLE_INVOICE)"};
constexpr std::array<const char*, 5> kFormatProfile = {
    nullptr, " (FP_FP_COMPRESSED)", " (FP_FP_EXPANDED)", " (FP_FP_OPTIMIZED)", " (FP_FP_REDUCED)"};

// The value read as a decimal number, as the printer writes it; a text that
// does not start with a number has no meaning.
std::optional<long> codedValue(const char* value) {
    // Only plain blanks are skipped before the check. A leading tab therefore makes the value
    // count as meaningless, even though strtol would accept it.
    const char* p = value;
    while (*p == ' ')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return std::nullopt;
    // Parses from the start of the original text and stops at the first non-digit, so "3abc" gives
    // 3. A value too large for long is clamped by strtol, and pick then rejects it as out of
    // range.
    return std::strtol(value, nullptr, 10);
}

template <std::size_t N>
std::string_view pick(const std::array<const char*, N>& table, const char* value) {
    // Rejects, in order: non-numbers, negative numbers, values past the end of the table, and
    // empty slots. For PrinterState (N = 9), "9" and "0" give an empty text, while "2" gives "
    // (FP_PS_FISCAL_RECEIPT)".
    const std::optional<long> code = codedValue(value);
    if (!code || *code < 0 || *code >= static_cast<long>(N) || table[*code] == nullptr)
        return {};
    return table[*code];
}

} // namespace

std::string_view statusMeaning(StatusField field, const char* value) {
    // These two suffixes are converted only once, on the first call. They are shared by DayOpened
    // and MediumCoverOpened.
    static const char* const no = cpText(" (Nie)");
    static const char* const yes = cpText(" (Áno)");
    switch (field) {
    case StatusField::PrinterState:
        return pick(kPrinterState, value);
    case StatusField::FiscalState:
        return pick(kFiscalState, value);
    case StatusField::FiscalReceiptType:
        return pick(kReceiptType, value);
    case StatusField::FormatProfile:
        return pick(kFormatProfile, value);
    case StatusField::DayOpened: {
        const std::optional<long> code = codedValue(value);
        // An empty optional compares unequal to 0 and to 1, so a DayOpened value that is not a
        // number gets no suffix. For example, "1" gives " (Áno)" and "2" gives nothing.
        if (code == 0L)
            return no;
        if (code == 1L)
            return yes;
        return {};
    }
    case StatusField::RemainingFiscalMemory:
        // Appended whatever the value is, even when the field is empty.
        return cpText(" (uzávierok)");
    case StatusField::MediumCoverOpened:
        // Only the first character counts, so "10" is treated like "1". The "?" case is the marker
        // statusJob writes when reading parameter 50 failed.
        switch (value[0]) {
        case '0':
            return no;
        case '1':
            return yes;
        case '?':
            return cpText(" (Nepodarilo sa zitiť stav)");
        default:
            return {};
        }
    }
    // Reached only for a StatusField value outside the seven named ones.
    return {};
}

void appendStatusMeaning(StatusField field, char* text) {
    // Forcing the last byte to NUL keeps strlen inside the field even when the job filled it
    // completely.
    text[kStatusFieldSize - 1] = '\0';
    const std::size_t used = std::strlen(text);
    const std::string_view meaning = statusMeaning(field, text);
    // The room cannot underflow, because used is at most kStatusFieldSize - 1. A value already
    // that long gets nothing appended.
    const std::size_t room = kStatusFieldSize - 1 - used;
    const std::size_t length = meaning.size() < room ? meaning.size() : room;
    meaning.copy(text + used, length);
    text[used + length] = '\0';
}

void appendStatusMeanings(StatusData& status) {
    // This order must match StatusField, because the loop converts each index into the field kind.
    char* fields[kStatusFieldCount] = {status.printerState,     status.fiscalState,
                                       status.dayOpened,        status.fiscalReceiptType,
                                       status.formatProfile,    status.remainingFiscalMemory,
                                       status.mediumCoverOpened};
    // Calling this again on fields that already carry a meaning appends a second copy, because the
    // leading number still parses.
    for (int i = 0; i < kStatusFieldCount; ++i)
        appendStatusMeaning(static_cast<StatusField>(i), fields[i]);
}

} // namespace parvel
