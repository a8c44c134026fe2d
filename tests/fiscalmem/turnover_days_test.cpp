// The daily closings of the record buffer as the turnover chart's days: found
// by their header keys, summed per business day, read without the locale.

#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/turnover_days.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace parvel {
namespace {

// Each case pairs a text with the cents it must give, or with nullopt where parsing must refuse
// it.
struct CentsCase {
    const char* text;
    std::optional<std::int64_t> cents;
};

class Cents : public testing::TestWithParam<CentsCase> {};

TEST_P(Cents, AreReadExactlyOrNotAtAll) {
    EXPECT_EQ(parseCents(GetParam().text), GetParam().cents) << GetParam().text;
}

// Amounts take only a dot and at most two decimals, and no blank before them: "-12.5" gives -1250
// and "15" gives 1500. "10000000000000.00" gives exactly 10^15 cents, while one cent more is
// refused like any overflowing digit string.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cents,
    testing::Values(CentsCase{"1234.56", 123456}, CentsCase{"0.07", 7}, CentsCase{"-12.5", -1250},
                    CentsCase{"15", 1500}, CentsCase{"0.00", 0}, CentsCase{"12,50", std::nullopt},
                    CentsCase{"1.234", std::nullopt}, CentsCase{"", std::nullopt},
                    CentsCase{"-", std::nullopt}, CentsCase{"1.", std::nullopt},
                    CentsCase{".5", std::nullopt}, CentsCase{" 1.00", std::nullopt},
                    CentsCase{"99999999999999999999", std::nullopt},
                    CentsCase{"10000000000000.00", 1'000'000'000'000'000},
                    CentsCase{"10000000000000.01", std::nullopt}));

// Dates are accepted as DD.MM.YYYY or DDMMYYYY and are checked against real calendars.
TEST(BusinessDay, DottedAndPlainDatesAndNothingElse) {
    const auto day = parseBusinessDay("29.02.2024");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->dayNumber, daysSinceEpoch(2024, 2, 29));
    EXPECT_EQ(daysSinceEpoch(1970, 1, 1), 0);
    // 2000 is a leap year, so 28 February to 1 March spans two days.
    EXPECT_EQ(daysSinceEpoch(2000, 3, 1) - daysSinceEpoch(2000, 2, 28), 2);
    EXPECT_EQ(parseBusinessDay("01032025")->month, 3);
    // 2023 has no 29 February, so this date must be refused rather than rolled over.
    EXPECT_FALSE(parseBusinessDay("29.02.2023"));
    EXPECT_FALSE(parseBusinessDay("32.01.2024"));
    EXPECT_FALSE(parseBusinessDay("2024-01-01"));
}

// A closings table whose header puts the fields in another order than the
// catalogue's and leaves some out.
TEST(TurnoverDaysTest, FieldsByKeySummedPerDaySortedAndUnreadableLeftOut) {
    // Columns are found by header key, so here the order is count, GROSS2, date, GROSS1, number,
    // gross.
    FmRecordBuffer buffer;
    buffer.append(fm_separator::kTable, "FP_FMTI_Z_REPORT");
    for (const char* key : {"FM_ZRPT_REC_CNT", "FM_ZRPT_GROSS2", "FM_ZRPT_SALEDATE", "FM_ZRPT_GROSS1",
                            "FM_ZRPT_NUM", "FM_ZRPT_GROSS"})
        buffer.append(fm_separator::kHeaderField, key);
    // Records four and five are left out as unreadable, which gives the count of 2 below.
    const std::vector<std::vector<const char*>> records = {
        {"4", "1.50", "02.01.2025", "10.00", "2", "11.50"},
        {"3", "0.00", "01.01.2025", "5.25", "1", "5.25"},
        {"1", "2.00", "02.01.2025", "0.00", "3", "2.00"}, // a second closing that day
        {"1", "x", "03.01.2025", "1.00", "4", "1.00"},    // not a number
        {"1", "0.00", "", "1.00", "5", "1.00"},            // no day
    };
    for (const auto& record : records) {
        buffer.append(fm_separator::kRecord);
        for (const char* value : record)
            buffer.append(fm_separator::kValue, value);
    }
    // Days come out sorted by date, so 01.01 is first even though its record comes second.
    const TurnoverDays days = turnoverDays(buffer);
    EXPECT_EQ(days.unreadable, 2);
    ASSERT_EQ(days.days.size(), 2u);
    const TurnoverDay& first = days.days[0];
    EXPECT_EQ(first.day, 1);
    // groupCents[0] holds the GROSS1 sums and groupCents[1] the GROSS2 sums.
    EXPECT_EQ(first.groupCents[0], 525);
    EXPECT_EQ(first.receipts, 3);
    EXPECT_EQ(first.firstClosing, 1);
    const TurnoverDay& second = days.days[1];
    EXPECT_EQ(second.day, 2);
    // The two closings of 02.01 add up: 10.00 + 0.00 gives 1000, and 1.50 + 2.00 gives 350.
    EXPECT_EQ(second.groupCents[0], 1000);
    EXPECT_EQ(second.groupCents[1], 350);
    EXPECT_EQ(second.grossCents, 1350);
    // Receipts sum the record counts, 4 + 1, while closings counts the two records.
    EXPECT_EQ(second.receipts, 5);
    EXPECT_EQ(second.closings, 2);
    EXPECT_EQ(days.groupUsed, (std::array<bool, kTurnoverGroups>{true, true}));

    // The peak is taken over the half-open index span {0, 2}: the largest gross, 1350, together
    // with that day's receipts.
    const TurnoverPeak peak = turnoverPeak(days, {0, 2});
    EXPECT_EQ(peak.cents, 1350);
    EXPECT_EQ(peak.receipts, 5);
    const std::int64_t jan2 = daysSinceEpoch(2025, 1, 2);
    // A point 0.4 day past 2 January still hits that day. A whole day later there is none, since
    // the 03.01 record was unreadable.
    EXPECT_EQ(dayNear(days, static_cast<double>(jan2) + 0.4, {0, 2}), 1u);
    EXPECT_FALSE(dayNear(days, static_cast<double>(jan2) + 1.0, {0, 2}));
    EXPECT_FALSE(dayNear(days, static_cast<double>(jan2), {0, 1})) << "outside the shown days";
}

TEST(TurnoverDaysTest, PeriodsAreTheYearsAndMonthsThatHaveClosings) {
    FmRecordBuffer buffer;
    buffer.append(fm_separator::kTable, "FP_FMTI_Z_REPORT");
    // Only the date column is present here, so each record gives a day without amounts.
    buffer.append(fm_separator::kHeaderField, "FM_ZRPT_SALEDATE");
    for (const char* date : {"30.12.2024", "31.12.2024", "02.01.2025", "03.03.2025"}) {
        buffer.append(fm_separator::kRecord);
        buffer.append(fm_separator::kValue, date);
    }
    const TurnoverDays days = turnoverDays(buffer);
    ASSERT_EQ(days.days.size(), 4u);
    const auto years = turnoverPeriods(days, TurnoverScale::Year);
    ASSERT_EQ(years.size(), 2u);
    // A year period runs from 1 January to 31 December even though the first 2025 closing is on 2
    // January.
    EXPECT_EQ(years[1].firstDay, daysSinceEpoch(2025, 1, 1));
    EXPECT_EQ(years[1].lastDay, daysSinceEpoch(2025, 12, 31));
    const auto months = turnoverPeriods(days, TurnoverScale::Month);
    ASSERT_EQ(months.size(), 3u); // February has none
    EXPECT_EQ(months[2].month, 3);
    // December's days are the half-open index span [0, 2), that is, 30 and 31 December.
    const DaySpan december = daysWithin(days, months[0].firstDay, months[0].lastDay);
    EXPECT_EQ(december.begin, 0u);
    EXPECT_EQ(december.end, 2u);
    EXPECT_EQ(turnoverPeriods(days, TurnoverScale::All).size(), 1u);
    // An empty buffer gives no days at all.
    EXPECT_TRUE(turnoverDays(FmRecordBuffer{}).days.empty());
}

} // namespace
} // namespace parvel
