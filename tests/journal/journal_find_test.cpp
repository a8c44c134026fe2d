// Finding text in a journal document's lines: every match in order, from
// either end, wrapping; case does not count, diacritics do.

#include "cp1250.h"
#include "journal/journal_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvel::journal {
namespace {

// Lines are converted to cp1250, so FindMatch columns and lengths count single bytes. For example,
// "paragón" has length 7 here.
std::vector<std::string> cp(const std::vector<const char*>& utf8) {
    std::vector<std::string> lines;
    for (const char* line : utf8)
        lines.push_back(utf8ToCp1250(line));
    return lines;
}

// Each match reads {line, column, length}, as FindMatch{0, 1, 1} for "b" in "abc" shows.
struct FindCase {
    const char* name;
    std::vector<const char*> lines;
    const char* text;
    std::vector<FindMatch> matches; // in document order
};
// Lets gtest print a case by its name rather than by its contents.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

// Overlapping matches count: "aaa" holds "aa" at columns 0 and 1. ReceiptNumber finds "010" at
// column 8 of "Doklad 0010" and at column 7 of "Doklad 0100".
const FindCase kCases[] = {
    {"CaseDoesNotCount",
     {"PARAGÓN č. 12", "Spolu 12,40", "paragón"},
     "paragón",
     {{0, 0, 7}, {2, 0, 7}}},
    {"HacekFindsItsCapitalButNotThePlainLetter",
     {"Číslo dokladu", "cislo", "ČÍSLO", "Účtenka č. 5"},
     "čí",
     {{0, 0, 2}, {2, 0, 2}}},
    {"PlainLetterDoesNotFindTheHacek", {"Číslo", "cislo", "CISLO"}, "ci", {{1, 0, 2}, {2, 0, 2}}},
    {"SeveralInOneLineAndOverlapping", {"aaa", "", "xaax"}, "aa", {{0, 0, 2}, {0, 1, 2}, {2, 1, 2}}},
    {"SlovakCapitalsOfTheUpperHalf",
     {"ŽĽŤŠ ĎŇŔĹ", "žľťš ďňŕĺ", "zltš"},
     "žľťš",
     {{0, 0, 4}, {1, 0, 4}}},
    {"ReceiptNumber", {"Doklad 0001", "Doklad 0010", "Doklad 0100"}, "010", {{1, 8, 3}, {2, 7, 3}}},
    {"OneMatchOnly", {"x", "Vklad", "y"}, "VKLAD", {{1, 0, 5}}},
    {"NoMatch", {"Vklad", "Výber"}, "storno", {}},
    {"TextLongerThanEveryLine", {"ab", "abc"}, "abcd", {}},
};

class FindInJournal : public testing::TestWithParam<FindCase> {};

TEST_P(FindInJournal, NextWalksEveryMatchInOrderAndWraps) {
    const FindCase& c = GetParam();
    const auto lines = cp(c.lines);
    const std::string text = utf8ToCp1250(c.text);
    // allMatches must agree with the table before findInLines is walked from no starting match.
    EXPECT_EQ(allMatches(lines, text), c.matches);
    std::vector<FindMatch> walked;
    std::optional<FindMatch> at;
    // The loop makes one call more than there are matches, and that extra call must wrap to the
    // first. With no matches, the first call returns nothing and the loop stops.
    for (std::size_t i = 0; i < c.matches.size() + 1; ++i) {
        at = findInLines(lines, text, at, FindDirection::Next);
        if (!at)
            break;
        walked.push_back(*at);
    }
    std::vector<FindMatch> expected = c.matches;
    if (!expected.empty())
        expected.push_back(expected.front()); // wrapped to the first again
    EXPECT_EQ(walked, expected);
}

TEST_P(FindInJournal, PreviousWalksThemBackwardsAndWraps) {
    const FindCase& c = GetParam();
    const auto lines = cp(c.lines);
    const std::string text = utf8ToCp1250(c.text);
    std::vector<FindMatch> walked;
    std::optional<FindMatch> at;
    for (std::size_t i = 0; i < c.matches.size() + 1; ++i) {
        at = findInLines(lines, text, at, FindDirection::Previous);
        if (!at)
            break;
        walked.push_back(*at);
    }
    // Starting from no match, Previous returns the last match first and then walks towards the
    // first.
    std::vector<FindMatch> expected(c.matches.rbegin(), c.matches.rend());
    if (!expected.empty())
        expected.push_back(expected.front()); // wrapped to the last again
    EXPECT_EQ(walked, expected);
}

// Each case name becomes part of the test name, so it must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, FindInJournal, testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(FindInJournalEdges, EmptyTextOrDocumentFindsNothingAndAMatchPastTheEndStartsOver) {
    const auto lines = cp({"abc"});
    // An empty search text, or an empty document, gives no match in either direction.
    EXPECT_FALSE(findInLines(lines, "", std::nullopt, FindDirection::Next));
    EXPECT_FALSE(findInLines({}, "a", std::nullopt, FindDirection::Previous));
    // A match left over from a longer document.
    EXPECT_EQ(findInLines(lines, "b", FindMatch{7, 0, 1}, FindDirection::Next), (FindMatch{0, 1, 1}));
}

} // namespace
} // namespace parvel::journal
