// The fiscal summary's lines and their placement on the pages of a PC
// printout.

#include "config/config_layouts.h"
#include "config/fiscal_summary.h"
#include "cp1250.h"
#include "decimal_comma.h"
#include "summary_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace parvel {
namespace {

ConfigurationSet smallSet() {
    // Starts from the summary fixture and overrides only the counts, two rates, one header line
    // and one over-long trailer line.
    ConfigurationSet set = test::summarySet();
    set.vatCount = 2;
    set.vatRate[0] = 20.0;
    set.vatFlag[0] = kVatNormal;
    set.vatRate[1] = 10.0;
    // A flag of -1 has no name, so the summary prints an empty pair of parentheses after the rate.
    set.vatFlag[1] = -1;
    set.headerCount = 2;
    std::strcpy(set.headerLine[0], "Obchod");
    set.trailerCount = 1;
    // At 300 characters, this trailer line is longer than the summary keeps, and the summary cuts
    // it to 70.
    copyField(set.trailerLine[0], std::string(300, 't'));
    return set;
}

TEST(FiscalSummary, ListsTheSetInItsBlocks) {
    test::DecimalCommaLocale locale;
    ASSERT_DECIMAL_COMMA(locale);
    std::vector<std::string> expected = {
        "Sumarizácia fiskalizačných dát:",
        "",
        "Dátum a čas nastavený v PC : 07-12-2026 09:05:03",
        "Dátum a čas nastavený v Tervo : 07-12-2026 09:06:00",
        "",
        "DKP : DKP1",
        "IČ DPH / DIČ : SK1",
        "Sériové číslo : TV1",
        "",
        "1. daňová hladina : 20.00% ( Normálna )",
        "2. daňová hladina : 10.00% (  )",
        "",
        "1. riadok hlavičky : Obchod",
        "2. riadok hlavičky nie je použitý",
        "",
        "1. riadok pätičky : " + std::string(70, 't'),
    };
    // fiscalSummaryLines returns CP1250 bytes, so the UTF-8 expectations are converted before they
    // are compared.
    for (std::string& line : expected)
        line = utf8ToCp1250(line);
    EXPECT_EQ(fiscalSummaryLines(smallSet()), expected);
}

TEST(FiscalSummary, CountsOfZeroOrLessGiveNoLinesForTheirBlock) {
    ConfigurationSet set = smallSet();
    set.vatCount = 0;
    set.headerCount = -4;
    set.trailerCount = 0;
    const auto lines = fiscalSummaryLines(set);
    // The blocks' empty separating lines stay.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[7], utf8ToCp1250("Sériové číslo : TV1"));
    for (std::size_t i = 8; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "") << i;
}

TEST(FiscalSummary, PrintoutGoesOnToANewPageInsteadOfLosingLines) {
    ConfigurationSet set = smallSet();
    set.vatCount = kMaxVatRates;
    set.headerCount = kMaxTextLines;
    set.trailerCount = kMaxTextLines;
    const auto lines = fiscalSummaryPrintLines(set);
    // Six fixed lines, which are the title, two dates, DKP, VAT ID and serial number, followed by
    // 30 rates, 20 header lines and 20 trailer lines.
    ASSERT_EQ(lines.size(), 6u + 30 + 20 + 20);
    EXPECT_TRUE(lines[0].title);
    // A4 at 300 dpi: 3508 pixels high, margins of 200, a line step of 60.
    const auto placed = placeSummaryLines(lines, 200, 60, 3508 - 200);
    ASSERT_EQ(placed.size(), lines.size());
    int pages = 1;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_GE(placed[i].y, 200) << i;
        EXPECT_LE(placed[i].y + 60, 3308) << i;
        if (i > 0 && placed[i].page != placed[i - 1].page) {
            EXPECT_EQ(placed[i].page, placed[i - 1].page + 1);
            EXPECT_EQ(placed[i].y, 200) << "a new page starts at its top";
            ++pages;
        } else if (i > 0) {
            // On one page, each line sits the previous line's stepsAfter times 60 below it.
            EXPECT_EQ(placed[i].y, placed[i - 1].y + lines[i - 1].stepsAfter * 60) << i;
        }
    }
    EXPECT_EQ(pages, 2);
    // The spacing of the first page: title, two steps, the dates, ...
    EXPECT_EQ(placed[1].y, 320);
    EXPECT_EQ(placed[2].y, 380);
    EXPECT_EQ(placed[3].y, 500);
    // The serial number at 620 is followed by two steps, which puts the first rate at 740.
    EXPECT_EQ(placed[6].y, 740) << "one more step after the serial number";
}

} // namespace
} // namespace parvel
