// Receipts, the business day they open, its closing, and the background
// reports with progress polling and cancel.

#include "command_fixture.h"

namespace parvel::test {
namespace {

// Each test gets a fresh printer with the fixture's default report time of 200 ms.
class SimClosings : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }

    // Polls "oP" as the closings page does, until 100 or a failure.
    void pollToTheEnd() {
        // At most 1000 polls 20 ms apart; each answer must be a percentage between 0 and 100.
        for (int i = 0; i < 1000; ++i) {
            const Reply reply = run("oP");
            ASSERT_EQ(reply.code, 0);
            const int percent = std::stoi(reply.text);
            ASSERT_GE(percent, 0);
            ASSERT_LE(percent, 100);
            if (percent == 100)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the report never ended";
    }
};

TEST_F(SimClosings, ReceiptWalksThroughThePrinterStatesAndOpensTheDay) {
    answer("sD", "061220260930");
    EXPECT_EQ(param(3), "0");

    EXPECT_EQ(answer("bFR", "1"), "1");
    // Parameter 1 reads 2 while items are added, 3 after a part payment and 4 when fully paid, and
    // back to 1 once the receipt ends; parameter 3 turns from 0 to 1 as the day opens.
    EXPECT_EQ(param(1), "2");
    EXPECT_EQ(param(3), "1");
    EXPECT_EQ(answer("gDT", "6"), "6\t06122026");
    // 3 × 0.15 gives 0.45.
    EXPECT_EQ(answer("pRI", utf8ToCp1250("Rožok") + "\t0.15\t3\t1\t\t\t\t"), "0.45");
    EXPECT_EQ(answer("pRI", "Mlieko\t0.99\t0.5\t2\t\t\t\t"), "0.50"); // 0.495 rounds half up
    EXPECT_EQ(answer("pRS"), "0.95");
    EXPECT_EQ(param(1), "2");
    // The card payment of 0.50 against 0.95 leaves 0.45 due and no change.
    EXPECT_EQ(answer("pRT", "0.50\t\tKarta"), "0.45\t0.00");
    EXPECT_EQ(param(1), "3");
    answer("pRM", "1\tVernostna karta 123");
    // 1.00 in cash against 0.45 leaves nothing due and 0.55 change.
    EXPECT_EQ(answer("pRT", "0.45\t1.00"), "0.00\t0.55");
    EXPECT_EQ(param(1), "4");
    EXPECT_EQ(param(21), "55");
    answer("pRM", "1\tDakujeme");
    answer("eFR");
    EXPECT_EQ(param(1), "1");
    // Cash went in: the drawer opens by itself (AutomaticDrawerOpening).
    EXPECT_EQ(param(72), "1");
    EXPECT_EQ(param(41), "0");

    EXPECT_TRUE(paperHas("Rožok"));
    EXPECT_TRUE(paperHasSpread("  3 x 0.15", "0.45 A"));
    EXPECT_TRUE(paperHasSpread("CELKOM", "0.95"));
    EXPECT_TRUE(paperHasSpread("VÝDAVOK", "0.55"));
    EXPECT_TRUE(paperHas("Vernostna karta 123"));

    // The second receipt belongs to the same day and has the next number.
    EXPECT_EQ(answer("bFR", "2"), "2");
    EXPECT_EQ(param(5), "2");
}

// Sales of 10.00 and 2.50 less a refund of 0.50 make 12.00. The voided receipt of 99.00 counts
// only as cancelled, and the two sales plus the refund make three receipts. Parameter 26 falls by
// one with the closing.
TEST_F(SimClosings, ZReportBooksTheDayAndClosesIt) {
    answer("sD", "061220261000");
    sellOne("10.00");
    sellOne("2.50");
    answer("bFR");
    answer("pRI", "Omyl\t99.00\t1\t1\t\t\t\t");
    answer("pRV");
    // Voiding moves the receipt to state 4, the same as a full payment, so eFR then ends it.
    EXPECT_EQ(param(1), "4");
    answer("eFR");
    answer("bFR", "2"); // a refund lowers the turnover
    answer("pRI", "Vratenie\t0.50\t1\t1\t\t\t\t");
    answer("pRT");
    answer("eFR");
    const std::string remaining = param(26);

    EXPECT_EQ(answer("pZR"), "1");
    EXPECT_EQ(param(3), "0");
    EXPECT_EQ(answer("gDT", "6"), "6\t00000000");
    EXPECT_EQ(std::stoll(param(26)), std::stoll(remaining) - 1);
    EXPECT_TRUE(paperHas("DENNÁ UZÁVIERKA (Z)"));
    EXPECT_TRUE(paperHasSpread("Číslo uzávierky", "1"));
    EXPECT_TRUE(paperHasSpread("Obchodný deň", "06.12.2026"));
    EXPECT_TRUE(paperHasSpread("Počet účteniek", "3"));
    EXPECT_TRUE(paperHasSpread("Zrušené účtenky", "1"));
    EXPECT_TRUE(paperHasSpread("Obrat celkom", "12.00"));

    // With the day closed the clock may be set again; the next day has the next closing.
    answer("sD", "071220260800");
    // The new day has no sale yet, so the closing is refused with 3.
    EXPECT_EQ(run("pZR").code, 3);
    sellOne("1.00");
    EXPECT_EQ(answer("pZR"), "2");
}

// While a report runs, the state is 8 and other documents and reports are refused with 3 and
// extension 0x00000303, but the clock can still be read. After the last poll the state is 1 again
// and oP is refused because no report remains.
TEST_F(SimClosings, ReportRunsInTheBackgroundUntilPolledToTheEnd) {
    answer("sD", "061220261000");
    sellOne("7.00");
    answer("pZR");

    answer("pR", "1\t2\t1\t9999");
    EXPECT_EQ(param(1), "8");
    EXPECT_EQ(run("bNF").code, 3);
    EXPECT_EQ(param(27), "0x00000303");
    EXPECT_EQ(run("pXR").code, 3);
    EXPECT_EQ(run("gDT", "4").code, 0);
    pollToTheEnd();
    EXPECT_EQ(param(1), "1");
    EXPECT_EQ(run("oP").code, 3);

    EXPECT_TRUE(paperHas("INTERVALOVÁ UZÁVIERKA"));
    EXPECT_TRUE(paperHas("Uzávierky č. 1 - 9999"));
    EXPECT_TRUE(paperHasSpread("Z č. 1  06.12.2026", "7.00"));
    EXPECT_TRUE(paperHasSpread("Počet uzávierok", "1"));

    // By dates: a range that holds no closing still prints, and says so.
    answer("pR", "2\t3\t01012026"
                 "0000\t31012026"
                 "2359");
    pollToTheEnd();
    EXPECT_TRUE(paperHas("Od 01.01.2026 00:00 do 31.01.2026 23:59"));
    EXPECT_TRUE(paperHas("Žiadne uzávierky v zadanom rozsahu"));
}

// The printer restarts with a 10-minute report time so the report cannot end on its own during the
// test.
TEST_F(SimClosings, CancelEndsARunningReport) {
    sim.stop();
    startPrinter({"--report-ms", "600000"});
    answer("pR", "2\t1\t01122026"
                 "0000\t03122026"
                 "2359");
    const int percent = std::stoi(answer("oP"));
    EXPECT_LT(percent, 100);
    // The cancel answers empty, puts the state back to 1 and prints the interruption line; a
    // second cancel and a poll are refused, and documents open again.
    EXPECT_EQ(answer("cR"), "");
    EXPECT_EQ(param(1), "1");
    EXPECT_TRUE(paperHas("TLAČ PRERUŠENÁ"));
    EXPECT_EQ(run("cR").code, 3);
    EXPECT_EQ(run("oP").code, 3);
    answer("bNF");
}

// The running report and its state 8 outlast a restart and still block receipts until it is
// cancelled.
TEST_F(SimClosings, ReportInProgressSurvivesARestart) {
    sim.stop();
    startPrinter({"--report-ms", "600000"});
    answer("pR", "1\t3\t1\t5");
    restartPrinter();
    EXPECT_EQ(param(1), "8");
    EXPECT_EQ(run("bFR").code, 3);
    answer("cR");
    EXPECT_EQ(param(1), "1");
}

TEST_F(SimClosings, OpenDayOfYesterdayIsKeptAcrossARestart) {
    // A day opened yesterday and never closed: the closing is due.
    answer("sD", hostDate(-1));
    sellOne("3.30");
    answer("SIMCLOCK", hostDate(0));
    const std::string yesterday = hostDate(-1).substr(0, 8);

    restartPrinter();
    EXPECT_EQ(param(3), "1");
    EXPECT_EQ(answer("gDT", "6"), "6\t" + yesterday);
    EXPECT_EQ(answer("gDT", "4").substr(2, 8), hostDate(0).substr(0, 8));
    EXPECT_EQ(run("sD", hostDate(0)).code, 6);

    // The closing books yesterday's 3.30 as closing 1; after another restart the next day's
    // closing is number 2.
    EXPECT_EQ(answer("pZR"), "1");
    EXPECT_TRUE(paperHasSpread("Obrat celkom", "3.30"));
    restartPrinter();
    sellOne("1.00");
    EXPECT_EQ(answer("pZR"), "2");
}

// The item, 2 × 1.50 = 3.00, outlasts the restart; paying 5.00 leaves 2.00 change.
TEST_F(SimClosings, OpenReceiptSurvivesARestart) {
    answer("bFR");
    answer("pRI", "Tovar\t1.50\t2\t1\t\t\t\t");
    restartPrinter();
    EXPECT_EQ(param(1), "2");
    EXPECT_EQ(answer("pRS"), "3.00");
    EXPECT_EQ(answer("pRT", "3.00\t5.00"), "0.00\t2.00");
    answer("eFR");
}

TEST_F(SimClosings, ClockCannotBeSetBeforeTheLastClosing) {
    answer("SIMCLOCK", "150320301200");
    sellOne("1.00");
    ASSERT_EQ(answer("pZR"), "1");

    // One minute before the closing is refused with code 2, extension 0x00000210 and a Slovak
    // message.
    const Reply before = run("sD", "150320301159");
    EXPECT_EQ(before.code, 2);
    EXPECT_EQ(param(27), "0x00000210");
    EXPECT_EQ(param(17), utf8ToCp1250("Dátum a čas sú skoršie ako posledná denná uzávierka"));
    EXPECT_EQ(answer("gDT", "4").substr(2, 12), "150320301200"); // the clock is as it was
    // The closing's own minute, and anything after it, may be set.
    EXPECT_EQ(run("sD", "150320301200").code, 0);
    EXPECT_EQ(run("sD", "010120310800").code, 0);
}

} // namespace
} // namespace parvel::test
