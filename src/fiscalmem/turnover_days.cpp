/*
 * Turns the fiscal memory's daily closing records into a sorted list of business days with their
 * VAT group turnovers, gross total and receipt count, then cuts that list into year or month
 * periods for the chart. turnoverDays locates the closings table and its columns, parses each
 * record's date and amounts, and merges closings of the same day; the later functions all rely on
 * the days being sorted by dayNumber with no duplicates. daysWithin, turnoverPeak and dayNear
 * answer the chart's questions about a span of that list by index.
 */
#include "fiscalmem/turnover_days.h"

#include "fiscalmem/fm_record_buffer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace parvel {

namespace {

constexpr std::string_view kClosingsTable = "FP_FMTI_Z_REPORT";

// No till takes more in a day; a figure beyond it is not believed, and sums
// of believed figures cannot overflow.
constexpr std::int64_t kMaxCents = 1'000'000'000'000'000; // ten trillion
constexpr std::int64_t kMaxCount = 1'000'000'000'000;

// Clamps instead of wrapping, so merging many large closings can only pin a total at the int64
// limit. Example: INT64_MAX + 1 gives INT64_MAX; the sign of `a` picks the limit because overflow
// needs both operands to share a sign.
std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? INT64_MIN : INT64_MAX;
    return sum;
}

// Where each field the chart needs is in a record (field numbers from 1; 0
// when the printer's header lacks it).
struct Fields {
    std::int64_t saleDate = 0;
    std::int64_t closedDate = 0;
    std::int64_t number = 0;
    std::int64_t gross = 0;
    std::int64_t receipts = 0;
    std::array<std::int64_t, kTurnoverGroups> groups{};
};

// The first column carrying a key wins, so a repeated key in the header cannot move a field. The
// group keys end in a digit 1 to 7, which becomes index 0 to 6; the plain gross key is matched
// first, so it never counts as a group.
Fields findFields(const FmRecordBuffer& buffer, int table) {
    Fields fields;
    const std::int64_t count = buffer.headerCount(table);
    for (std::int64_t n = 1; n <= count; ++n) {
        const char* key = buffer.columnKey(table, static_cast<int>(n));
        if (key == nullptr)
            continue;
        const std::string_view k(key);
        auto take = [n](std::int64_t& field) {
            if (field == 0)
                field = n;
        };
        if (k == "FM_ZRPT_SALEDATE")
            take(fields.saleDate);
        else if (k == "FM_ZRPT_DATE")
            take(fields.closedDate);
        else if (k == "FM_ZRPT_NUM")
            take(fields.number);
        else if (k == "FM_ZRPT_GROSS")
            take(fields.gross);
        else if (k == "FM_ZRPT_REC_CNT")
            take(fields.receipts);
        else if (k.size() == 14 && k.substr(0, 13) == "FM_ZRPT_GROSS" && k[13] >= '1' && k[13] <= '7')
            take(fields.groups[static_cast<std::size_t>(k[13] - '1')]);
    }
    return fields;
}

// The whole text must be digits: "12a" fails because parsing stops before the end, and "+5" fails
// because from_chars takes no plus sign. An empty text also fails.
std::optional<std::int64_t> parseCount(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxCount)
        return std::nullopt;
    return value;
}

// Example: 1900 is not a leap year, 2000 is.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, which parseBusinessDay checks before calling.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

// Counts days from 1 January 1970, which gives 0; earlier dates give negative numbers.
std::int64_t daysSinceEpoch(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Accepts an optional minus, whole digits and up to two fraction digits. Example: "12.5" gives
// 1250 and "-3" gives -300; "12.", ".5" and "1.234" are rejected.
std::optional<std::int64_t> parseCents(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() || fraction.size() > 2 || (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9')
                return std::nullopt;
    std::int64_t units = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), units);
    // Keeps units * 100 + 99 inside int64 before the multiplication below.
    if (error != std::errc() || units > INT64_MAX / 100 - 1)
        return std::nullopt;
    std::int64_t cents = 0;
    // Pads a one-digit fraction on the right, so ".5" means 50 cents, not 5.
    for (std::size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    const std::int64_t value = units * 100 + cents;
    if (value > kMaxCents)
        return std::nullopt;
    return negative ? -value : value;
}

// Takes "DD.MM.YYYY" or eight digits "DDMMYYYY". Example: "05.03.2024" becomes digits "05032024",
// so day 5, month 3, year 2024; "29022023" is rejected because 2023 has no 29 February.
std::optional<TurnoverDay> parseBusinessDay(std::string_view text) {
    std::string digits;
    if (text.size() == 10 && text[2] == '.' && text[5] == '.')
        digits = std::string(text.substr(0, 2)) + std::string(text.substr(3, 2)) +
                 std::string(text.substr(6, 4));
    else if (text.size() == 8)
        digits = std::string(text);
    else
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (digits[i] - '0');
        return value;
    };
    TurnoverDay day;
    day.day = number(0, 2);
    day.month = number(2, 2);
    day.year = number(4, 4);
    if (day.month < 1 || day.month > 12 || day.year < 1 || day.day < 1 ||
        day.day > daysInMonth(day.year, day.month))
        return std::nullopt;
    day.dayNumber = daysSinceEpoch(day.year, day.month, day.day);
    return day;
}

TurnoverDays turnoverDays(const FmRecordBuffer& buffer) {
    TurnoverDays result;
    const int table = buffer.findTable(kClosingsTable);
    if (table < 0)
        return result;
    const Fields fields = findFields(buffer, table);
    const std::int64_t records = buffer.recordCount(table);
    std::vector<TurnoverDay> closings;
    closings.reserve(static_cast<std::size_t>(records));
    // A column missing from the header or a null value reads as an empty text, which every parser
    // rejects.
    auto text = [&](std::int64_t record, std::int64_t field) -> std::string_view {
        const char* value = field > 0 ? buffer.value(table, record, field) : nullptr;
        return value != nullptr ? std::string_view(value) : std::string_view();
    };
    for (std::int64_t record = 1; record <= records; ++record) {
        // The sale date is preferred; the closing's own date is the fallback when the sale date is
        // missing or unreadable.
        std::optional<TurnoverDay> day = parseBusinessDay(text(record, fields.saleDate));
        if (!day)
            day = parseBusinessDay(text(record, fields.closedDate));
        bool readable = day.has_value();
        // A missing column yields 0 without harm, but a present column that does not parse marks
        // the whole record unreadable, so one bad group figure drops the record rather than
        // showing a partial stack.
        auto amount = [&](std::int64_t field) -> std::int64_t {
            if (field == 0)
                return 0; // not in this printer's header: nothing to show
            const auto cents = parseCents(text(record, field));
            readable = readable && cents.has_value();
            return cents.value_or(0);
        };
        if (!readable) {
            ++result.unreadable;
            continue;
        }
        for (int g = 0; g < kTurnoverGroups; ++g)
            day->groupCents[static_cast<std::size_t>(g)] = amount(fields.groups[static_cast<std::size_t>(g)]);
        day->grossCents = amount(fields.gross);
        if (fields.receipts > 0) {
            const auto receipts = parseCount(text(record, fields.receipts));
            readable = readable && receipts.has_value();
            day->receipts = receipts.value_or(0);
        }
        if (!readable) {
            ++result.unreadable;
            continue;
        }
        day->closings = 1;
        // An unreadable closing number does not drop the record; it just becomes 0.
        day->firstClosing = fields.number > 0 ? parseCount(text(record, fields.number)).value_or(0) : 0;
        closings.push_back(*day);
    }
    // Closings come in their own order; a day closed twice is one day.
    std::stable_sort(closings.begin(), closings.end(),
                     [](const TurnoverDay& a, const TurnoverDay& b) { return a.dayNumber < b.dayNumber; });
    // Because the sort above is stable, the merged day keeps firstClosing from the earliest
    // same-day record in buffer order, and `closings` counts how many records were merged into it.
    for (const TurnoverDay& closing : closings) {
        if (!result.days.empty() && result.days.back().dayNumber == closing.dayNumber) {
            TurnoverDay& day = result.days.back();
            for (std::size_t g = 0; g < day.groupCents.size(); ++g)
                day.groupCents[g] = saturatedSum(day.groupCents[g], closing.groupCents[g]);
            day.grossCents = saturatedSum(day.grossCents, closing.grossCents);
            day.receipts = saturatedSum(day.receipts, closing.receipts);
            day.closings += 1;
        } else {
            result.days.push_back(closing);
        }
    }
    // A group counts as used when any day has a nonzero figure in it, so a group present in the
    // header but always zero gets no series.
    for (const TurnoverDay& day : result.days)
        for (std::size_t g = 0; g < day.groupCents.size(); ++g)
            result.groupUsed[g] = result.groupUsed[g] || day.groupCents[g] != 0;
    return result;
}

// Relies on days being sorted, so each year or month appears as one run. Only periods that contain
// a day are listed: days in January and March 2024 at month scale give two periods, no February.
// The All scale gives one period with year and month 0 spanning the first to the last day.
std::vector<TurnoverPeriod> turnoverPeriods(const TurnoverDays& days, TurnoverScale scale) {
    std::vector<TurnoverPeriod> periods;
    if (days.days.empty())
        return periods;
    if (scale == TurnoverScale::All) {
        periods.push_back({0, 0, days.days.front().dayNumber, days.days.back().dayNumber});
        return periods;
    }
    for (const TurnoverDay& day : days.days) {
        const int month = scale == TurnoverScale::Month ? day.month : 0;
        if (!periods.empty() && periods.back().year == day.year && periods.back().month == month)
            continue;
        TurnoverPeriod period{day.year, month, 0, 0};
        if (month == 0) {
            period.firstDay = daysSinceEpoch(day.year, 1, 1);
            period.lastDay = daysSinceEpoch(day.year, 12, 31);
        } else {
            period.firstDay = daysSinceEpoch(day.year, month, 1);
            period.lastDay = daysSinceEpoch(day.year, month, daysInMonth(day.year, month));
        }
        periods.push_back(period);
    }
    return periods;
}

// Returns the half-open index range [begin, end) of days whose dayNumber lies between firstDay and
// lastDay inclusive; begin equals end when none do.
DaySpan daysWithin(const TurnoverDays& days, std::int64_t firstDay, std::int64_t lastDay) {
    const auto& all = days.days;
    const auto begin = std::lower_bound(all.begin(), all.end(), firstDay,
                                        [](const TurnoverDay& d, std::int64_t n) { return d.dayNumber < n; });
    const auto end = std::upper_bound(begin, all.end(), lastDay,
                                      [](std::int64_t n, const TurnoverDay& d) { return n < d.dayNumber; });
    return {static_cast<std::size_t>(begin - all.begin()), static_cast<std::size_t>(end - all.begin())};
}

// The peak turnover is the largest sum of the group figures, the height of the stacked bands, not
// grossCents. The loop also stops at the list's size, so a span reaching past it is cut short;
// with an empty span the peak stays as constructed.
TurnoverPeak turnoverPeak(const TurnoverDays& days, DaySpan span) {
    TurnoverPeak peak;
    for (std::size_t i = span.begin; i < span.end && i < days.days.size(); ++i) {
        const TurnoverDay& day = days.days[i];
        std::int64_t stack = 0;
        for (const std::int64_t cents : day.groupCents)
            stack = saturatedSum(stack, cents);
        peak.cents = std::max(peak.cents, stack);
        peak.receipts = std::max(peak.receipts, day.receipts);
    }
    return peak;
}

// Rounds to the nearest day number, then accepts it only if a closing exists on exactly that day
// inside `span`. Example: 19000.6 rounds to 19001; when 19001 has no closing, the result is empty
// even if 19000 has one.
std::optional<std::size_t> dayNear(const TurnoverDays& days, double dayNumber, DaySpan span) {
    const std::int64_t nearest = static_cast<std::int64_t>(std::llround(dayNumber));
    const DaySpan hit = daysWithin(days, nearest, nearest);
    if (hit.begin == hit.end || hit.begin < span.begin || hit.begin >= span.end ||
        std::abs(dayNumber - static_cast<double>(nearest)) > 0.5)
        return std::nullopt;
    return hit.begin;
}

} // namespace parvel
