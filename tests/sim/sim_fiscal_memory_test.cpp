// The fiscal memory's ten tables, the log, and the history a printer can be
// given at start.

#include "command_fixture.h"

#include <sstream>

namespace parvel::test {
namespace {

// Adding one separator before splitting keeps a trailing empty field, which getline would
// otherwise drop: "a;" gives {"a",""}, and an empty text gives {""}.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text + separator);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// No SetUp: each test starts the printer itself, some of them with history options.
class SimFiscalMemory : public SimCommandFixture {
protected:
    // Field 2 of "gFTR" split into its values.
    std::vector<std::string> record(int table, int number) {
        const auto fields =
            split(answer("gFTR", std::to_string(table) + "\t" + std::to_string(number)), '\t');
        EXPECT_EQ(fields.size(), 2u);
        return fields.size() == 2 ? split(fields[1], ';') : std::vector<std::string>{};
    }
    std::int64_t count(int table) {
        // The count of table t is item 70 + t of gD with an empty second field; table 5 asks for
        // "75\t". stoll throws if the answer is not a number.
        return std::stoll(answer("gD", std::to_string(70 + table) + "\t"));
    }
    // The log from its first record to the one numbered -1.
    std::vector<std::vector<std::string>> walkLog() {
        std::vector<std::vector<std::string>> records;
        std::string previous = "0";
        for (int i = 0; i < 5000; ++i) {
            const auto fields = split(answer("gNLR", previous), '\t');
            EXPECT_EQ(fields.size(), 4u);
            records.push_back(fields);
            if (fields[0] == "-1")
                return records;
            previous = fields[0];
        }
        ADD_FAILURE() << "the log has no end";
        return records;
    }
};

TEST_F(SimFiscalMemory, TablesHaveTheirKeysAndAreEmptyOnANewPrinter) {
    startPrinter();
    const std::pair<std::size_t, const char*> headers[10] = {
        {3, "FM_PRN_ID_DATE"}, {17, "FM_HDR_DATE"},   {3, "FM_MR_DATE"},     {17, "FM_VAT_DATE"},
        {32, "FM_ZRPT_DATE"},  {6, "FM_DGST_DATE"},   {5, "FM_DSPDSC_DATE"}, {5, "FM_PRNDSC_DATE"},
        {5, "FM_FMDSC_DATE"},  {3, "FM_SRVCMSG_DATE"}};
    for (int t = 1; t <= 10; ++t) {
        SCOPED_TRACE(t);
        const auto fields = split(answer("gFTH", std::to_string(t)), '\t');
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[0], std::to_string(t));
        const auto keys = split(fields[1], ';');
        EXPECT_EQ(keys.size(), headers[t - 1].first);
        EXPECT_EQ(keys.front(), headers[t - 1].second);
        EXPECT_EQ(count(t), 0);
    }
    // This splits the whole answer, so part 0 is "9\tFM_FMDSC_DATE" and part 4 is the fifth key.
    EXPECT_EQ(split(answer("gFTH", "9"), ';')[4], "FM_FMDSC_UNPLGTIME");

    const Reply missing = run("gFTR", "5\t1");
    EXPECT_EQ(missing.code, 12);
    // A missing record sets parameter 27 to 0x00000C01, and parameter 17 holds its message.
    EXPECT_EQ(param(27), "0x00000C01");
    EXPECT_EQ(param(17), utf8ToCp1250("Záznam fiškálnej pamäte neexistuje"));

    const std::pair<const char*, const char*> malformed[] = {
        {"gFTH", "0"},   {"gFTH", "11"},   {"gFTH", "x"},     {"gFTH", "5\t"},
        {"gFTR", "5"},   {"gFTR", "5\t0"}, {"gFTR", "11\t1"}, {"gD", "75"},
        {"gD", "75\t0"}, {"gD", "81\t"},   {"gD", "x\t"},
    };
    // Every case answers 2, including gD without its tab, gD with a value, and gD 81, which is
    // table 11.
    for (const auto& [command, arguments] : malformed)
        EXPECT_EQ(run(command, arguments).code, 2) << command << " " << arguments;
}

TEST_F(SimFiscalMemory, DailyClosingRecordsTheDaysTotalsPerVatGroup) {
    startPrinter();
    // sD takes DDMMYYYYhhmm, as the closing date 06.12.2026 below shows.
    answer("sD", "061220261000");
    answer("bFR");
    answer("pRI", "Kava\t12.00\t1\t1\t\t\t\t");  // 20 %
    answer("pRI", "Rozok\t0.55\t2\t2\t\t\t\t");  // 10 %
    answer("pRI", "Noviny\t1.20\t1\t3\t\t\t\t"); // not taxable
    answer("pRT");
    answer("eFR");
    answer("bFR", "2");
    answer("pRI", "Vratenie\t0.50\t1\t1\t\t\t\t");
    answer("pRT");
    answer("eFR");
    answer("bFR");
    answer("pRI", "Omyl\t9.00\t1\t1\t\t\t\t");
    answer("pRV");
    answer("eFR");
    // Turnover is 12.00 + 2 × 0.55 + 1.20 = 14.30. The 0.50 refund takes it to 13.80, and the
    // voided 9.00 is not counted.
    answer("pZR");

    ASSERT_EQ(count(5), 1);
    const auto z = record(5, 1);
    ASSERT_EQ(z.size(), 32u);
    EXPECT_EQ(z[0].substr(6), "2026");
    EXPECT_EQ(z[2], "1");
    EXPECT_EQ(z[3], "06.12.2026");
    EXPECT_EQ(z[4], "13.80"); // the day's turnover, the refund taken off
    EXPECT_EQ(z[5], "-0.50"); // of which negative
    EXPECT_EQ(z[6], "13.80"); // from the first closing on
    EXPECT_EQ(z[7], "11.50"); // group 1: 12.00 - 0.50
    EXPECT_EQ(z[8], "1.10");
    EXPECT_EQ(z[9], "1.20");
    EXPECT_EQ(z[10], "0.00");
    EXPECT_EQ(z[13], "0.00"); // group 7: the printer has 5 rates
    // The VAT included in a gross amount is amount × rate / (100 + rate): 11.50 × 20 / 120 =
    // 1.9166, which rounds to 1.92.
    EXPECT_EQ(z[14], "1.92"); // VAT in 11.50 at 20 %
    EXPECT_EQ(z[15], "0.10"); // in 1.10 at 10 %
    EXPECT_EQ(z[16], "0.00");
    EXPECT_EQ(z[21], "2"); // receipts
    EXPECT_EQ(z[24], "1"); // refunds
    EXPECT_EQ(z[25], "0.50");
    EXPECT_EQ(z[26], "1"); // voided receipts

    answer("sD", "071220260800");
    sellOne("1.00");
    answer("pZR");
    // The running total adds the next day: 13.80 + 1.00 = 14.80.
    EXPECT_EQ(record(5, 2)[6], "14.80");
}

TEST_F(SimFiscalMemory, EventsOfThePrinterGoToTheirTables) {
    startPrinter();
    answer("SIMMASTERRESET");
    answer("SIMDISCONNECT", "1\t30");
    answer("SIMDISCONNECT", "2");
    answer("SIMDISCONNECT", "3\t0");
    answer("SIMEVENT", "1\t4000"); // the battery is past its life
    // SIMFMAPPEND answers the number of the record it added to the table.
    EXPECT_EQ(answer("SIMFMAPPEND", "1\t01.01.2024;10:00;123"), "1");
    EXPECT_EQ(answer("SIMFMAPPEND", "1\t02.01.2024;10:00;456"), "2");
    EXPECT_EQ(run("SIMDISCONNECT", "4").code, 2);
    EXPECT_EQ(run("SIMFMAPPEND", "0\tx").code, 2);

    // Table 1 holds the two appends, and table 3 the master reset. Tables 7, 8 and 9 hold one
    // disconnect each, and table 10 the battery event.
    const std::int64_t expected[10] = {2, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    for (int t = 1; t <= 10; ++t)
        EXPECT_EQ(count(t), expected[t - 1]) << t;
    EXPECT_EQ(record(3, 1)[2], "1"); // the closing that comes next
    const auto display = record(7, 1);
    ASSERT_EQ(display.size(), 5u);
    EXPECT_EQ(display[2], "1");
    EXPECT_NE(display[1], display[4]); // unplugged 30 minutes before
    EXPECT_EQ(record(1, 2)[2], "456");

    answer("sD", "061220261000");
    sellOne("1.00");
    answer("pZR");
    EXPECT_EQ(record(5, 1)[30], "1"); // the last master reset
}

TEST_F(SimFiscalMemory, LogTellsWhatHappenedFromPowerUpOn) {
    startPrinter();
    // A refused bFR is logged as CHYBA with its code and message.
    EXPECT_EQ(run("bFR", "9").code, 2);
    answer("rP");
    answer("sD", "061220261000");
    sellOne("1.00");
    answer("pZR");

    auto log = walkLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0][0], "1");
    EXPECT_EQ(log[0][2], "ZAPNUTIE");
    // 19 characters is the length of a DD.MM.YYYY hh:mm:ss time.
    EXPECT_EQ(log[0][1].size(), 19u); // DD.MM.YYYY hh:mm:ss
    EXPECT_EQ(log[1][2], "CHYBA");
    EXPECT_EQ(log[1][3], utf8ToCp1250("Príkaz bFR odmietnutý, kód 2: Chybný parameter príkazu"));
    EXPECT_EQ(log[2][2], "RESET");
    EXPECT_EQ(log[3][0], "-1");
    EXPECT_EQ(log[3][2], "UZAVIERKA");

    // Erased: a walk that was under way starts again; the erase is logged.
    answer("rIR", "-1\t0");
    EXPECT_EQ(split(answer("gNLR", "2"), '\t')[0], "-2");
    log = walkLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][2], "LOG");
    EXPECT_EQ(split(answer("gNLR", "-2"), '\t')[2], "LOG");

    for (const char* arguments : {"-1", "-3", "x", ""})
        EXPECT_EQ(run("gNLR", arguments).code, 2) << arguments;
    for (const char* arguments : {"-1\t1", "-1", "-1\t0\t0"})
        EXPECT_EQ(run("rIR", arguments).code, 2) << arguments;
}

TEST_F(SimFiscalMemory, SeededPrinterHasDaysOfHistoryOnce) {
    // The printer starts fiscalized with 30 closings, the last one dated yesterday, and with its
    // day closed.
    startPrinter({"--seed-days", "30", "--report-ms", "0"});
    EXPECT_EQ(count(5), 30);
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(2), 1);
    EXPECT_EQ(count(4), 0);
    EXPECT_EQ(param(26), "1770");
    EXPECT_EQ(param(2), "2");
    EXPECT_EQ(param(3), "0");
    const std::string yesterday = hostDate(-1);
    const auto last = record(5, 30);
    EXPECT_EQ(last[3],
              yesterday.substr(0, 2) + "." + yesterday.substr(2, 2) + "." + yesterday.substr(4, 4));
    EXPECT_EQ(last[2], "30");
    // The reports find the seeded closings.
    answer("pR", "1\t3\t1\t30");
    EXPECT_EQ(answer("oP"), "100");
    EXPECT_TRUE(paperHasSpread("Počet uzávierok", "30"));

    // A seeded printer refuses SIMSEED with 3. Restarting with --seed-days 10 leaves the 30
    // closings as they were, so the next closing is number 31.
    EXPECT_EQ(run("SIMSEED", "5").code, 3);
    client.close();
    sim.stop();
    sim.start({"--seed-days", "10"});
    connect();
    EXPECT_EQ(count(5), 30);
    sellOne("1.00");
    EXPECT_EQ(answer("pZR"), "31");
}

TEST_F(SimFiscalMemory, LogKeepsItsNewestRecords) {
    startPrinter();
    EXPECT_EQ(answer("SIMSEED", "1100"), "1100");
    const auto first = split(answer("gNLR", "0"), '\t');
    // The power-up, the fiscalization and 2200 records of the days.
    EXPECT_EQ(first[0], std::to_string(2202 - 2000 + 1));
    // Record 5 is no longer in the log, so asking for the record after it answers -2, as a walk
    // cut short by an erase does.
    EXPECT_EQ(split(answer("gNLR", "5"), '\t')[0], "-2");
}

} // namespace
} // namespace parvel::test
