// Service events of the virtual printer: values that move like a printer's
// counters, activation at the limit, confirmation, reset, the refused reset
// of the fiscal memory event, and the notices in fiscal-memory table 10.

#include "command_fixture.h"

#include <sqlite3.h>

namespace parvel::test {
namespace {

// The fields of a "gIR" answer.
std::vector<std::string> fields(const std::string& answer) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = answer.find('\t', start);
        out.push_back(answer.substr(start, tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

class SimServiceEvents : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }

    std::vector<std::string> event(const char* id) { return fields(answer("gIR", id)); }

    // Service notices in the fiscal memory, read from the printer's own file.
    int notices() {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2((sim.stateDir() + "/printer.db").c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM fm_records WHERE fm_table = 10", -1,
                                   &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                count = sqlite3_column_int(stmt, 0);
            else
                count = 0; // no record of any table yet
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return count;
    }
};

TEST_F(SimServiceEvents, ANewPrinterHasThreeInactiveEventsWithTheirTexts) {
    const auto battery = event("1");
    ASSERT_EQ(battery.size(), 6u);
    EXPECT_EQ(battery[0], "1");
    EXPECT_EQ(battery[1], "0");
    EXPECT_EQ(battery[2], "1825");
    EXPECT_GT(battery[3].size(), 40u); // the printout splits it
    EXPECT_LT(battery[3].size(), 120u);
    EXPECT_EQ(battery[5], "0");

    // The inspection: the printer's clock against a date a year ahead.
    const auto inspection = event("2");
    ASSERT_EQ(inspection.size(), 6u);
    EXPECT_EQ(inspection[1].substr(0, 8), hostDate(0).substr(0, 8));
    EXPECT_EQ(inspection[2].substr(2, 2), hostDate(365).substr(2, 2));
    EXPECT_EQ(inspection[5], "0");

    const auto memory = event("3");
    ASSERT_EQ(memory.size(), 6u);
    EXPECT_EQ(memory[1], "0");
    EXPECT_EQ(memory[2], "1770");
    EXPECT_EQ(memory[5], "0");
    EXPECT_EQ(notices(), 0);
    // The texts fit the program's 120-byte fields, whatever the event's state.
    answer("SIMEVENT", "1\t5000");
    answer("SIMEVENT", "3\t5000");
    for (const char* id : {"1", "2", "3"}) {
        const auto texts = event(id);
        EXPECT_LT(texts[3].size(), 120u) << id;
        EXPECT_LT(texts[4].size(), 120u) << id;
    }

    EXPECT_EQ(run("gIR", "4").code, 2);
    EXPECT_EQ(run("gIR", "").code, 2);
}

TEST_F(SimServiceEvents, BatteryIsActiveAtItsLimitUntilConfirmedAndStartsAgainOnReset) {
    answer("SIMEVENT", "1\t1824");
    EXPECT_EQ(event("1")[5], "0");
    answer("SIMEVENT", "1\t1825");
    auto battery = event("1");
    EXPECT_EQ(battery[1], "1825");
    EXPECT_EQ(battery[5], "1");
    EXPECT_EQ(notices(), 1);
    event("1"); // looked at again: still the same activation
    EXPECT_EQ(notices(), 1);

    answer("aIR", "1");
    battery = event("1");
    EXPECT_EQ(battery[5], "0");
    EXPECT_EQ(battery[1], "1825"); // confirmed, not reset
    EXPECT_EQ(run("aIR", "1").code, 3);
    EXPECT_EQ(param(27), "0x00000A01");

    // A new battery: the days start at 0; "0" keeps its life, a number sets it.
    answer("rIR", "1\t0");
    battery = event("1");
    EXPECT_EQ(battery[1], "0");
    EXPECT_EQ(battery[2], "1825");
    answer("rIR", "1\t730");
    EXPECT_EQ(event("1")[2], "730");
    answer("SIMEVENT", "1\t800");
    EXPECT_EQ(event("1")[5], "1");
    EXPECT_EQ(notices(), 2);

    // What was confirmed and reset is kept across a restart.
    answer("aIR", "1");
    restartPrinter();
    battery = event("1");
    EXPECT_EQ(battery[2], "730");
    EXPECT_EQ(battery[5], "0");
}

TEST_F(SimServiceEvents, InspectionFollowsThePrintersClockAndTakesANewDate) {
    answer("sD", "010620261200");
    answer("rIR", "2\t020620261200");
    EXPECT_EQ(event("2")[2], "020620261200");
    EXPECT_EQ(event("2")[5], "0");
    answer("SIMEVENT", "2\t020620261200"); // the clock reaches the inspection
    EXPECT_EQ(event("2")[1], "020620261200");
    EXPECT_EQ(event("2")[5], "1");

    // "0" puts the next inspection a year after the printer's clock.
    answer("rIR", "2\t0");
    const auto inspection = event("2");
    EXPECT_EQ(inspection[2], "020620271200");
    EXPECT_EQ(inspection[5], "0");

    EXPECT_EQ(run("rIR", "2\t010620261200").code, 2); // not after the clock
    EXPECT_EQ(param(27), "0x00000A04");
    EXPECT_EQ(run("rIR", "2\t310620271200").code, 2); // no such day
    EXPECT_EQ(run("rIR", "2").code, 2);
    EXPECT_EQ(event("2")[2], "020620271200");
}

TEST_F(SimServiceEvents, FiscalMemoryEventCountsClosingsAndCannotBeReset) {
    answer("SIMEVENT", "3\t1769");
    EXPECT_EQ(event("3")[5], "0");
    // One more closing reaches the limit.
    sellOne("1.00");
    answer("pZR");
    auto memory = event("3");
    EXPECT_EQ(memory[1], "1770");
    EXPECT_EQ(memory[5], "1");
    EXPECT_EQ(notices(), 1);

    EXPECT_EQ(run("rIR", "3\t0").code, 3);
    EXPECT_EQ(param(27), "0x00000A02");
    EXPECT_FALSE(param(17).empty());
    answer("aIR", "3");
    EXPECT_EQ(event("3")[5], "0");

    // Every further closing warns again.
    sellOne("1.00");
    answer("pZR");
    memory = event("3");
    EXPECT_EQ(memory[1], "1771");
    EXPECT_EQ(memory[5], "1");
    EXPECT_EQ(notices(), 2);
}

TEST_F(SimServiceEvents, ResetArgumentsOutsideTheEventsAreRefused) {
    for (const std::string bad :
         {"0\t0", "4\t0", "1\t-5", "1\tx", "1", "1\t0\t0", "-1\t1", "-2\t0"})
        EXPECT_EQ(run("rIR", bad).code, 2) << bad;
    EXPECT_EQ(run("aIR", "").code, 2);
    EXPECT_EQ(run("SIMEVENT", "1\tx").code, 2);
}

} // namespace
} // namespace parvel::test
