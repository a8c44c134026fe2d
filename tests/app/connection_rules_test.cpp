#include "store/connection_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace parvel::connection_settings {
namespace {

struct EnableCase {
    int type;
    std::set<int> enabled;
};
void PrintTo(const EnableCase& c, std::ostream* os) {
    *os << "type " << c.type;
}

class EnableRuleTest : public testing::TestWithParam<EnableCase> {};

TEST_P(EnableRuleTest, EnablesExactlyTheControlsOfTheType) {
    for (int control : kSwitchedControls) {
        EXPECT_EQ(enabledFor(GetParam().type, control), GetParam().enabled.count(control) == 1)
            << "type " << GetParam().type << " control " << control;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, EnableRuleTest,
                         testing::Values(EnableCase{0, {kSerialGroup, kPortLabel, kPortList}},
                                         EnableCase{1,
                                                    {kSerialGroup, kPortLabel, kPortList,
                                                     kSpeedLabel, kSpeedList, kLinkLabel,
                                                     kLinkAddress}},
                                         EnableCase{2, {kEthernetGroup, kAddressLabel, kAddress}},
                                         EnableCase{-1, {}}, EnableCase{3, {}}));

TEST(ConnectionRules, LinkAddressClamp) {
    EXPECT_EQ(clampLinkAddress(leadingNumber("999")), 250);
    EXPECT_EQ(clampLinkAddress(leadingNumber("1")), 2);
    EXPECT_EQ(clampLinkAddress(leadingNumber("")), 2);
    EXPECT_EQ(clampLinkAddress(leadingNumber("2")), 2);
    EXPECT_EQ(clampLinkAddress(leadingNumber("250")), 250);
    EXPECT_EQ(clampLinkAddress(leadingNumber("99999999999999999999999")), 250);
}

TEST(ConnectionRules, ComNumberOfEntry) {
    EXPECT_EQ(comNumberOfEntry("COM33 (/dev/ttyUSB0)"), 33);
    EXPECT_EQ(comNumberOfEntry("COM7"), 7);
    EXPECT_EQ(comNumberOfEntry("COM255"), 255);
    EXPECT_EQ(comNumberOfEntry("COM"), std::nullopt);
    EXPECT_EQ(comNumberOfEntry(""), std::nullopt);
    EXPECT_EQ(comNumberOfEntry("COMx"), 0);
}

} // namespace
} // namespace parvel::connection_settings
