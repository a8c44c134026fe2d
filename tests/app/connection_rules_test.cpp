/*
 * Table-driven checks of the connection rules without any dialog. They cover which switched
 * controls each connection type enables, how a typed link address is clamped, how a COM number is
 * read from a port list entry, and which printer addresses pass or are refused, and for what
 * reason.
 */
#include "store/connection_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace parvel::connection_settings {
namespace {

struct EnableCase {
    int type;
    std::set<int> enabled;
};
// Names the case in gtest output by its type alone.
void PrintTo(const EnableCase& c, std::ostream* os) {
    *os << "type " << c.type;
}

class EnableRuleTest : public testing::TestWithParam<EnableCase> {};

// Each switched control is checked both ways, so a control wrongly enabled fails just as one
// wrongly left disabled does.
TEST_P(EnableRuleTest, EnablesExactlyTheControlsOfTheType) {
    for (int control : kSwitchedControls) {
        EXPECT_EQ(enabledFor(GetParam().type, control), GetParam().enabled.count(control) == 1)
            << "type " << GetParam().type << " control " << control;
    }
}

// Types -1 and 3 lie outside 0..2 and enable nothing; type 1 enables what type 0 does, plus the
// speed and link address controls.
INSTANTIATE_TEST_SUITE_P(Types, EnableRuleTest,
                         testing::Values(EnableCase{0, {kSerialGroup, kPortLabel, kPortList}},
                                         EnableCase{1,
                                                    {kSerialGroup, kPortLabel, kPortList,
                                                     kSpeedLabel, kSpeedList, kLinkLabel,
                                                     kLinkAddress}},
                                         EnableCase{2, {kEthernetGroup, kAddressLabel, kAddress}},
                                         EnableCase{-1, {}}, EnableCase{3, {}}));

// The result always lies in 2..250. An empty or too small entry gives 2, and a 23-digit number
// gives 250, so an overflowing read must not come out small or negative.
TEST(ConnectionRules, LinkAddressClamp) {
    EXPECT_EQ(clampLinkAddress(leadingNumber("999")), 250);
    EXPECT_EQ(clampLinkAddress(leadingNumber("1")), 2);
    EXPECT_EQ(clampLinkAddress(leadingNumber("")), 2);
    EXPECT_EQ(clampLinkAddress(leadingNumber("2")), 2);
    EXPECT_EQ(clampLinkAddress(leadingNumber("250")), 250);
    EXPECT_EQ(clampLinkAddress(leadingNumber("99999999999999999999999")), 250);
}

// The number is read after "COM" up to the first non-digit, so a trailing device name is ignored.
// Nothing after "COM" gives no number, while a non-digit tail gives 0.
TEST(ConnectionRules, ComNumberOfEntry) {
    EXPECT_EQ(comNumberOfEntry("COM33 (/dev/ttyUSB0)"), 33);
    EXPECT_EQ(comNumberOfEntry("COM7"), 7);
    EXPECT_EQ(comNumberOfEntry("COM255"), 255);
    EXPECT_EQ(comNumberOfEntry("COM"), std::nullopt);
    EXPECT_EQ(comNumberOfEntry(""), std::nullopt);
    EXPECT_EQ(comNumberOfEntry("COMx"), 0);
}

struct AddressCase {
    const char* address;
    AddressProblem problem;
};
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.address << '"';
}

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, OnlyAHostOrHostAndPortPasses) {
    EXPECT_EQ(checkPrinterAddress(GetParam().address), GetParam().problem);
}

// Surrounding blanks are trimmed first, so only blank text counts as Empty. Ports 1..65535 pass;
// 0, 99999, an empty or non-numeric port, or a port not joined by a colon after the bracket are
// BadPort. An IPv6 address passes bare, or in brackets with a zone or port, but "1:2:3" and an
// unclosed bracket fail.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    testing::Values(AddressCase{"127.0.0.1:9101", AddressProblem::None},
                    AddressCase{" printer.local ", AddressProblem::None},
                    AddressCase{"tervo-fp_2.lan.:65535", AddressProblem::None},
                    AddressCase{"[::1]:9101", AddressProblem::None},
                    AddressCase{"[fe80::1%eth0]", AddressProblem::None},
                    AddressCase{"fe80::1", AddressProblem::None},
                    AddressCase{"", AddressProblem::Empty},
                    AddressCase{"   ", AddressProblem::Empty},
                    AddressCase{"abc def", AddressProblem::BadHost},
                    AddressCase{"999.1.1.1", AddressProblem::BadHost},
                    AddressCase{"10.0.0", AddressProblem::BadHost},
                    AddressCase{"-printer", AddressProblem::BadHost},
                    AddressCase{"a..b", AddressProblem::BadHost},
                    AddressCase{"tla\xE8iare\xF2", AddressProblem::BadHost},
                    AddressCase{"[::1", AddressProblem::BadHost},
                    AddressCase{"[nope]:1", AddressProblem::BadHost},
                    AddressCase{"1:2:3", AddressProblem::BadHost},
                    AddressCase{":9101", AddressProblem::BadHost},
                    AddressCase{"127.0.0.1:99999", AddressProblem::BadPort},
                    AddressCase{"127.0.0.1:0", AddressProblem::BadPort},
                    AddressCase{"printer:", AddressProblem::BadPort},
                    AddressCase{"printer:91x", AddressProblem::BadPort},
                    AddressCase{"[::1]9101", AddressProblem::BadPort}));

} // namespace
} // namespace parvel::connection_settings
