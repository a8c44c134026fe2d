/*
 * Holds the table of the three service events, turns a "gIR" answer into a ServiceEventRecord, and
 * turns a record into the lines of its printout. fillServiceEvent cuts fields 2 to 6 of the
 * tab-separated answer into fixed buffers. serviceEventSheet reads those buffers back, splits the
 * description over two lines and formats both values with formatServiceValue, which finds the unit
 * by the same event index. Strings from the table are converted to CP1250; record fields are
 * printed as the printer sent them.
 */
#include "service/service_events.h"

#include "cp1250.h"
#include "jobs/batch.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace parvel {
namespace {

// The order must match kBatteryEvent, kInspectionEvent and kFiscalMemoryEvent. A null unit is what
// makes formatServiceValue treat the value as a date.
const std::array<ServiceEvent, 3> kEvents{{
    {"Životnosť záložnej batérie", "1", "počet dní", " dní", "        Životnosť záložnej batérie"},
    {"Pravidelná servisná prehliadka", "2", "DDMMRRRRHHmm", nullptr,
     "      Pravidelná servisná prehliadka"},
    {"Zaplnenosť FM", "3", "počet uzávierok", " uzávierok", "              Zaplnenosť FM"},
}};

constexpr std::size_t kDescriptionLine = 40;

// The field is read up to its first NUL or to its full size, so a buffer filled to the end still
// gives a bounded text.
template <std::size_t N> std::string_view fieldOf(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}

} // namespace

std::span<const ServiceEvent> serviceEvents() {
    return kEvents;
}

void clearServiceEvent(ServiceEventRecord& record) {
    const char* id = record.eventId;
    // The event id pointer survives the memset because jobs set it before they run and clear the
    // record afterwards.
    std::memset(&record, 0, sizeof record);
    record.eventId = id;
}

bool fillServiceEvent(std::string_view answer, ServiceEventRecord& record) {
    clearServiceEvent(record);
    // ExtractField reads a C string: an answer with a NUL inside ends there.
    const std::string text(answer.substr(0, answer.find('\0')));
    ExtractField(text.c_str(), record.currentValue, sizeof record.currentValue, 2);
    ExtractField(text.c_str(), record.limitValue, sizeof record.limitValue, 3);
    ExtractField(text.c_str(), record.description, sizeof record.description, 4);
    ExtractField(text.c_str(), record.message, sizeof record.message, 5);
    ExtractField(text.c_str(), record.state, sizeof record.state, 6);
    const auto tabs = std::count(text.begin(), text.end(), '\t');
    // Five tabs mean six fields. An answer such as "a\tb\tc\td\te\t" has five tabs but an empty
    // state, so it is not complete.
    record.complete = tabs >= 5 && record.state[0] != '\0' ? 1 : 0;
    return record.complete == 1;
}

bool serviceStateActive(std::string_view state) {
    return state != "0";
}

const char* serviceStateText(std::string_view state) {
    return serviceStateActive(state) ? "Aktívna" : "Neaktívna";
}

std::pair<std::string, std::string> splitServiceDescription(std::string_view description) {
    if (description.size() <= kDescriptionLine)
        return {std::string(description), {}};
    // Example: for a 50-character description with its last blank within the first 40 at position
    // 35, the first line is characters 0 to 34 and the second starts at 36. With no blank, the
    // lines are 40 and 10 characters.
    const std::size_t blank = description.substr(0, kDescriptionLine).rfind(' ');
    if (blank == std::string_view::npos)
        return {std::string(description.substr(0, kDescriptionLine)),
                std::string(description.substr(kDescriptionLine))};
    return {std::string(description.substr(0, blank)), std::string(description.substr(blank + 1))};
}

std::string formatServiceValue(int eventIndex, std::string_view value) {
    std::string text(value);
    // at() throws std::out_of_range for an index outside the table.
    const ServiceEvent& event = kEvents.at(static_cast<std::size_t>(eventIndex));
    if (event.unit != nullptr)
        return text + utf8ToCp1250(event.unit);
    // Positions count in the growing text; one beyond the end of a shorter
    // value is skipped.
    const std::pair<std::size_t, char> insertions[] = {{2, '-'}, {5, '-'}, {10, ' '}, {13, ':'}};
    // Example: "150620271200" becomes "15-0620271200", then "15-06-20271200", then "15-06-2027
    // 1200", and finally "15-06-2027 12:00".
    for (const auto& [at, c] : insertions)
        if (at <= text.size())
            text.insert(at, 1, c);
    return text;
}

bool validInspectionDate(std::string_view text) {
    if (text.size() != 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto number = [&](std::size_t at, std::size_t size) {
        int value = 0;
        for (std::size_t i = at; i < at + size; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    // DDMMYYYYHHmm: day at 0, month at 2, year at 4, hour at 8, minute at 10.
    const int day = number(0, 2), month = number(2, 2), year = number(4, 4);
    const int hour = number(8, 2), minute = number(10, 2);
    // 29 February passes the table and is then checked for a leap year. For year 2100, which
    // divides by 100 but not by 400, the date is rejected.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] &&
           !(month == 2 && day == 29 && !leap) && hour <= 23 && minute <= 59;
}

std::vector<std::string> serviceEventSheet(int eventIndex, const ServiceEventRecord& record) {
    const ServiceEvent& event = kEvents.at(static_cast<std::size_t>(eventIndex));
    const std::string stars(42, '*');
    const auto [first, second] = splitServiceDescription(fieldOf(record.description));
    // The single blanks are the printout's spacing lines. The second description line is in the
    // list even when it is empty.
    return {
        stars,
        cpText("        Servisné hodnoty z údržby"),
        utf8ToCp1250(event.printTitle),
        stars,
        " ",
        cpText("Popis udalosti:"),
        first,
        second,
        " ",
        cpText("Správa:"),
        std::string(fieldOf(record.message)),
        " ",
        cpText("       HODNOTY SERVISNÉHO INTERVALU:"),
        cpText("Aktuálna hodnota:"),
        formatServiceValue(eventIndex, fieldOf(record.currentValue)),
        " ",
        cpText("Hraničná hodnota:"),
        formatServiceValue(eventIndex, fieldOf(record.limitValue)),
        " ",
        " ",
        cpText("Stav deaktivácie udalosti:"),
        std::string(fieldOf(record.state)),
        " ",
        stars,
    };
}

} // namespace parvel
