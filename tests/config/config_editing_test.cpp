// What the editors do to a technician's input before it goes into the set:
// the blank-line rule, the rate normaliser (under a locale whose decimal
// separator is a comma) and the removal of argument-splitting characters.

#include "config/config_editing.h"
#include "config/config_layouts.h"
#include "decimal_comma.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvel {
namespace {

struct BlankLines {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};
void PrintTo(const BlankLines& c, std::ostream* os) {
    *os << c.name;
}

class BlankLineRule : public testing::TestWithParam<BlankLines> {};

TEST_P(BlankLineRule, GapsInsideTheBlockKeepASpaceAndNothingTrails) {
    const BlankLines& c = GetParam();
    ConfigurationSet set{};
    for (std::size_t i = 0; i < c.before.size(); ++i)
        copyField(set.headerLine[i], c.before[i]);
    // A line after the count is not touched.
    copyField(set.headerLine[c.before.size()], " ");
    applyBlankLineRule(set.headerLine, static_cast<int>(c.before.size()));
    std::vector<std::string> after;
    for (std::size_t i = 0; i < c.before.size(); ++i)
        after.emplace_back(fieldView(set.headerLine[i]));
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(fieldView(set.headerLine[c.before.size()]), " ");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BlankLineRule,
    testing::Values(BlankLines{"GapBetweenTexts", {"A", "", "B", "", ""}, {"A", " ", "B", "", ""}},
                    BlankLines{"OnlySpaces", {" ", " ", " ", " ", " "}, {"", "", "", "", ""}},
                    BlankLines{"LeadingGap", {"", " ", "A", " "}, {" ", " ", "A", ""}},
                    BlankLines{"None", {}, {}}),
    [](const auto& c) { return std::string(c.param.name); });

struct RateCase {
    const char* typed;
    const char* shown;
};
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << '"' << c.typed << "\" -> " << c.shown;
}

class RateNormaliser : public testing::TestWithParam<RateCase> {
protected:
    void SetUp() override { ASSERT_DECIMAL_COMMA(locale); }
    test::DecimalCommaLocale locale;
};

TEST_P(RateNormaliser, ReadsACommaClampsAndKeepsTwoDecimals) {
    const double rate = normaliseRate(GetParam().typed);
    EXPECT_EQ(formatRate(rate), GetParam().shown);
    // What is kept is what is shown, so the printer gets exactly that.
    EXPECT_EQ(rate, leadingDecimal(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Typed, RateNormaliser,
                         testing::Values(RateCase{"12,5", "12.50"}, RateCase{"150", "100.00"},
                                         RateCase{"-3", "0.00"}, RateCase{"daň", "0.00"},
                                         RateCase{"", "0.00"}, RateCase{" 7,25 %", "7.25"},
                                         RateCase{"19.999", "20.00"}, RateCase{"1e400", "100.00"},
                                         RateCase{"nan", "0.00"}, RateCase{"100,004", "100.00"}));

TEST(EditText, LosesEveryCharacterThatWouldSplitAnArgument) {
    EXPECT_EQ(cleanEditText("Obchod\tTatra\r\nŽilina\x7f", 68), "ObchodTatraŽilina");
    // The limit counts what is kept.
    EXPECT_EQ(cleanEditText("\t\t" + std::string(80, 'x'), kEditedLineLength),
              std::string(68, 'x'));
    EXPECT_EQ(normaliseFlag(-1), kVatUnused);
    EXPECT_EQ(normaliseFlag(7), kVatUnused);
    EXPECT_EQ(normaliseFlag(kVatNormal), kVatNormal);
    EXPECT_EQ(normaliseFlag(kVatInvoice), kVatInvoice);
}

} // namespace
} // namespace parvel
