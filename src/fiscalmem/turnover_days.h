#pragma once
// The daily closings of the fiscal-memory record buffer (table
// "FP_FMTI_Z_REPORT") as days for a chart: the business day, its turnover
// per VAT group and its receipt count, read from the same indexed buffer the
// viewer's list shows (nothing is read from the printer again).
//
// The fields are found by their keys in the table's header, so a printer that
// orders them otherwise still gives the right numbers. Amounts are kept in
// hundredths, exactly as the printer wrote them with two decimals.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel {

class FmRecordBuffer;

constexpr int kTurnoverGroups = 7;

struct TurnoverDay {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    std::int64_t dayNumber = 0; // days since 1 January 1970
    std::array<std::int64_t, kTurnoverGroups> groupCents{}; // FM_ZRPT_GROSS1..7
    std::int64_t grossCents = 0;                            // FM_ZRPT_GROSS
    std::int64_t receipts = 0;                              // FM_ZRPT_REC_CNT
    int closings = 0; // closings of this business day, summed
    std::int64_t firstClosing = 0; // FM_ZRPT_NUM of the first of them
};

struct TurnoverDays {
    std::vector<TurnoverDay> days; // by business day, each day once
    // Closings left out: no business day that reads as a date, or an amount or
    // count that is not a number (or beyond belief: ten trillion, 10^12).
    int unreadable = 0;
    // Which VAT groups have any turnover at all.
    std::array<bool, kTurnoverGroups> groupUsed{};
};

// Every daily closing of `buffer`, summed per business day.
TurnoverDays turnoverDays(const FmRecordBuffer& buffer);

// An amount with at most two decimals ("1234.5", "-0.07") in hundredths, at
// most ten trillion either way; nothing for anything else. Read without the
// locale.
std::optional<std::int64_t> parseCents(std::string_view text);
// "DD.MM.YYYY" or "DDMMYYYY" as a calendar date; nothing for an invalid one.
std::optional<TurnoverDay> parseBusinessDay(std::string_view text);
std::int64_t daysSinceEpoch(int year, int month, int day);

// A stretch of days the chart zooms to: a year or a month that has closings.
enum class TurnoverScale { All, Year, Month };
struct TurnoverPeriod {
    int year = 0;
    int month = 0; // 0 for a whole year
    std::int64_t firstDay = 0; // day numbers, inclusive
    std::int64_t lastDay = 0;
};
std::vector<TurnoverPeriod> turnoverPeriods(const TurnoverDays& days, TurnoverScale scale);

// The days from `firstDay` to `lastDay` (inclusive) as indexes [begin, end).
struct DaySpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
DaySpan daysWithin(const TurnoverDays& days, std::int64_t firstDay, std::int64_t lastDay);

// The largest day's turnover (the stack's top) and receipt count in a span.
struct TurnoverPeak {
    std::int64_t cents = 0;
    std::int64_t receipts = 0;
};
TurnoverPeak turnoverPeak(const TurnoverDays& days, DaySpan span);

// The day nearest to `dayNumber` within half a day, among the span's days.
std::optional<std::size_t> dayNear(const TurnoverDays& days, double dayNumber, DaySpan span);

} // namespace parvel
