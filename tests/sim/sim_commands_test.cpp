// The virtual printer's device commands: clock, display, non-fiscal
// documents, reset, serial number, cutter, drawers, paper; and the refusals
// that a printer gives for a command in the wrong state or with a bad argument.

#include "command_fixture.h"

#include <sqlite3.h>

namespace parvel::test {
namespace {

using Commands = std::vector<std::pair<std::string, std::string>>;

// Each test gets a fresh printer with the fixture's default arguments.
class SimCommands : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }
};

TEST_F(SimCommands, ClockFollowsSdAndBusinessDayIsZeroWithoutADay) {
    // No day is open yet, so the business day reads as eight zeros.
    EXPECT_EQ(answer("gDT", "6"), "6\t00000000");
    // Behind and ahead of the host's clock alike.
    for (const std::string time : {"010120990000", "071220261405"}) {
        EXPECT_EQ(answer("sD", time), "");
        // The answer is "4", a tab, 12 digits as set and 2 digits of seconds; the seconds compare
        // below "60" as text.
        const std::string now = answer("gDT", "4");
        ASSERT_EQ(now.size(), 2u + 14u);
        EXPECT_EQ(now.substr(0, 14), "4\t" + time);
        EXPECT_LT(now.substr(14), "60");
    }

    // The clock is kept across a restart, as the printer's own.
    restartPrinter();
    // After the restart the clock is compared only to the hour, since minutes may have passed.
    EXPECT_EQ(answer("gDT", "4").substr(0, 12), "4\t0712202614");
}

// The display has two rows of 20 and columns count from 1. "ABCDEF" at column 18 keeps only "ABC",
// the byte 0xFF lands in column 20 after "Ahoj" and 15 blanks, and row 0 with column 0 clears both
// rows.
TEST_F(SimCommands, DisplayWritesFromOneCutsAtTheRowEndAndResets) {
    const std::string blank(20, ' ');
    answer("dTA", "1\t1\tAhoj");
    answer("dTA", "2\t18\tABCDEF");
    answer("dTA", "1\t20\t\xFF");
    EXPECT_EQ(sim.displayText(),
              "Ahoj" + std::string(15, ' ') + "\xFF\n" + std::string(17, ' ') + "ABC\n");
    answer("dTA", "0\t0\t");
    EXPECT_EQ(sim.displayText(), blank + "\n" + blank + "\n");
}

TEST_F(SimCommands, NonFiscalDocumentPrintsItsLinesAndEndsWithACut) {
    // Parameter 48 is read before printing so its drop can be compared with the bytes printed.
    const std::string journalSpace = param(48);
    answer("bNF");
    EXPECT_EQ(param(1), "5");
    answer("pN", utf8ToCp1250("      Základné informácie o zariadení"));
    // The identity printout reads the clock in the middle of its document.
    EXPECT_EQ(run("gDT", "4").code, 0);
    // 45 asterisks do not fit in 42 columns: the paper shows 42, then "***" on the next line.
    answer("pN", std::string(45, '*'));
    answer("eNF", "1");
    EXPECT_EQ(param(1), "1");

    EXPECT_EQ(sim.paperText(), utf8ToCp1250("NEFISKÁLNY DOKLAD\n      Základné informácie o "
                                            "zariadení\n") +
                                   std::string(42, '*') + "\n***\n-------- cut --------\n");
    // The text journal holds every printed line with its line feed.
    const std::size_t printed = sim.paperText().size() - std::string("-------- cut --------\n").size();
    EXPECT_EQ(std::stoll(param(48)), std::stoll(journalSpace) - static_cast<long long>(printed));
    EXPECT_EQ(param(44), "0");
}

// Reset ends the open receipt without booking it; the X report then counts no receipts and one
// cancelled receipt.
TEST_F(SimCommands, ResetEndsAnOpenDocumentWithoutBookingIt) {
    answer("bFR");
    answer("pRI", "Tovar\t9.99\t1\t1\t\t\t\t");
    answer("rP");
    EXPECT_EQ(param(1), "1");
    answer("pXR");
    EXPECT_TRUE(paperHas("ÚČTENKA ZRUŠENÁ"));
    EXPECT_TRUE(paperHasSpread("Počet účteniek", "0"));
    EXPECT_TRUE(paperHasSpread("Zrušené účtenky", "1"));

    // Reset also ends a non-fiscal document, and with nothing open it answers empty.
    answer("bNF");
    answer("rP");
    EXPECT_EQ(param(1), "1");
    EXPECT_EQ(answer("rP"), ""); // nothing open: nothing to do
}

// The beep is checked through the printer's count of executed commands. Cutting prints only the
// cut line. Opening drawer 2 turns parameter 72 to 1, and SIMDRAWER 0 turns it back.
TEST_F(SimCommands, BeepCutAndDrawers) {
    answer("sI");
    answer("cP");
    EXPECT_EQ(sim.paperText(), "-------- cut --------\n");
    EXPECT_EQ(param(72), "0");
    answer("oD", "2");
    EXPECT_EQ(param(72), "1");
    answer("SIMDRAWER", "0");
    EXPECT_EQ(param(72), "0");
    EXPECT_EQ(sim.executedCount("sI"), 1);
}

// At 500 parameter 14 is 1 and parameter 13 stays 0. At 0 parameter 13 is 1 and new documents are
// refused with 8, leaving the state at 1. At 20000 both read 0 and documents open again.
TEST_F(SimCommands, PaperRunningOutStopsNewDocuments) {
    answer("SIMPAPER", "500");
    EXPECT_EQ(param(14), "1");
    EXPECT_EQ(param(13), "0");
    answer("SIMPAPER", "0");
    EXPECT_EQ(param(13), "1");
    EXPECT_EQ(run("bNF").code, 8);
    EXPECT_EQ(run("bFR").code, 8);
    EXPECT_EQ(param(1), "1");
    answer("SIMPAPER", "20000");
    EXPECT_EQ(param(13), "0");
    EXPECT_EQ(param(14), "0");
    answer("bNF");
}

// FiscalState lives in the printer's memory; nothing on the link writes it
// here, so the test writes it as the fiscalization would.
void setFiscalState(const std::string& stateDir, int value) {
    // The row with number 2 in the printer's params table gets the value as the bytes of its
    // decimal text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((stateDir + "/printer.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "UPDATE params SET value = ? WHERE number = 2", -1, &stmt, nullptr),
        SQLITE_OK);
    const std::string text = std::to_string(value);
    sqlite3_bind_blob(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(SimCommands, SerialNumberIsWrittenOnlyBeforeFiscalization) {
    answer("SETSERIALNUM", "TV9990001");
    EXPECT_EQ(param(11), "TV9990001");

    // The printer is stopped while its database is written, then started with no arguments.
    sim.stop();
    setFiscalState(sim.stateDir(), 2);
    sim.start({});
    connect();
    // With parameter 2 set to 2 the serial number is refused with 7 and the old one stays.
    EXPECT_EQ(run("SETSERIALNUM", "TV0000002").code, 7);
    EXPECT_EQ(param(11), "TV9990001");
}

// The commands in before must all succeed; the one after them must then be refused with code and
// extension.
struct RefusalCase {
    const char* name;
    Commands before;
    std::string command;
    std::string arguments;
    int code;
    std::string extension; // parameter 27 afterwards
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// Prepared states: a receipt with one item, the same receipt fully paid, and a day opened by a
// finished receipt.
const Commands kOpenReceipt = {{"bFR", ""}, {"pRI", "Tovar\t1.00\t1\t1\t\t\t\t"}};
const Commands kPaidReceipt = {{"bFR", ""}, {"pRI", "Tovar\t1.00\t1\t1\t\t\t\t"}, {"pRT", ""}};
const Commands kOpenDay = {{"bFR", ""}, {"pRI", "Tovar\t1.00\t1\t1\t\t\t\t"}, {"pRT", ""}, {"eFR", ""}};

// State refusals answer 3, and the extension tells them apart: 0x00000301 for a command outside
// any document, 0x00000302 inside another document, 0x00000304 for a step out of order in a
// receipt, 0x00000305 for an empty receipt, 0x00000306 without a day, 0x00000307 without a report.
// Setting the clock during an open day answers 6 instead.
const RefusalCase kRefusals[] = {
    {"LineOutsideDocument", {}, "pN", "text", 3, "0x00000301"},
    {"EndNonFiscalOutsideDocument", {}, "eNF", "1", 3, "0x00000301"},
    {"ItemOutsideReceipt", {}, "pRI", "Tovar\t1.00\t1\t1\t\t\t\t", 3, "0x00000301"},
    {"MessageOutsideReceipt", {}, "pRM", "1\ttext", 3, "0x00000301"},
    {"NonFiscalInsideReceipt", kOpenReceipt, "bNF", "", 3, "0x00000302"},
    {"ReceiptInsideNonFiscal", {{"bNF", ""}}, "bFR", "", 3, "0x00000302"},
    {"LineInsideReceipt", kOpenReceipt, "pN", "text", 3, "0x00000304"},
    {"ItemAfterPayment",
     {{"bFR", ""}, {"pRI", "A\t5.00\t1\t1\t\t\t\t"}, {"pRT", "1.00"}},
     "pRI",
     "B\t1.00\t1\t1\t\t\t\t",
     3,
     "0x00000304"},
    {"EndBeforePayment", kOpenReceipt, "eFR", "", 3, "0x00000304"},
    {"VoidAfterFullPayment", kPaidReceipt, "pRV", "", 3, "0x00000304"},
    {"PaymentOfEmptyReceipt", {{"bFR", ""}}, "pRT", "", 3, "0x00000305"},
    {"ClosingWithoutDay", {}, "pZR", "", 3, "0x00000306"},
    {"ProgressWithoutReport", {}, "oP", "", 3, "0x00000307"},
    {"CancelWithoutReport", {}, "cR", "", 3, "0x00000307"},
    {"ClockInsideDocument", {{"bNF", ""}}, "sD", "071220261405", 3, "0x00000302"},
    {"ClockDuringOpenDay", kOpenDay, "sD", "071220261405", 6, "0x00000006"},
    {"CutInsideDocument", {{"bNF", ""}}, "cP", "", 3, "0x00000302"},
    {"SerialNumberInsideDocument", kOpenReceipt, "SETSERIALNUM", "X1", 3, "0x00000302"},
};

class SimRefusals : public SimCommandFixture, public testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override { startPrinter(); }
};

// The state and the paper are taken after the preparation, so the refused command must leave both
// as they were; it must also set the extension and leave a non-empty message in parameter 17.
TEST_P(SimRefusals, RefusedWithAReasonAndTheStateKept) {
    const RefusalCase& c = GetParam();
    for (const auto& [name, arguments] : c.before)
        answer(name, arguments);
    const std::string state = param(1);
    const std::string paper = sim.paperText();

    EXPECT_EQ(run(c.command, c.arguments).code, c.code);
    EXPECT_EQ(param(27), c.extension);
    EXPECT_FALSE(param(17).empty());
    EXPECT_EQ(param(1), state);
    EXPECT_EQ(sim.paperText(), paper);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SimCommands, StateRefusalExplainsItselfInSlovak) {
    EXPECT_EQ(run("pN", "x").code, 3);
    EXPECT_EQ(param(17), utf8ToCp1250("Nie je otvorený žiadny doklad"));
}

struct BadArgumentCase {
    std::string command;
    std::string arguments;
};

// Tabs print as '|' so each case reads on one line.
void PrintTo(const BadArgumentCase& c, std::ostream* os) {
    *os << c.command << ' ';
    for (char ch : c.arguments)
        *os << (ch == '\t' ? '|' : ch);
}

class SimBadArguments : public SimCommandFixture,
                        public testing::WithParamInterface<BadArgumentCase> {
protected:
    void SetUp() override { startPrinter(); }
};

TEST_P(SimBadArguments, AnswerCode2AndChangeNothing) {
    // The text kept is "4", a tab, DDMMYYYY and the hour, so the clock is compared to the hour.
    const std::string clock = answer("gDT", "4").substr(0, 12);
    EXPECT_EQ(run(GetParam().command, GetParam().arguments).code, 2);
    EXPECT_EQ(param(1), "1");
    EXPECT_EQ(sim.paperText(), "");
    EXPECT_EQ(answer("gDT", "4").substr(0, 12), clock);
}

// The rejected arguments are: clock type 5 or empty; ten digits, 31 February, 29 February 2027 and
// hour 24; display row 3, column 21 or 0, a text with row 0, and a missing text field; drawer 3;
// an empty or 30-character serial number; bFR 6 and eNF 2; quantity 0, a price with three decimals
// and 6 as the fourth item field; reports with reversed numbers, a second field of 4, an empty
// start, type 3, day 32, and a start after the end.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimBadArguments,
    testing::Values(BadArgumentCase{"gDT", "5"}, BadArgumentCase{"gDT", ""},
                    BadArgumentCase{"sD", "0712202614"}, BadArgumentCase{"sD", "310220261200"},
                    BadArgumentCase{"sD", "290220271200"}, BadArgumentCase{"sD", "071220262400"},
                    BadArgumentCase{"dTA", "3\t1\tx"}, BadArgumentCase{"dTA", "1\t21\tx"},
                    BadArgumentCase{"dTA", "1\t0\tx"}, BadArgumentCase{"dTA", "0\t0\tx"},
                    BadArgumentCase{"dTA", "1\t1"}, BadArgumentCase{"oD", "3"},
                    BadArgumentCase{"SETSERIALNUM", ""},
                    BadArgumentCase{"SETSERIALNUM", std::string(30, '7')},
                    BadArgumentCase{"bFR", "6"}, BadArgumentCase{"eNF", "2"},
                    BadArgumentCase{"pRI", "Tovar\t1.00\t0\t1\t\t\t\t"},
                    BadArgumentCase{"pRI", "Tovar\t1.005\t1\t1\t\t\t\t"},
                    BadArgumentCase{"pRI", "Tovar\t1.00\t1\t6\t\t\t\t"},
                    BadArgumentCase{"pR", "1\t1\t5\t1"}, BadArgumentCase{"pR", "1\t4\t1\t2"},
                    BadArgumentCase{"pR", "1\t1\t\t5"}, BadArgumentCase{"pR", "3\t1\t1\t5"},
                    BadArgumentCase{"pR", "2\t1\t320120260000\t010220262359"},
                    BadArgumentCase{"pR", "2\t1\t020120260000\t010120262359"}));

} // namespace
} // namespace parvel::test
