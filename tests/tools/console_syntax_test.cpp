/*
 * Checks the console's line syntax. Typed lines have their "<HT>" escapes expanded and are then
 * split into a command and its arguments, and printer answers are turned into display lines. The
 * parametrized cases always pass a line through expandConsoleEscapes before parseConsoleLine, so
 * every case tests both calls together. Separate tests check escape expansion and
 * formatConsoleAnswer on their own.
 */
#include "service/console_syntax.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using parvel::expandConsoleEscapes;
using parvel::formatConsoleAnswer;
using parvel::parseConsoleLine;

// One typed line and what parsing it must give. command and arguments are compared only when valid
// is true.
struct LineCase {
    const char* name;
    std::string typed; // as typed, escapes not yet expanded
    bool valid;
    std::string command;
    std::string arguments;
};

// gtest uses PrintTo to show a parameter in failure messages. Printing only the name keeps them
// short.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleLine : public testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLine, ParsesAsTheConsoleDoes) {
    const auto& c = GetParam();
    // Escapes are expanded first, as the console does, so "<HT>" and a real tab reach the parser
    // as the same byte.
    const auto parsed = parseConsoleLine(expandConsoleEscapes(c.typed));
    // ASSERT stops the test when validity differs, so parsed is never dereferenced while it is
    // empty.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(parsed->command, c.command);
    EXPECT_EQ(parsed->arguments, c.arguments);
}

// The expected results give these rules. CONNECT and DISCONNECT, in any letter case, become "+++"
// and "---". The command ends at the first tab that is followed by REQ, so "a\tb\tREQ\t1" gives
// command "a\tb" and arguments "1". A later REQ stays in the arguments, and trailing empty fields
// are kept. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleLine,
    testing::Values(
        LineCase{"ConnectIsOpen", "CONNECT<HT>REQ", true, "+++", ""},
        LineCase{"DisconnectAnyCaseIsClose", "disConnect\tReq", true, "---", ""},
        LineCase{"LowerCaseKeepsCommandAsTyped", "gp<ht>req<Ht>27", true, "gp", "27"},
        LineCase{"RealTabsAndEscapesMix", "sP\tREQ<HT>35\t1", true, "sP", "35\t1"},
        LineCase{"EmptyTrailingFieldsKept", "pRT<HT>REQ<HT>0.01<HT>0.01<HT>Hotovosť<HT><HT>", true,
                 "pRT", "0.01\t0.01\tHotovosť\t\t"},
        LineCase{"TextAfterReqWithoutTabIsNoArguments", "gP\tREQUEST", true, "gP", ""},
        LineCase{"FirstTabFollowedByReqEndsTheCommand", "a\tb\tREQ\t1", true, "a\tb", "1"},
        LineCase{"ReqInsideArgumentsStaysThere", "pRM\tREQ\t1\tREQ", true, "pRM", "1\tREQ"},
        LineCase{"BlanksInsteadOfTabs", "gP REQ 27", false, "", ""},
        LineCase{"Empty", "", false, "", ""}, LineCase{"NoReq", "gP<HT>27", false, "", ""},
        LineCase{"HelpIsNoCommand", "Help", false, "", ""},
        LineCase{"BrokenEscapeIsNotATab", "gP<HT REQ", false, "", ""},
        LineCase{"UnknownEscapeStaysAsText", "pRM<HT>REQ<HT><LF>", true, "pRM", "<LF>"}),
    [](const testing::TestParamInfo<LineCase>& tested) { return std::string(tested.param.name); });

TEST(ConsoleEscapes, ReplacesEveryOccurrenceAndLeavesNearMissesAlone) {
    EXPECT_EQ(expandConsoleEscapes("<HT><ht>x<hT>"), "\t\tx\t");
    // The first "<" is plain text, and the match starts at the second one, so "<<HT>>" becomes
    // "<", a tab and ">".
    EXPECT_EQ(expandConsoleEscapes("<<HT>>"), "<\t>");
    EXPECT_EQ(expandConsoleEscapes("<HT"), "<HT");
    EXPECT_EQ(expandConsoleEscapes("<H T>"), "<H T>");
    // CP1250 bytes around an escape pass unchanged.
    EXPECT_EQ(expandConsoleEscapes("\xBE<HT>\x9A"), "\xBE\t\x9A");
}

// The first field follows "Data: " and each later field gets a six-blank indent. "1\t\tx" gives
// three data lines with an empty middle one, and "27\t" ends with one empty field.
TEST(ConsoleAnswer, SuccessShowsEveryFieldEmptyOnesIncluded) {
    EXPECT_EQ(formatConsoleAnswer(0, "", "1\t\tx"),
              (std::vector<std::string>{"Rsp: 0", "Data: 1", "      ", "      x"}));
    EXPECT_EQ(formatConsoleAnswer(0, "", "27\t"),
              (std::vector<std::string>{"Rsp: 0", "Data: 27", "      "}));
    EXPECT_EQ(formatConsoleAnswer(0, "", "\t"),
              (std::vector<std::string>{"Rsp: 0", "Data: ", "      "}));
}

TEST(ConsoleAnswer, EmptySuccessShowsOnlyTheCode) {
    // With code 0 and no data, the text is dropped and only the code line is shown.
    EXPECT_EQ(formatConsoleAnswer(0, "ignored", ""), (std::vector<std::string>{"Rsp: 0"}));
}

// A non-zero code shows the text and drops any data, even when data was given.
TEST(ConsoleAnswer, FailureShowsTextAndNoData) {
    EXPECT_EQ(formatConsoleAnswer(-9, "odmietnuté", "1\t2"),
              (std::vector<std::string>{"Rsp: -9", "Text: odmietnuté"}));
    EXPECT_EQ(formatConsoleAnswer(3062, "Syntax error", ""),
              (std::vector<std::string>{"Rsp: 3062", "Text: Syntax error"}));
}

} // namespace
