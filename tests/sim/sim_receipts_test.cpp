// Receipts in the layouts of the console's templates: what each field means
// to the printer, what it prints, what it books into the day, and what it
// refuses.

#include "command_fixture.h"

namespace parvel::test {
namespace {

using Commands = std::vector<std::pair<std::string, std::string>>;

// TEXT PRICE QTY VAT AMOUNT UNIT and the two reserved fields.
std::string item(const std::string& text, const std::string& price, const std::string& quantity,
                 const std::string& vat, const std::string& amount = "",
                 const std::string& unit = "") {
    // Only the text is converted to CP1250, as the printer takes it. The closing "\t\t" leaves
    // both reserved fields empty, so every item has eight fields, and the defaults leave amount
    // and unit empty as well.
    return utf8ToCp1250(text) + '\t' + price + '\t' + quantity + '\t' + vat + '\t' + amount + '\t' +
           unit + "\t\t";
}

class SimReceipts : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }

    // What the overview closing printed (CP1250).
    std::string overviewClosing() {
        // Only what pXR adds after this point is returned, so lines printed earlier in the test
        // cannot satisfy the searches.
        const std::size_t before = sim.paperText().size();
        answer("pXR");
        return sim.paperText().substr(before);
    }
};

TEST_F(SimReceipts, ItemFieldsArePriceQuantityVatGroupAmountAndUnit) {
    // The answer is a running receipt number, not the type given: the refund test opens a type 5
    // receipt and gets 3.
    EXPECT_EQ(answer("bFR", "1\t"), "1");
    // 3 × 0.15 = 0.45 matches the given amount. VAT group 1 is printed as A below, and group 2 as
    // B.
    EXPECT_EQ(answer("pRI", item("Rožok", "0.15", "3", "1", "0.45", "ks")), "0.45");
    // An empty amount is the printer's own QTY x PRICE, half up.
    EXPECT_EQ(answer("pRI", item("Mlieko", "0.99", "0.5", "2")), "0.50");
    // The host's subtotal, 0.45 + 0.50, must equal the printer's, and the answer repeats it.
    EXPECT_EQ(answer("pRS", "0.95\t"), "0.95");
    // The answer is what is still due and the change: 1.00 tendered against 0.95 leaves 0.00 due
    // and gives back 0.05.
    EXPECT_EQ(answer("pRT", utf8ToCp1250("0.95\t1.00\tHotovosť")), "0.00\t0.05");
    // Parameter 21 reads 5 here, and 55 after 0.55 of change in PartialPaymentsLeaveTheRestDue.
    EXPECT_EQ(param(21), "5");
    answer("eFR", "1");

    EXPECT_TRUE(paperHas("Rožok"));
    // Quantity and unit go before the price, and the amount ends with its group letter.
    EXPECT_TRUE(paperHasSpread("  3 ks x 0.15", "0.45 A"));
    // With no unit, the quantity stands alone before the price.
    EXPECT_TRUE(paperHasSpread("  0.5 x 0.99", "0.50 B"));
    EXPECT_TRUE(paperHasSpread("MEDZISÚČET", "0.95"));
    EXPECT_TRUE(paperHasSpread("Hotovosť", "1.00"));
    EXPECT_TRUE(paperHasSpread("VÝDAVOK", "0.05"));
    // The day's turnover is booked per group and in total from the same two items.
    const std::string day = overviewClosing();
    EXPECT_NE(day.find(spreadLine("Obrat DPH A", "0.45")), std::string::npos) << day;
    EXPECT_NE(day.find(spreadLine("Obrat DPH B", "0.50")), std::string::npos) << day;
    EXPECT_NE(day.find(spreadLine("Obrat celkom", "0.95")), std::string::npos) << day;
}

TEST_F(SimReceipts, PaymentIsANameUntilPaymentsRegistrationMakesItANumber) {
    EXPECT_EQ(param(35), "0");
    answer("bFR", "1\t");
    answer("pRI", item("Tovar", "3.00", "1", "1"));
    // Registration off: any name is printed as it is; a number is a name too.
    EXPECT_EQ(answer("pRT", "1.00\t\tStravenky"), "2.00\t0.00");
    // With registration off, "1" is a payment name, and the last 1.00 is still due.
    EXPECT_EQ(answer("pRT", "1.00\t\t1"), "1.00\t0.00");
    EXPECT_TRUE(paperHasSpread("Stravenky", "1.00"));
    EXPECT_TRUE(paperHasSpread("1", "1.00"));

    // Parameter 35 switches payment registration on in the middle of the open receipt.
    answer("sP", "35\t1");
    // Once registration is on, a name is refused with code 2.
    EXPECT_EQ(run("pRT", utf8ToCp1250("1.00\t\tHotovosť")).code, 2);
    EXPECT_EQ(run("pRT", "1.00\t\t9").code, 2); // NumPayments is 8
    // The two refusals left the state that the two accepted payments set: 3, as while part of a
    // receipt is still due.
    EXPECT_EQ(param(1), "3");
    // Payment number 2 covers the last 1.00 and is printed as "PLATBA 2".
    EXPECT_EQ(answer("pRT", "1.00\t\t2"), "0.00\t0.00");
    EXPECT_TRUE(paperHasSpread("PLATBA 2", "1.00"));
    answer("eFR", "1");
}

TEST_F(SimReceipts, VoidDiscountAndSurchargeChangeTheGroupTheyName) {
    answer("bFR", "1\t");
    // Group A gets 0.01 and group B gets 2 × 2.00 = 4.00 kg.
    answer("pRI", item("Položka", "0.01", "1", "1", "0.01"));
    answer("pRI", item("Syr", "2.00", "2", "2", "4.00", "kg"));
    // Voided by text, price and group; the unit is only how it is printed.
    EXPECT_EQ(answer("pRIV", item("Položka", "0.01", "1", "1", "0.01", "kg")), "-0.01");
    EXPECT_TRUE(paperHas("STORNO POLOŽKY"));
    EXPECT_TRUE(paperHasSpread("  -1 kg x 0.01", "-0.01 A"));
    // A discount of kind 1 takes a fixed 1.00 off group 2, leaving 4.00 − 1.00 = 3.00 in B.
    EXPECT_EQ(answer("pRIA", utf8ToCp1250("1\tHodnotová zľ.\t1\t2\t\t")), "-1.00");
    EXPECT_EQ(answer("pRIA", "4\t\t10\t2\t\t"), "0.30"); // 10 % of the 3.00 left in B
    EXPECT_TRUE(paperHasSpread("Hodnotová zľ.", "-1.00 B"));
    EXPECT_TRUE(paperHasSpread("PRIRÁŽKA 10.00 %", "0.30 B"));
    // A nets to 0.01 − 0.01 = 0.00, so the subtotal is B alone: 3.00 + 0.30 = 3.30.
    EXPECT_EQ(answer("pRS"), "3.30");
    // pRT with no arguments pays all that is due, and eFR needs no argument either.
    answer("pRT");
    answer("eFR");
    const std::string day = overviewClosing();
    // A group whose turnover nets to zero gets no line in the overview.
    EXPECT_EQ(day.find("Obrat DPH A"), std::string::npos) << day;
    EXPECT_NE(day.find(spreadLine("Obrat DPH B", "3.30")), std::string::npos) << day;
}

TEST_F(SimReceipts, RefundsLowerTheTurnoverAndArePaidOutWithANegativePayment) {
    // A sale of 5.00 so that the day has something to lower.
    answer("bFR", "1\t");
    // Group A starts the day at 5.00.
    answer("pRI", item("Tovar", "5.00", "1", "1"));
    answer("pRT");
    answer("eFR");
    // A refund receipt: its items are what goes back.
    EXPECT_EQ(answer("bFR", "2\t"), "2");
    // In a refund receipt the item answers its positive amount, while the subtotal turns negative.
    EXPECT_EQ(answer("pRI", item("Test", "0.01", "1", "2", "0.01", "ks")), "0.01");
    EXPECT_EQ(answer("pRS"), "-0.01");
    // The payment is negative too and brings the −0.01 to zero with nothing tendered.
    EXPECT_EQ(answer("pRT", utf8ToCp1250("-0.01\t0\tHotovosť")), "0.00\t0.00");
    answer("eFR", "1");
    // An invoice paid back: a refunded item inside an invoice payment.
    EXPECT_EQ(answer("bFR", "5\t"), "3");
    // The refunded item inside the invoice receipt answers with a minus sign and lowers group A.
    EXPECT_EQ(answer("pRIR", item("Faktúra: 123456789", "0.01", "1", "1", "0.01")), "-0.01");
    EXPECT_TRUE(paperHas("VRÁTENIE"));
    EXPECT_EQ(answer("pRT", utf8ToCp1250("-0.01\t0\tHotovosť")), "0.00\t0.00");
    answer("eFR", "1");

    const std::string day = overviewClosing();
    EXPECT_NE(day.find(spreadLine("Počet účteniek", "3")), std::string::npos) << day;
    // A is 5.00 − 0.01 = 4.99 and B holds only the first refund's −0.01, so the total is 4.99 −
    // 0.01 = 4.98.
    EXPECT_NE(day.find(spreadLine("Obrat DPH A", "4.99")), std::string::npos) << day;
    EXPECT_NE(day.find(spreadLine("Obrat DPH B", "-0.01")), std::string::npos) << day;
    EXPECT_NE(day.find(spreadLine("Obrat celkom", "4.98")), std::string::npos) << day;
    // The closing books what the overview showed.
    const std::size_t before = sim.paperText().size();
    // The daily closing must print the same turnover the overview printed.
    EXPECT_EQ(answer("pZR"), "1");
    const std::string closing = sim.paperText().substr(before);
    EXPECT_NE(closing.find(spreadLine("Obrat DPH A", "4.99")), std::string::npos) << closing;
    EXPECT_NE(closing.find(spreadLine("Obrat celkom", "4.98")), std::string::npos) << closing;
}

TEST_F(SimReceipts, PartialPaymentsLeaveTheRestDue) {
    answer("bFR");
    answer("pRI", item("Tovar", "0.95", "1", "1"));
    // After 0.50 of 0.95 is paid, 0.45 is still due and nothing is given back.
    EXPECT_EQ(answer("pRT", "0.50\t\t"), "0.45\t0.00");
    // The state is 3 while part of the receipt is still due, and 4 once it is all paid.
    EXPECT_EQ(param(1), "3");
    // The last payment: what is still due, with cash handed over.
    EXPECT_EQ(answer("pRT", "\t1.00"), "0.00\t0.55");
    EXPECT_EQ(param(1), "4");
    EXPECT_EQ(param(21), "55");
    answer("eFR");
    EXPECT_EQ(param(72), "1"); // cash went in: the drawer opened
}

TEST_F(SimReceipts, MessageLinesKeepTheirStyleAndVoidPrintsItsReason) {
    answer("bFR");
    // Styles 1, 2 and 3 place the line left, centred and right.
    answer("pRM", "1\tVlevo");
    answer("pRM", "2\tStred");
    answer("pRM", "3\tVpravo");
    // pRV voids the whole receipt and prints its argument as the reason.
    answer("pRV", "Storno");
    answer("eFR");
    EXPECT_TRUE(paperHas("Vlevo"));
    // The 18 and 36 leading spaces agree with a 42-character line: (42 − 5) / 2 rounded down for
    // "Stred", and 42 − 6 for "Vpravo".
    EXPECT_TRUE(paperHas(std::string(18, ' ') + "Stred"));
    EXPECT_TRUE(paperHas(std::string(36, ' ') + "Vpravo"));
    EXPECT_TRUE(paperHas("Storno"));
    EXPECT_TRUE(paperHas("ÚČTENKA ZRUŠENÁ"));
    // A voided receipt is counted on its own line in the overview closing.
    EXPECT_NE(overviewClosing().find(spreadLine("Zrušené účtenky", "1")), std::string::npos);
}

// Describes one refused command. Every command in before must succeed; then command with arguments
// must answer code and leave extension in parameter 27.
struct ReceiptRefusal {
    const char* name;
    Commands before;
    std::string command;
    std::string arguments; // UTF-8
    int code;
    std::string extension; // parameter 27 afterwards
};

// Lets googletest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const ReceiptRefusal& c, std::ostream* os) {
    *os << c.name;
}

// An open receipt holding one 0.01 item in group 1, used as the starting point of most cases
// below.
const Commands kReceipt = {{"bFR", "1\t"}, {"pRI", item("Položka", "0.01", "1", "1")}};

// Each extension keeps the code in its second-lowest byte and the reason in the lowest byte; for
// example, 0x00000322 is code 3 with reason 0x22.
const ReceiptRefusal kReceiptRefusals[] = {
    // VAT group 4 of a new printer is flagged unused.
    {"UnusedVatGroup", {{"bFR", "1\t"}}, "pRI", item("Tovar", "1.00", "1", "4"), 2, "0x00000201"},
    {"AmountNotPriceTimesQuantity",
     {{"bFR", "1\t"}},
     "pRI",
     item("Tovar", "1.00", "2", "1", "1.00"),
     2,
     "0x00000202"},
    {"SubtotalOfTheHostDiffers", kReceipt, "pRS", "0.02\t", 2, "0x00000203"},
    {"PaymentAboveWhatIsDue", kReceipt, "pRT", "0.02\t\tHotovosť", 2, "0x00000204"},
    {"TenderedBelowThePayment",
     {{"bFR", "1\t"}, {"pRI", item("Tovar", "1.00", "1", "1")}},
     "pRT",
     "1.00\t0.50\tHotovosť",
     2,
     "0x00000205"},
    {"VoidOfAnItemNotSold", kReceipt, "pRIV", item("Položka", "0.02", "1", "1"), 3, "0x00000320"},
    {"VoidOfMoreThanWasSold", kReceipt, "pRIV", item("Položka", "0.01", "2", "1"), 3, "0x00000320"},
    {"RefundItemInARefundReceipt",
     {{"bFR", "2\t"}},
     "pRIR",
     item("Tovar", "1.00", "1", "1"),
     3,
     "0x00000321"},
    {"DiscountAboveTheGroup", kReceipt, "pRIA", "1\tZľava\t1\t1\t\t", 3, "0x00000322"},
    {"DiscountOfAnEmptyGroup", kReceipt, "pRIA", "3\t\t10\t2\t\t", 3, "0x00000323"},
    {"ItemAfterPayment",
     {{"bFR", "1\t"}, {"pRI", item("A", "5.00", "1", "1")}, {"pRT", "1.00"}},
     "pRI",
     item("B", "1.00", "1", "1"),
     3,
     "0x00000304"},
};

class SimReceiptRefusals : public SimCommandFixture,
                           public testing::WithParamInterface<ReceiptRefusal> {
protected:
    void SetUp() override { startPrinter(); }
};

TEST_P(SimReceiptRefusals, RefusedWithAReasonAndNothingPrinted) {
    const ReceiptRefusal& c = GetParam();
    for (const auto& [name, arguments] : c.before)
        answer(name, utf8ToCp1250(arguments));
    // State and paper are taken after the before commands, so only the refused command is
    // compared.
    const std::string state = param(1);
    const std::string paper = sim.paperText();

    // The table keeps arguments in UTF-8, and they are converted here because the printer takes
    // CP1250.
    EXPECT_EQ(run(c.command, utf8ToCp1250(c.arguments)).code, c.code);
    EXPECT_EQ(param(27), c.extension);
    // Parameter 17, which makes up the error report together with 27, must hold a text.
    EXPECT_FALSE(param(17).empty());
    // A refusal may change neither the printer's state nor the paper.
    EXPECT_EQ(param(1), state);
    EXPECT_EQ(sim.paperText(), paper);
}

// Each case is named by its name field, so it can be run alone.
INSTANTIATE_TEST_SUITE_P(Sim, SimReceiptRefusals, testing::ValuesIn(kReceiptRefusals),
                         [](const auto& c) { return std::string(c.param.name); });

// Layouts that are not the templates' are malformed: code 2 outside a receipt
// as inside one.
class SimReceiptLayouts : public SimCommandFixture,
                          public testing::WithParamInterface<std::pair<std::string, std::string>> {
protected:
    void SetUp() override { startPrinter(); }
};

// Every malformed layout is tried inside an open receipt that holds one item.
TEST_P(SimReceiptLayouts, MalformedIsCode2) {
    answer("bFR", "1\t");
    answer("pRI", item("Tovar", "1.00", "1", "1"));
    EXPECT_EQ(run(GetParam().first, GetParam().second).code, 2);
    // State 2, an open receipt with items, is kept after the refusal.
    EXPECT_EQ(param(1), "2");
}

// The cases are: the old four-field item, one field too many, an empty text, a zero price, an
// eight-letter unit, discount kind 5, a percentage above 100, extra fields after a subtotal and a
// payment, a negative tendered sum, a message with no style or style 4, and an extra opening
// field.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimReceiptLayouts,
    testing::Values(
        std::pair<std::string, std::string>{"pRI", "Tovar\t1\t1.00\t1"}, // old four
        std::pair<std::string, std::string>{"pRI", item("Tovar", "1.00", "1", "1") + "x"},
        std::pair<std::string, std::string>{"pRI", item("", "1.00", "1", "1")},
        std::pair<std::string, std::string>{"pRI", item("Tovar", "0", "1", "1")},
        std::pair<std::string, std::string>{"pRI", item("Tovar", "1.00", "1", "1", "", "kilogram")},
        std::pair<std::string, std::string>{"pRIA", "5\tX\t1\t1\t\t"},
        std::pair<std::string, std::string>{"pRIA", "3\tX\t100.01\t1\t\t"},
        std::pair<std::string, std::string>{"pRS", "0.01\tx"},
        std::pair<std::string, std::string>{"pRT", "0.01\t0.01\tHotovosť\tx\t"},
        std::pair<std::string, std::string>{"pRT", "0.01\t-1"},
        std::pair<std::string, std::string>{"pRM", "Text"},
        std::pair<std::string, std::string>{"pRM", "4\tText"},
        std::pair<std::string, std::string>{"bFR", "1\tx"}));

} // namespace
} // namespace parvel::test
