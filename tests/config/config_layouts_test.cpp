// The argument and answer layouts of the configuration commands, under a
// locale whose decimal separator is a comma.

#include "config/config_layouts.h"
#include "decimal_comma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace parvel {
namespace {

// Each test starts from a ConfigurationSet zeroed in SetUp, with the comma locale held by `locale`
// for the whole test, so any point in the output comes from the layout code and not from the
// locale.
class LayoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_DECIMAL_COMMA(locale);
        // Zeroing leaves every line slot an empty string and every count zero, so each test sets
        // only the fields it checks.
        std::memset(&set, 0, sizeof set);
    }
    test::DecimalCommaLocale locale;
    ConfigurationSet set;
};

// Items are TAB-separated and fields are ';'-separated as index;flag;rate, with a 1-based index
// and a two-decimal rate. kVatNormal goes out as 1 and kVatUnused as 4.
TEST_F(LayoutsTest, VatArgumentHasOnePointedItemPerRate) {
    const double rates[] = {20.0, 10.0, 0.0};
    const int flags[] = {kVatNormal, kVatNormal, kVatUnused};
    set.vatCount = 3;
    for (int i = 0; i < 3; ++i) {
        set.vatRate[i] = rates[i];
        set.vatFlag[i] = flags[i];
    }
    EXPECT_EQ(vatArgument(set), "1;1;20.00\t2;1;10.00\t3;4;0.00");

    set.vatCount = 1;
    // 19.999 rounds to 20.00 at two decimals.
    set.vatRate[0] = 19.999;
    EXPECT_EQ(vatArgument(set), "1;1;20.00");
    set.vatCount = 0;
    EXPECT_EQ(vatArgument(set), "");
    // A negative count yields an empty argument, as a zero count does.
    set.vatCount = -3;
    EXPECT_EQ(vatArgument(set), "");
}

TEST_F(LayoutsTest, LineArgumentKeepsTheEmptyLinesBetween) {
    std::strcpy(set.headerLine[0], "Obchod");
    std::strcpy(set.headerLine[2], "Ulica 5");
    // Slot 1 stays empty from the memset, so it shows as nothing between two TABs rather than
    // being skipped.
    EXPECT_EQ(lineArgument(set.headerLine[0], kLineSlotSize, 3), "Obchod\t\tUlica 5");
    EXPECT_EQ(lineArgument(set.headerLine[0], kLineSlotSize, 0), "");
    // A line that fills its slot without a NUL does not run into the next one.
    std::memset(set.headerLine[1], 'x', kLineSlotSize);
    // The filled slot has no terminator, yet its item stops at exactly kLineSlotSize bytes.
    EXPECT_EQ(lineArgument(set.headerLine[0], kLineSlotSize, 2),
              "Obchod\t" + std::string(kLineSlotSize, 'x'));
}

// Only plain decimal digits up to the given maximum (30 here) are accepted. Leading zeros are
// fine, while a sign, a space, trailing text, an empty string or a value too large for int all
// give nullopt.
TEST_F(LayoutsTest, CountsAreWholeNumbersWithinCapacity) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"30", 30},
        {"007", 7},
        {"31", std::nullopt},
        {"286", std::nullopt},
        {"200", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {" 5", std::nullopt},
        {"5x", std::nullopt},
        {"+5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseCount(text, 30), expected) << '"' << text << '"';
}

TEST_F(LayoutsTest, VatEntryTakesTheWireFlagAndAPointedRate) {
    // The answer is TAB-separated as index, wire flag and rate. The rate is read with a point, so
    // "7,5" stops at the comma and gives 7. A missing flag gives -1 and a missing rate gives 0.
    VatEntry entry = parseVatEntry("1\t1\t20.50");
    EXPECT_EQ(entry.flag, kVatNormal);
    EXPECT_DOUBLE_EQ(entry.rate, 20.5);
    entry = parseVatEntry("2\t4\t7,5");
    EXPECT_EQ(entry.flag, kVatUnused);
    EXPECT_DOUBLE_EQ(entry.rate, 7.0);
    entry = parseVatEntry("3");
    EXPECT_EQ(entry.flag, -1);
    EXPECT_DOUBLE_EQ(entry.rate, 0.0);
}

// These match the C library's reading: leading spaces are skipped, the exponent is honoured,
// reading stops at the comma despite the locale, overflow gives infinity, underflow gives 0 and
// "nan" is read.
TEST_F(LayoutsTest, LeadingNumbersAreReadAsTheCLibraryReadsThem) {
    EXPECT_DOUBLE_EQ(leadingDecimal("  -12.5e1x"), -125.0);
    EXPECT_DOUBLE_EQ(leadingDecimal("20,5"), 20.0);
    EXPECT_DOUBLE_EQ(leadingDecimal("abc"), 0.0);
    EXPECT_DOUBLE_EQ(leadingDecimal("+-1"), 0.0);
    EXPECT_TRUE(std::isinf(leadingDecimal("1e999")));
    EXPECT_DOUBLE_EQ(leadingDecimal("1e-999"), 0.0);
    EXPECT_DOUBLE_EQ(leadingDecimal("0.000000000000000000000000000000000000000000000000000000000"
                                    "0000000000000000000000000000000000000000000000000000000000"
                                    "0000000000000000000000000000000000000000000000000000000000"
                                    "0000000000000000000000000000000000000000000000000000000000"
                                    "0000000000000000000000000000000000000000000000000000000000"
                                    "00000000000000000000000000000000000000001"),
                     0.0);
    EXPECT_TRUE(std::isnan(leadingDecimal("nan")));
    EXPECT_EQ(leadingInteger(" 42abc"), 42);
    // leadingInteger saturates at the int range, so 4294967297 gives 2147483647 and the huge
    // negative value gives -2147483648.
    EXPECT_EQ(leadingInteger("4294967297"), 2147483647);
    EXPECT_EQ(leadingInteger("-99999999999999999999999"), -2147483648LL);
}

TEST_F(LayoutsTest, DeviceDateTimeIsSplitAndAShortAnswerPadded) {
    // After "4" and a TAB, the digits are ddmmyyyyhhmmss. They are laid out as dd-mm-yyyy and
    // hh:mm:ss.
    DeviceDateTime full = splitDeviceDateTime("4\t07122026140559");
    EXPECT_STREQ(full.date, "07-12-2026");
    EXPECT_STREQ(full.time, "14:05:59");
    // Missing digits become spaces and the separators stay, so "0712" gives "07-12-    " and a
    // blank time.
    DeviceDateTime shortAnswer = splitDeviceDateTime("4\t0712");
    EXPECT_STREQ(shortAnswer.date, "07-12-    ");
    EXPECT_STREQ(shortAnswer.time, "  :  :  ");
    // An empty answer gives a date that is all spaces apart from its separators.
    DeviceDateTime none = splitDeviceDateTime("");
    EXPECT_STREQ(none.date, "  -  -    ");
}

} // namespace
} // namespace parvel
