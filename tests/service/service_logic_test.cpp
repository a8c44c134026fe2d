// The service events' and the console's rules without widgets and without a
// printer: the texts of a printout, the record an answer fills, what the
// dialog enables, and the transcript and history with their caps.

#include "cp1250.h"
#include "jobs/printout_sheet.h"
#include "service/console_history.h"
#include "service/console_syntax.h"
#include "service/console_templates.h"
#include "service/console_transcript.h"
#include "service/service_events.h"
#include "service/service_events_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace parvel {
namespace {

// One row of the split table: the name gtest prints and builds the test name from, the description
// given, and the two printed lines expected.
struct SplitCase {
    const char* name;
    std::string description;
    std::string first;
    std::string second;
};

// gtest prints parameters in failure messages; printing only the name keeps descriptions of up to
// 140 characters out of the output.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class DescriptionSplit : public testing::TestWithParam<SplitCase> {};

// splitServiceDescription returns a pair, unpacked here into the first and second printed line;
// the cases below pin a limit of forty characters.
TEST_P(DescriptionSplit, PrintsOnAtMostTwoLines) {
    const auto [first, second] = splitServiceDescription(GetParam().description);
    EXPECT_EQ(first, GetParam().first);
    EXPECT_EQ(second, GetParam().second);
}

// Exactly 40 characters: 30 'a', a blank at index 30, then 9 'b'. One more character makes 41, and
// the case below expects the cut at that blank, leaving "bbbbbbbbbc" (10 characters) for line two.
const std::string k40 = std::string(30, 'a') + ' ' + std::string(9, 'b');

// In "BlankRightAfterTheFortyIsNotTaken", "aa bb" plus 35 'c' fills indexes 0 to 39 and the next
// blank sits at index 40; the expected cut is at index 2, so a blank at index 40 is outside the
// range searched. In the last case the blank at index 39 ends line one and the 100 'b' stay whole.
// The lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Cases, DescriptionSplit,
                         testing::Values(SplitCase{"Short", "Batéria", "Batéria", ""},
                                         SplitCase{"ExactlyFortyIsOneLine", k40, k40, ""},
                                         SplitCase{"FortyOneCutsAtTheBlankAtThirty", k40 + "c",
                                                   std::string(30, 'a'), std::string(9, 'b') + "c"},
                                         SplitCase{"NoBlankCutsAfterForty", std::string(45, 'x'),
                                                   std::string(40, 'x'), std::string(5, 'x')},
                                         SplitCase{"BlankRightAfterTheFortyIsNotTaken",
                                                   "aa bb" + std::string(35, 'c') + " dd", "aa",
                                                   "bb" + std::string(35, 'c') + " dd"},
                                         SplitCase{"SecondLineIsNeverSplitAgain",
                                                   std::string(39, 'a') + ' ' +
                                                       std::string(100, 'b'),
                                                   std::string(39, 'a'), std::string(100, 'b')}),
                         [](const auto& c) { return std::string(c.param.name); });

// Battery and fiscal memory values get a unit appended in CP1250, so the results are converted
// before comparing; the inspection value DDMMYYYYhhmm is laid out as "DD-MM-YYYY hh:mm".
TEST(ServiceValues, UnitsAndTheInspectionDate) {
    EXPECT_EQ(cp1250ToUtf8(formatServiceValue(kBatteryEvent, "1825")), "1825 dní");
    EXPECT_EQ(cp1250ToUtf8(formatServiceValue(kFiscalMemoryEvent, "12")), "12 uzávierok");
    EXPECT_EQ(formatServiceValue(kInspectionEvent, "020620271200"), "02-06-2027 12:00");
    // A shorter value takes the separators it reaches; none beyond its end.
    EXPECT_EQ(formatServiceValue(kInspectionEvent, "0206"), "02-06-");
    // A single digit reaches no separator, so it comes back unchanged, and the empty value stays
    // empty.
    EXPECT_EQ(formatServiceValue(kInspectionEvent, "0"), "0");
    EXPECT_EQ(formatServiceValue(kInspectionEvent, ""), "");
}

TEST(ServiceValues, DateLineOfTheGdtAnswer) {
    // The answer carries 14 digits, DDMMYYYYhhmmss; the seconds "59" are dropped.
    EXPECT_EQ(printoutDateLine("02062027120059"), "02-06-2027 12:00");
    // A short answer leaves blanks, never what lies behind it.
    EXPECT_EQ(printoutDateLine("0206"), "02-06-       :  ");
    // An empty answer gives the bare template, still 16 characters long: every digit position is a
    // blank.
    EXPECT_EQ(printoutDateLine(""), "  -  -       :  ");
}

TEST(ServiceValues, InspectionDateTakesOnlyRealDates) {
    // 29.02.2028 is valid because 2028 is a leap year. The rejects are: empty, 11 and 13 digits,
    // 29.02.2027, 31.04, hour 24, minute 60, and a blank in place of a digit.
    EXPECT_TRUE(validInspectionDate("150620271200"));
    EXPECT_TRUE(validInspectionDate("290220282359"));
    for (const char* bad : {"", "15062027120", "1506202712000", "290220271200", "310420271200",
                            "150620272400", "150620271260", "15062027 200"})
        EXPECT_FALSE(validInspectionDate(bad)) << bad;
}

// One printer answer, and whether fillServiceEvent should accept it as whole.
struct AnswerCase {
    const char* name;
    std::string answer;
    bool complete;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class EventAnswer : public testing::TestWithParam<AnswerCase> {};

// Whatever the printer sends, a record without a state never shows an event
// as active.
TEST_P(EventAnswer, OnlyAWholeAnswerShowsAnEvent) {
    // The record starts zeroed and eventId is set by hand; afterwards it must still read "1", so
    // filling leaves it as it was.
    ServiceEventRecord record{};
    record.eventId = "1";
    EXPECT_EQ(fillServiceEvent(GetParam().answer, record), GetParam().complete);
    EXPECT_STREQ(record.eventId, "1");
    // The view is built from whatever the fill left in the record, accepted or not.
    const ServiceEventsView view = shownServiceEventsView(kBatteryEvent, record);
    EXPECT_EQ(view.fieldsEnabled, GetParam().complete);
    // For a rejected answer the view shows no state text, no selected event (-1) and no confirm
    // button.
    if (!GetParam().complete) {
        EXPECT_FALSE(view.confirmEnabled);
        EXPECT_EQ(view.state, "");
        EXPECT_EQ(view.selection, -1);
    }
}

// A whole answer has six tab-separated fields. A missing sixth field or an empty sixth field is
// rejected. In "NulBeforeTheState" the length 16 keeps the NUL at index 13 and the "\t1" after it
// inside the string, and the answer is still rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventAnswer,
    testing::Values(AnswerCase{"Whole", "1\t10\t1825\tPopis\tSprava\t1", true},
                    AnswerCase{"WithoutStateField", "1\t10\t1825\tPopis\tSprava", false},
                    AnswerCase{"EmptyStateField", "1\t10\t1825\tPopis\tSprava\t", false},
                    AnswerCase{"Empty", "", false},
                    AnswerCase{"NulBeforeTheState", std::string("1\t10\t1825\tP\tS\0\t1", 16),
                               false}),
    [](const auto& c) { return std::string(c.param.name); });

// The answer's fields in order are id, current value, limit, description, message and state. The
// 20-digit current value is kept as its first 14 digits, and the 300-character description as 119.
// A seventh field "extra" is ignored and the fill still succeeds.
TEST(EventAnswer, FieldsAreCutToTheirBuffers) {
    ServiceEventRecord record{};
    const std::string longDescription(300, 'd');
    ASSERT_TRUE(fillServiceEvent("x\t12345678901234567890\t2\t" + longDescription + "\tm\t0\textra",
                                 record));
    EXPECT_EQ(std::string(record.currentValue), "12345678901234");
    EXPECT_EQ(std::string(record.description), std::string(119, 'd'));
    EXPECT_STREQ(record.limitValue, "2");
    EXPECT_STREQ(record.message, "m");
    EXPECT_STREQ(record.state, "0");
}

// With state "0", each of the indexes 0 to 2 gets fields and printing enabled, confirm disabled
// and the text "Neaktívna". The limit is editable only for the inspection event, and reset is
// offered for every event but fiscal memory.
TEST(ServiceEventsView, WhatTheDialogEnablesPerEventAndState) {
    ServiceEventRecord record{};
    ASSERT_TRUE(fillServiceEvent("1\t5\t10\tPopis\tSprava\t0", record));
    for (int index = 0; index < 3; ++index) {
        const auto view = shownServiceEventsView(index, record);
        EXPECT_EQ(view.selection, index);
        EXPECT_TRUE(view.fieldsEnabled);
        EXPECT_TRUE(view.printEnabled);
        EXPECT_EQ(view.limitEditable, index == kInspectionEvent) << index;
        EXPECT_EQ(view.resetEnabled, index != kFiscalMemoryEvent) << index;
        EXPECT_FALSE(view.confirmEnabled);
        EXPECT_EQ(cp1250ToUtf8(view.state), "Neaktívna");
    }
    // Only this call checks the format hint, the one shown for the inspection event's date limit.
    EXPECT_EQ(cp1250ToUtf8(shownServiceEventsView(kInspectionEvent, record).format),
              "DDMMRRRRHHmm");
    // Any state but "0" is active.
    for (const char* state : {"1", "A", "00"}) {
        // Only the exact text "0" is inactive. "00" counts as active, so the state is compared as
        // a string, not as a number.
        ASSERT_TRUE(fillServiceEvent(std::string("1\t5\t10\tP\tS\t") + state, record));
        const auto view = shownServiceEventsView(kBatteryEvent, record);
        EXPECT_TRUE(view.confirmEnabled) << state;
        EXPECT_EQ(cp1250ToUtf8(view.state), "Aktívna") << state;
    }
    // With no event selected, the selection is -1 and every control is off.
    const auto empty = emptyServiceEventsView();
    EXPECT_EQ(empty.selection, -1);
    EXPECT_FALSE(empty.fieldsEnabled || empty.resetEnabled || empty.confirmEnabled ||
                 empty.printEnabled || empty.limitEditable);
}

TEST(ServiceEventSheet, TwentyFourLinesWithTheEventsTexts) {
    ServiceEventRecord record{};
    ASSERT_TRUE(fillServiceEvent("2\t010120261000\t020620271200\tKratky popis\tSprava\t1", record));
    std::strcpy(record.state, cpText("Aktívna"));
    const auto sheet = serviceEventSheet(kInspectionEvent, record);
    ASSERT_EQ(sheet.size(), 24u);
    EXPECT_EQ(sheet[0], std::string(42, '*'));
    EXPECT_EQ(cp1250ToUtf8(sheet[2]), "      Pravidelná servisná prehliadka");
    EXPECT_EQ(sheet[6], "Kratky popis");
    EXPECT_EQ(sheet[7], ""); // not sent
    EXPECT_EQ(sheet[14], "01-01-2026 10:00");
    EXPECT_EQ(sheet[17], "02-06-2027 12:00");
    EXPECT_EQ(cp1250ToUtf8(sheet[21]), "Aktívna");
    EXPECT_EQ(sheet[23], std::string(42, '*'));
}

TEST(ConsoleTranscript, EchoAndAnswersAreCutIntoLinesOfSeventySeven) {
    // A new transcript holds one line, the bare prompt "> ".
    ConsoleTranscript transcript;
    ASSERT_EQ(transcript.lines().size(), 1u);
    EXPECT_EQ(transcript.lines().back(), "> ");
    const std::string command(200, 'c');
    // The echo continues the prompt line and wraps at 77 characters: "> " plus 75, then 77, then
    // the remaining 200 - 75 - 77 = 48.
    transcript.echo(command);
    ASSERT_EQ(transcript.lines().size(), 3u);
    EXPECT_EQ(transcript.lines()[0], "> " + std::string(75, 'c'));
    EXPECT_EQ(transcript.lines()[1], std::string(77, 'c'));
    EXPECT_EQ(transcript.lines()[2], std::string(48, 'c'));
    // add splits at line feeds, and a trailing line feed makes no empty line; the 78 'd' wrap into
    // 77 plus one.
    transcript.add("Text: prvy\nRozšírený kód chyby : 0x00000305\n");
    transcript.add(std::string(78, 'd'));
    transcript.prompt();
    // The tail starts at index 3, past the three lines of the echo.
    const std::vector<std::string> tail(transcript.lines().begin() + 3, transcript.lines().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Text: prvy", "Rozšírený kód chyby : 0x00000305",
                                              std::string(77, 'd'), "d", "> "}));
    EXPECT_EQ(transcript.longestLine(), 77u);
}

TEST(ConsoleTranscript, KeepsTheNewestLinesAndItsLongestLineAsLinesGo) {
    // With a cap of 4: the echo line (62 characters), "ab", "abc" and "> " fill the transcript,
    // and the longest line is 62. Adding "abcd" pushes out the oldest line, so the longest is
    // worked out again over what remains: 4.
    ConsoleTranscript transcript(4);
    transcript.echo(std::string(60, 'x')); // "> " + 60
    transcript.add("ab");
    transcript.add("abc");
    transcript.prompt();
    EXPECT_EQ(transcript.longestLine(), 62u);
    transcript.add("abcd"); // the echo goes
    EXPECT_EQ(transcript.lines().size(), 4u);
    EXPECT_EQ(transcript.lines().front(), "ab");
    EXPECT_EQ(transcript.longestLine(), 4u);
    EXPECT_EQ(transcript.dropped(), 1u);
    // The default cap.
    ConsoleTranscript big;
    for (int i = 0; i < 6000; ++i)
        big.add(std::to_string(i));
    EXPECT_EQ(big.lines().size(), ConsoleTranscript::kDefaultMaxLines);
    EXPECT_EQ(big.lines().back(), "5999");
}

TEST(ConsoleHistory, UpAndDownStopAtTheEnds) {
    // On an empty history both directions give "".
    ConsoleHistory history;
    EXPECT_EQ(history.older(), ""); // nothing sent yet
    EXPECT_EQ(history.newer(), "");
    history.add("a");
    history.add("b");
    history.add("c");
    // After each add the position is at the start: Down gives the newest entry, Up steps toward
    // older ones and stays on the oldest.
    EXPECT_EQ(history.newer(), "c"); // Down from the start: the newest
    EXPECT_EQ(history.older(), "b");
    EXPECT_EQ(history.older(), "a");
    EXPECT_EQ(history.older(), "a"); // past the oldest
    EXPECT_EQ(history.newer(), "b");
    // A new entry moves the position back to 0, so the next Up gives that entry.
    history.add("d");
    EXPECT_EQ(history.position(), 0u);
    EXPECT_EQ(history.older(), "d");

    // With a cap of 2, the third add drops "1"; Up then gives "3", then "2", and stays on "2".
    ConsoleHistory capped(2);
    capped.add("1");
    capped.add("2");
    capped.add("3");
    EXPECT_EQ(capped.size(), 2u);
    EXPECT_EQ(capped.older(), "3");
    EXPECT_EQ(capped.older(), "2");
    EXPECT_EQ(capped.older(), "2");
    EXPECT_EQ(ConsoleHistory::kDefaultMaxEntries, 1000u);
}

TEST(ConsoleTemplates, EveryExampleLineIsAConsoleLineAndSurvivesItsEscapes) {
    const auto templates = consoleTemplates();
    // There are 21 templates: indexes 0 to 10 hold exactly one line and the rest do not. Every
    // line must parse as a console line and come back unchanged after writing and expanding its
    // escapes.
    ASSERT_EQ(templates.size(), 21u);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        EXPECT_EQ(templates[i].lines.size() == 1, i <= 10) << i;
        for (const char* line : templates[i].lines) {
            EXPECT_TRUE(parseConsoleLine(line).has_value()) << line;
            EXPECT_EQ(expandConsoleEscapes(writeConsoleEscapes(line)), line);
        }
    }
    // A tab is written as "<HT>", also at the end of the line.
    EXPECT_EQ(writeConsoleEscapes("bFR\tREQ\t1\t"), "bFR<HT>REQ<HT>1<HT>");
}

TEST(ConsoleTemplates, HelpListsTheHintsAndTheEscape) {
    // The help has four lines in CP1250, and the last explains the "<HT>" escape.
    const auto help = consoleHelpLines();
    ASSERT_EQ(help.size(), 4u);
    EXPECT_EQ(cp1250ToUtf8(help[0]), " pri dvojkliku na príkaz sa príkaz odošle");
    EXPECT_EQ(help[3], "    <HT> = 0x09 ( Horizontal tab ) ");
}

} // namespace
} // namespace parvel
