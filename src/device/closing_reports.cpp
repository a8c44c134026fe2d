/*
 * Text helpers for the closing reports: the argument string of a periodic report, whole-day time
 * limits, the typed closing number, and the closing information built from the printer's three
 * answers. Dates arrive as DDMMYYYY, which may be followed by a time.
 */
#include "device/closing_reports.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace parvel {
namespace {

// Day, month and year of the first eight characters, as a number that orders
// dates (YYYYMMDD); -1 when they are not eight digits.
long orderedDate(const char* text) {
    for (int i = 0; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
    auto number = [text](int from, int length) {
        long value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    // For "12345678" the result is 5678·10000 + 34·100 + 12 = 56783412, so comparing these numbers
    // compares the dates.
    return number(4, 4) * 10000 + number(2, 2) * 100 + number(0, 2);
}

// Copies at most 19 bytes and always ends the field with a zero.
void copyField(char (&field)[20], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

} // namespace

std::string reportArguments(const char* selection, std::int32_t kindCode, const char* first,
                            const char* last) {
    // Any code other than interval or summary gives kind "1".
    const char* kind = kindCode == kReportKindInterval  ? "2"
                       : kindCode == kReportKindSummary ? "3"
                                                        : "1";
    return std::string(selection) + '\t' + kind + '\t' + first + '\t' + last;
}

std::string firstDayLimit(int day, int month, int year) {
    char text[32];
    // "0000" and "2359" cover the whole day. For example, 1, 2, 3 gives "010200030000".
    std::snprintf(text, sizeof text, "%02d%02d%04d0000", day, month, year);
    return text;
}

std::string lastDayLimit(int day, int month, int year) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d2359", day, month, year);
    return text;
}

std::string keepClosingNumber(const std::string& typed) {
    std::string text = typed.substr(0, 5);
    // Keeps at most four characters: a fifth character, or a value of 10000 or more, drops the
    // last one, so "12345" becomes "1234".
    if (!text.empty() && (text.size() > 4 || std::atol(text.c_str()) >= 10000))
        text.pop_back();
    return text;
}

std::string dottedDate(const char* dateTime) {
    // Reads at most eight characters: "12345678" becomes "12.34.5678", while a shorter text gets
    // only the dots it has room for.
    const std::string date(dateTime, strnlen(dateTime, 8));
    std::string dotted = date.substr(0, 2);
    if (date.size() > 2)
        dotted += '.' + date.substr(2, 2);
    if (date.size() > 4)
        dotted += '.' + date.substr(4);
    return dotted;
}

void fillClosingInfo(const char* businessDay, const char* currentDateTime, const char* dayOpened,
                     ClosingInfoData& info) {
    std::memset(&info, 0, sizeof info);
    info.dayOpen = std::atoi(dayOpened) != 0 ? 1 : 0;

    const long dayDate = orderedDate(businessDay);
    const long today = orderedDate(currentDateTime);
    // A closing is due only when the day is open, both dates are valid and the business day is
    // earlier than today.
    info.closingDue = info.dayOpen == 1 && dayDate >= 0 && today >= 0 && dayDate < today ? 1 : 0;

    // An empty business day leaves the field empty; an all-zero one shows "-".
    if (businessDay[0] != '\0')
        copyField(info.businessDay,
                  std::strncmp(businessDay, "00000000", 8) == 0 ? "-" : dottedDate(businessDay));
    // An empty current date shows "-".
    copyField(info.currentDate,
              currentDateTime[0] == '\0' ? std::string("-") : dottedDate(currentDateTime));
}

} // namespace parvel
