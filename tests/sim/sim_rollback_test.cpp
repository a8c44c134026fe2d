// A command that fails is kept by the printer not at all: neither in its
// memory nor in printer.db, nor on paper or in the other files of its folder. SIMDISKFULL makes
// every write of the printer's memory fail, as a full disk of the state
// folder does.

#include "command_fixture.h"

#include <map>

namespace parvel::test {
namespace {

class SimRollback : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }

    // Every parameter the printer answers, but the error report (27, 17).
    std::map<int, std::string> parameters() {
        std::map<int, std::string> values;
        for (int number = 1; number <= 72; ++number) {
            const Reply reply = run("gP", std::to_string(number));
            if (reply.code == 0 && number != 17 && number != 27)
                values[number] = reply.text;
        }
        return values;
    }
};

TEST_F(SimRollback, EndOfAReceiptOnAFullDiskIsUndoneInMemoryToo) {
    answer("sD", "061220261000");
    answer("bFR");
    answer("pRI", "Tovar\t2.00\t1\t1\t\t\t\t");
    answer("pRT");
    const std::string paper = sim.paperText();

    answer("SIMDISKFULL", "1");
    EXPECT_EQ(run("eFR").code, 10);
    EXPECT_EQ(answer("gP", "27"), "27\t0x0000000A");
    EXPECT_EQ(param(1), "4") << "the receipt is still open";
    EXPECT_EQ(sim.paperText(), paper);
    const auto memory = parameters();

    // What the printer answers from memory is what printer.db holds.
    answer("SIMDISKFULL", "0");
    restartPrinter();
    EXPECT_EQ(parameters(), memory);

    answer("eFR");
    EXPECT_EQ(param(1), "1");
    answer("pXR");
    EXPECT_TRUE(paperHasSpread("Počet účteniek", "1")) << sim.paperText();
}

TEST_F(SimRollback, FailedCommandsLeaveNothingOnPaperOrInTheStateFolder) {
    answer("sHL", "Hlavicka");
    answer("bNF");
    answer("pN", "Prvy");
    answer("eNF");
    answer("sB", "1\t0\t8;1");
    answer("sB", "1\t1\tFF");
    const std::string paper = sim.paperText();

    answer("SIMDISKFULL", "1");
    EXPECT_EQ(run("bNF").code, 10);
    EXPECT_EQ(run("sAB").code, 10);
    EXPECT_EQ(param(1), "1");
    EXPECT_EQ(param(30), "32768");
    EXPECT_EQ(sim.readFile("logo1.pbm"), "") << "the logo was not programmed";
    answer("SIMDISKFULL", "0");
    // Refused for the printer's state: nothing printed either.
    EXPECT_EQ(run("pN", "Mimo dokladu").code, 3);
    EXPECT_EQ(run("eFR").code, 3);
    EXPECT_EQ(sim.paperText(), paper);

    // Paper holds what the journal holds, line for line.
    answer("bNF");
    answer("pN", "Druhy");
    answer("eNF");
    answer("sAB");
    EXPECT_NE(sim.readFile("logo1.pbm"), "");
    EXPECT_EQ(paperWithoutCuts(), textJournal());
}

} // namespace
} // namespace parvel::test
