// Device logic without a printer: catalogue, status meanings, help texts,
// report arguments, closing information, the closings selection, the clock.

#include "cp1250.h"
#include "device/clock_setting.h"
#include "device/closing_reports.h"
#include "device/closing_selection.h"
#include "device/display_test.h"
#include "device/parameter_catalogue.h"
#include "device/status_help_texts.h"
#include "device/status_meanings.h"
#include "jobs/local_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace parvel {
namespace {

TEST(ParameterCatalogue, HasTheFortyNineParametersInOrderWithTheGapsMissing) {
    // The catalogue has exactly 49 entries.
    ASSERT_EQ(kParameterCatalogue.size(), 49u);
    int previous = 0;
    for (const DeviceParameter& parameter : kParameterCatalogue) {
        // Numbers are stored as strings; stoi throws on a non-numeric entry, which fails the test.
        const int number = std::stoi(parameter.number);
        // The check is strictly increasing, so duplicates fail too.
        EXPECT_GT(number, previous) << parameter.name;
        previous = number;
    }
    EXPECT_STREQ(parameterName(1), "PrinterState");
    EXPECT_STREQ(parameterName(26), "RemainingFiscalMemory");
    EXPECT_STREQ(parameterName(50), "MediumCoverOpened");
    EXPECT_STREQ(parameterName(72), "DrawerOpened");
    // Numbers outside the catalogue, including the listed gaps and 0, give nullptr.
    for (int missing : {0, 25, 38, 39, 40, 45, 51, 60, 63, 70, 73})
        EXPECT_EQ(parameterName(missing), nullptr) << missing;
}

// One case: a status field, the raw value placed in it, and the expected field content after the
// meaning is appended, as UTF-8.
struct MeaningCase {
    StatusField field;
    const char* value;
    const char* shown; // UTF-8
};

class StatusMeaningTest : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(StatusMeaningTest, AppendsTheMeaningWithinThirtyBytes) {
    // The buffer is zero-initialised and exactly kStatusFieldSize bytes, the size the meanings
    // must fit into.
    char field[kStatusFieldSize] = {};
    std::strcpy(field, GetParam().value);
    appendStatusMeaning(GetParam().field, field);
    // The field holds CP1250 bytes, so it is converted before comparing with the UTF-8
    // expectation.
    EXPECT_EQ(cp1250ToUtf8(field), GetParam().shown);
    // One byte is always left for the NUL.
    EXPECT_LE(std::strlen(field), kStatusFieldSize - 1);
}

// Values without a meaning stay as they are ("9", "0", "4", "x", "2", "").
INSTANTIATE_TEST_SUITE_P(
    Values, StatusMeaningTest,
    ::testing::Values(
        MeaningCase{StatusField::PrinterState, "1", "1 (FP_PS_MONITOR)"},
        MeaningCase{StatusField::PrinterState, "8", "8 (FP_PS_PROGRESS)"},
        // 30 and 31 characters: cut to the 29 that fit the field with its NUL.
        MeaningCase{StatusField::PrinterState, "3", "3 (FP_PS_FISCAL_RECEIPT_TOTAL"},
        MeaningCase{StatusField::PrinterState, "4", "4 (FP_PS_FISCAL_RECEIPT_ENDIN"},
        MeaningCase{StatusField::PrinterState, "9", "9"},
        MeaningCase{StatusField::PrinterState, "0", "0"},
        MeaningCase{StatusField::FiscalState, "2", "2 (FP_FS_FISCAL)"},
        MeaningCase{StatusField::FiscalState, "4", "4"},
        MeaningCase{StatusField::DayOpened, "0", "0 (Nie)"},
        MeaningCase{StatusField::DayOpened, "1", "1 (Áno)"},
        MeaningCase{StatusField::DayOpened, "2", "2"}, MeaningCase{StatusField::DayOpened, "", ""},
        MeaningCase{StatusField::FiscalReceiptType, "5", "5 (FP_RT_SIMPLE_INVOICE)"},
        MeaningCase{StatusField::FormatProfile, "4", "4 (FP_FP_REDUCED)"},
        MeaningCase{StatusField::FormatProfile, "x", "x"},
        MeaningCase{StatusField::RemainingFiscalMemory, "1500", "1500 (uzávierok)"},
        MeaningCase{StatusField::MediumCoverOpened, "0", "0 (Nie)"},
        MeaningCase{StatusField::MediumCoverOpened, "1", "1 (Áno)"},
        MeaningCase{StatusField::MediumCoverOpened, "?", "? (Nepodarilo sa zitiť stav)"},
        // A value that already fills the field keeps it.
        MeaningCase{StatusField::RemainingFiscalMemory, "12345678901234567890123456789",
                    "12345678901234567890123456789"}));

std::string readFixture(const char* name) {
    // Binary mode keeps the CR LF bytes. A file that cannot be read yields an empty string, which
    // the caller's ASSERT rejects.
    std::ifstream file(std::string(DEVICE_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(StatusHelpTexts, EqualTheFixturesByteForByte) {
    // Each help topic is paired with the fixture file its text must equal exactly.
    const std::pair<StatusHelpTopic, const char*> cases[] = {
        {StatusHelpTopic::PrinterState, "help_printer_state.txt"},
        {StatusHelpTopic::FiscalState, "help_fiscal_state.txt"},
        {StatusHelpTopic::FiscalReceiptType, "help_fiscal_receipt_type.txt"},
        {StatusHelpTopic::FormatProfile, "help_format_profile.txt"},
    };
    for (const auto& [topic, fixture] : cases) {
        const std::string expected = readFixture(fixture);
        ASSERT_FALSE(expected.empty()) << fixture;
        EXPECT_EQ(statusHelpText(topic), expected) << fixture;
    }
    // The no-break spaces are in the first two texts only.
    EXPECT_NE(statusHelpText(StatusHelpTopic::PrinterState).find('\xA0'), std::string::npos);
    // The no-break space sits between "v" and "stave", so the check includes its neighbours.
    EXPECT_NE(statusHelpText(StatusHelpTopic::FiscalState).find("v\xA0stave"), std::string::npos);
    // The format profile text must contain no no-break space.
    EXPECT_EQ(statusHelpText(StatusHelpTopic::FormatProfile).find('\xA0'), std::string::npos);
}

TEST(StatusHelpTexts, KeepTheirLinesShortAndEndEveryLineWithCrLf) {
    for (auto topic : {StatusHelpTopic::PrinterState, StatusHelpTopic::FiscalState,
                       StatusHelpTopic::FiscalReceiptType, StatusHelpTopic::FormatProfile}) {
        const std::string& text = statusHelpText(topic);
        // The text must be at least two bytes so that substr on its last two cannot underflow.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        std::size_t start = 0;
        // Walks the text line by line: end - start is the line's length without its CR LF, and
        // start moves past the CR LF. Since the text ends in CR LF, the loop stops exactly at
        // size().
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            // Each line may hold at most 99 bytes.
            EXPECT_LE(end - start, 99u);
            // A bare LF inside a line would mean a line break without CR.
            EXPECT_EQ(text.substr(start, end - start).find('\n'), std::string::npos);
            start = end + 2;
        }
    }
}

TEST(ReportArguments, CarrySelectionKindAndLimits) {
    // reportArguments joins selection, kind code, first limit and last limit with tabs.
    // firstDayLimit(1, 3, 2026) gives "010320260000" and lastDayLimit(3, 3, 2026) gives
    // "030320262359".
    EXPECT_EQ(reportArguments("2", kReportKindDetailedInterval, firstDayLimit(1, 3, 2026).c_str(),
                              lastDayLimit(3, 3, 2026).c_str()),
              "2\t1\t010320260000\t030320262359");
    // Summary maps to kind code 3 and interval maps to 2.
    EXPECT_EQ(reportArguments("1", kReportKindSummary, "1", "25"), "1\t3\t1\t25");
    EXPECT_EQ(reportArguments("1", kReportKindInterval, "7", "9999"), "1\t2\t7\t9999");
    // Only 2 and 3 choose a kind of their own.
    EXPECT_EQ(reportArguments("1", kReportKindNone, "1", "2"), "1\t1\t1\t2");
    // An unknown kind such as 7 falls back to code 1, the same as kReportKindNone.
    EXPECT_EQ(reportArguments("1", 7, "1", "2"), "1\t1\t1\t2");
    // The year is zero-padded to four digits: 999 becomes "0999".
    EXPECT_EQ(firstDayLimit(31, 12, 999), "311209990000");
}

// Raw business day, raw current date-time and day-opened flag, followed by the expected shown day,
// shown date and the two resulting flags.
struct ClosingInfoCase {
    const char* businessDay;
    const char* current;
    const char* dayOpened;
    const char* shownDay;
    const char* shownDate;
    int open;
    int due;
};

class ClosingInfoTest : public ::testing::TestWithParam<ClosingInfoCase> {};

TEST_P(ClosingInfoTest, FormatsTheDatesAndDecidesWhetherAClosingIsDue) {
    const ClosingInfoCase& c = GetParam();
    ClosingInfoData info;
    // Every byte is pre-filled with 0x55, so each field must be written by fillClosingInfo for the
    // checks to pass.
    std::memset(&info, 0x55, sizeof info);
    fillClosingInfo(c.businessDay, c.current, c.dayOpened, info);
    EXPECT_STREQ(info.businessDay, c.shownDay);
    EXPECT_STREQ(info.currentDate, c.shownDate);
    EXPECT_EQ(info.dayOpen, c.open);
    EXPECT_EQ(info.closingDue, c.due);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ClosingInfoTest,
    ::testing::Values(
        ClosingInfoCase{"06122026", "07122026103000", "1", "06.12.2026", "07.12.2026", 1, 1},
        ClosingInfoCase{"07122026", "07122026235900", "1", "07.12.2026", "07.12.2026", 1, 0},
        // Across a month end and a year end.
        ClosingInfoCase{"30112026", "01122026000100", "1", "30.11.2026", "01.12.2026", 1, 1},
        ClosingInfoCase{"31122025", "01012026080000", "1", "31.12.2025", "01.01.2026", 1, 1},
        // Year first: a later day of an earlier month of a later year is still later.
        ClosingInfoCase{"01012027", "31122026120000", "1", "01.01.2027", "31.12.2026", 1, 0},
        ClosingInfoCase{"15012026", "14022026120000", "1", "15.01.2026", "14.02.2026", 1, 1},
        ClosingInfoCase{"06122026", "07122026103000", "0", "06.12.2026", "07.12.2026", 0, 0},
        ClosingInfoCase{"00000000", "07122026103000", "0", "-", "07.12.2026", 0, 0},
        ClosingInfoCase{"", "", "", "", "-", 0, 0},
        ClosingInfoCase{"", "07122026", "1", "", "07.12.2026", 1, 0}));

TEST(ClosingSelection, StartsOnTheOverviewAndRemembersIntervalByNumbers) {
    ClosingSelection selection;
    // A new selection starts on the overview with interval by number remembered.
    EXPECT_EQ(selection.current(), kSelectOverview);
    EXPECT_EQ(selection.lastRangeSelection(), kIntervalByNumber);
    // Choosing a kind combines it with the remembered limit: summary plus by-number.
    EXPECT_EQ(selection.select(kKindSummary).summaryChecked, true);
    EXPECT_EQ(selection.current(), kSummaryByNumber);
}

// Every click from every state: the eight states are the overview with each
// remembered selection, and each of the four range selections.
TEST(ClosingSelection, EveryClickFromEveryState) {
    // Range codes carry the kind in the high nibble and the limit in the low nibble; the masks
    // split them.
    const int ranges[] = {kIntervalByNumber, kIntervalByDate, kSummaryByNumber, kSummaryByDate};
    const int clicks[] = {kSelectOverview, kSelectZReport, kKindInterval,
                          kKindSummary,    kLimitByNumber, kLimitByDate};
    for (bool overview : {true, false}) {
        for (int remembered : ranges) {
            for (int click : clicks) {
                ClosingSelection selection;
                // Reaches the remembered range by selecting its kind and then its limit.
                selection.select(remembered & 0xF0);
                selection.select(remembered & 0x0F);
                ASSERT_EQ(selection.current(), remembered);
                if (overview)
                    selection.select(kSelectOverview);

                const ClosingSelectionView view = selection.select(click);
                // Expected model: the daily closing or the overview stand alone. A kind click
                // keeps the remembered limit and a limit click keeps the remembered kind, even
                // when starting from the overview.
                int expected = click == kSelectZReport ? kSelectZReport : kSelectOverview;
                if (click == kKindInterval || click == kKindSummary)
                    expected = click | (remembered & 0x0F);
                if (click == kLimitByNumber || click == kLimitByDate)
                    expected = (remembered & 0xF0) | click;
                SCOPED_TRACE(::testing::Message()
                             << "from " << overview << "/" << remembered << " click " << click);
                EXPECT_EQ(selection.current(), expected);
                // lastRangeSelection changes only when the new selection is a range.
                const bool range = expected != kSelectOverview && expected != kSelectZReport;
                EXPECT_EQ(selection.lastRangeSelection(), range ? expected : remembered);

                // Fields not set below keep their default, which for the overview and the daily
                // closing means everything else unchecked and disabled.
                ClosingSelectionView shown;
                shown.overviewChecked = expected == kSelectOverview;
                shown.dailyChecked = expected == kSelectZReport;
                if (range) {
                    shown.intervalChecked = (expected & 0xF0) == kKindInterval;
                    shown.summaryChecked = !shown.intervalChecked;
                    shown.byNumberChecked = (expected & 0x0F) == kLimitByNumber;
                    shown.byDateChecked = !shown.byNumberChecked;
                    shown.limitRadiosEnabled = true;
                    shown.numberEditsEnabled = shown.byNumberChecked;
                    shown.datePickersEnabled = shown.byDateChecked;
                    shown.detailedEnabled = shown.intervalChecked;
                }
                EXPECT_EQ(view, shown);
            }
        }
    }
}

TEST(ClosingSelection, ACodeWithoutKindOrLimitLeavesTheSelectionAndShowsNothing) {
    ClosingSelection selection;
    selection.select(kKindSummary);
    // 0x30 changes nothing and returns a default-constructed view.
    EXPECT_EQ(selection.select(0x30), ClosingSelectionView{});
    EXPECT_EQ(selection.current(), kSummaryByNumber);
    selection.select(kSelectZReport);
    EXPECT_EQ(selection.current(), kSelectZReport);
    // Choosing the daily closing leaves the remembered range untouched.
    EXPECT_EQ(selection.lastRangeSelection(), kSummaryByNumber);
}

TEST(ClockSetting, KeepsThePrintersDateAndTakesHourAndMinute) {
    ClockData clock{"071220260930"};
    // The last four characters (hour and minute) are replaced and the date digits are kept:
    // "071220260930" becomes "071220261405".
    ASSERT_TRUE(replaceClockTime(clock, {14, 5}));
    EXPECT_STREQ(clock.dateTime, "071220261405");

    ClockData shortAnswer{"0712"};
    // A value shorter than 12 characters is refused and left unchanged, as is an empty one.
    EXPECT_FALSE(replaceClockTime(shortAnswer, {14, 5}));
    EXPECT_STREQ(shortAnswer.dateTime, "0712");
    ClockData empty{};
    EXPECT_FALSE(replaceClockTime(empty, {14, 5}));
}

TEST(ClockSetting, PcModeReadsTheLocalClockEnteredModeTheEnteredTime) {
    // Injects a fixed local clock; PcTime takes its hour and minute (14:05) and ignores the
    // seconds.
    setLocalClock([] { return LocalDateTime{2030, 1, 2, 14, 5, 59}; });
    const HourMinute pc = timeToSet(ClockMode::PcTime, {9, 30});
    const HourMinute entered = timeToSet(ClockMode::EnteredTime, {9, 30});
    // Restored before the checks, so later tests do not see the injected clock.
    setLocalClock({});
    EXPECT_EQ(pc.hour, 14);
    EXPECT_EQ(pc.minute, 5);
    EXPECT_EQ(entered.hour, 9);
    EXPECT_EQ(entered.minute, 30);
}

// The steps of the display test on a display of `rows` x `columns`.
std::vector<std::string> displaySteps(const char* columns, const char* rows, double* progress) {
    // Drives DisplayTest step by step, writing each step as "command arguments". Steps that want
    // an answer get the column count for "61" and the row count otherwise. The 100000 cap stops a
    // machine that never finishes.
    DisplayTest test;
    std::vector<std::string> steps;
    while (!test.done() && steps.size() < 100000) {
        const DisplayTest::Step step = test.next();
        std::string line = step.command;
        if (step.arguments != nullptr)
            line += std::string(" ") + step.arguments;
        steps.push_back(line);
        const bool isColumns = step.arguments != nullptr && std::strcmp(step.arguments, "61") == 0;
        // Steps that want no answer are completed with nullptr.
        test.completed(step.wantsAnswer ? (isColumns ? columns : rows) : nullptr);
    }
    *progress = test.progress();
    return steps;
}

std::string cell(int row, int col, char c) {
    // A single-character write to one cell: row, column, then the character.
    return "dTA " + std::to_string(row) + "\t" + std::to_string(col) + "\t" + c;
}

TEST(DisplayTest, OnTwoRowsOfTwentyClearsFillsAndBlanksColumnByColumn) {
    double progress = 0;
    const std::vector<std::string> steps = displaySteps("20", "2", &progress);

    // The marker steps "+++", "***" and "---" appear as DisplayTest::next() emits them; "***"
    // follows each column.
    std::vector<std::string> expected = {"+++", "gP 61", "gP 62"};
    // Each of the two rows is cleared with 50 spaces.
    for (int row = 1; row <= 2; ++row)
        expected.push_back("dTA " + std::to_string(row) + "\t1\t" + std::string(50, ' '));
    // Two passes: first every cell filled, then every cell blanked, column by column with both
    // rows per column. That is 3 + 2 + 2 × 20 × 3 + 2 = 127 steps.
    for (char c : {'\xFF', ' '}) {
        for (int col = 1; col <= 20; ++col) {
            for (int row = 1; row <= 2; ++row)
                expected.push_back(cell(row, col, c));
            expected.push_back("***");
        }
    }
    expected.push_back("dTA 0\t0\t");
    expected.push_back("---");
    EXPECT_EQ(steps, expected);
    // Progress ends at exactly 100.
    EXPECT_DOUBLE_EQ(progress, 100.0);
}

TEST(DisplayTest, OnOneCellAndOnADisplayWithoutSize) {
    double progress = 0;
    const std::vector<std::string> one = displaySteps("1", "1", &progress);
    const std::vector<std::string> expectedOne = {"+++",
                                                  "gP 61",
                                                  "gP 62",
                                                  "dTA 1\t1\t" + std::string(50, ' '),
                                                  cell(1, 1, '\xFF'),
                                                  "***",
                                                  cell(1, 1, ' '),
                                                  "***",
                                                  "dTA 0\t0\t",
                                                  "---"};
    EXPECT_EQ(one, expectedOne);
    EXPECT_DOUBLE_EQ(progress, 100.0);

    // A printer without a display still ends the test.
    const std::vector<std::string> none = displaySteps("0", "0", &progress);
    EXPECT_EQ(none.back(), "---");
    // A 0 × 0 display writes no cells and still ends with the closing marker.
    EXPECT_LT(none.size(), 20u);
    EXPECT_DOUBLE_EQ(progress, 100.0);
}

} // namespace
} // namespace parvel
