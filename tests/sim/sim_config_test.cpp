// The fiscal configuration of the virtual printer: identifiers, header and
// trailer lines, VAT rates, fiscalization, and the rules of its states.

#include "command_fixture.h"

#include <sqlite3.h>

namespace parvel::test {
namespace {

// Fixture for the fiscal configuration tests; every test starts one printer and reads it back
// through commands, its SQLite state file and its paper output.
class SimConfig : public SimCommandFixture {
protected:
    // The tests rely on the values the printer starts with, such as VAT item 1 at flag 1 and
    // 20.00, an empty header and parameter 2 reading 1.
    void SetUp() override { startPrinter(); }

    // The records of one fiscal memory table, straight from the printer's memory.
    std::vector<std::string> fmRecords(int table) const {
        // Reads the database file in the state folder read-only and returns the `fields` column of
        // every row of one table, ordered by record number. If the open or the prepare fails, the
        // result is simply empty.
        std::vector<std::string> records;
        sqlite3* db = nullptr;
        const std::string path = sim.stateDir() + "/printer.db";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(
                    db, "SELECT fields FROM fm_records WHERE fm_table = ? ORDER BY number", -1,
                    &select, nullptr) == SQLITE_OK) {
                // Each blob is copied with its byte length, so CP1250 bytes and any zero bytes
                // stay in the string unchanged.
                sqlite3_bind_int(select, 1, table);
                while (sqlite3_step(select) == SQLITE_ROW)
                    records.emplace_back(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
            }
            // sqlite3_finalize on a null statement does nothing, so this runs whether or not the
            // prepare succeeded.
            sqlite3_finalize(select);
        }
        // Runs even when the open failed, because sqlite3_open_v2 can still hand back a handle
        // that must be released; closing a null handle does nothing.
        sqlite3_close(db);
        return records;
    }

    // The lines of paper.txt from `from` on.
    std::vector<std::string> paperLines(std::size_t from = 0) const {
        // Splits the whole paper text on newlines: "a\nb\n" and "a\nb" both give {"a","b"}, and
        // empty paper gives no lines.
        std::vector<std::string> lines;
        const std::string paper = sim.paperText();
        std::size_t start = 0;
        while (start < paper.size()) {
            const std::size_t end = paper.find('\n', start);
            // When no newline is left, `end` is npos and `end - start` wraps to a huge count, so
            // substr takes the rest of the text.
            lines.push_back(paper.substr(start, end - start));
            start = end == std::string::npos ? paper.size() : end + 1;
        }
        // `from` is clamped to the line count, so an index past the end yields an empty list.
        // Callers pass an earlier paperLines().size() to get only what was printed since then.
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                lines.end()};
    }

    void openDay() {
        // A sale opens the day. Being an ASSERT inside a helper, a failure returns only from
        // openDay, and the calling test carries on.
        sellOne("1.00");
        ASSERT_EQ(param(3), "1");
    }
};

// Item 32 holds the value given by sU and item 33 the value given by sSFI. Both are answered
// without any number prefix, an empty sSFI clears item 33, and a missing second field or item 34
// is refused with 2.
TEST_F(SimConfig, IdentifiersAreAnsweredBare) {
    EXPECT_EQ(answer("gD", "32\t0"), "");
    answer("sU", "88812345678901234");
    answer("sSFI", utf8ToCp1250("SK2020123456"));
    EXPECT_EQ(answer("gD", "32\t0"), "88812345678901234");
    EXPECT_EQ(answer("gD", "33\t0"), "SK2020123456");
    answer("sSFI", "");
    EXPECT_EQ(answer("gD", "33\t0"), "");
    EXPECT_EQ(run("gD", "32").code, 2);
    EXPECT_EQ(run("gD", "34\t0").code, 2);
}

// Parameters 18 and 19 give six header and four trailer lines. In sHL, tab-separated fields fill
// lines from 1, an empty field leaves its line empty, and a leading space is kept. Lines not given
// read as "n\t" up to the count; numbers outside 1..count are refused with 12, and a non-number
// with 2.
TEST_F(SimConfig, LinesAreAnsweredByNumberUpToTheCounts) {
    EXPECT_EQ(param(18), "6");
    EXPECT_EQ(param(19), "4");
    answer("sHL", utf8ToCp1250("Potraviny Tatra\t\t Hlavná 12"));
    answer("sTL", utf8ToCp1250("Ďakujeme"));
    EXPECT_EQ(answer("gHL", "1"), "1\tPotraviny Tatra");
    EXPECT_EQ(answer("gHL", "2"), "2\t");
    EXPECT_EQ(answer("gHL", "3"), utf8ToCp1250("3\t Hlavná 12"));
    EXPECT_EQ(answer("gHL", "6"), "6\t");
    EXPECT_EQ(answer("gTL", "1"), utf8ToCp1250("1\tĎakujeme"));
    EXPECT_EQ(run("gHL", "7").code, 12);
    EXPECT_EQ(run("gTL", "0").code, 12);
    EXPECT_EQ(run("gTL", "x").code, 2);
    // A new list replaces the whole old one.
    answer("sHL", "Jeden");
    EXPECT_EQ(answer("gHL", "3"), "3\t");
}

TEST_F(SimConfig, VatRatesAreReadAndWrittenByItem) {
    // Parameter 20 is the number of VAT items. sVT takes tab-separated "item;flag;rate" entries,
    // and 19.5 is read back as 19.50.
    EXPECT_EQ(param(20), "5");
    EXPECT_EQ(answer("gVE", "1"), "1\t1\t20.00");
    EXPECT_EQ(answer("gVE", "3"), "3\t2\t0.00");
    answer("sVT", "1;1;23.00\t5;5;19.5");
    EXPECT_EQ(answer("gVE", "1"), "1\t1\t23.00");
    EXPECT_EQ(answer("gVE", "2"), "2\t1\t10.00") << "rates not named keep their values";
    EXPECT_EQ(answer("gVE", "5"), "5\t5\t19.50");
    // An empty rate list is accepted and leaves the number of items at 5.
    answer("sVT", "");
    EXPECT_EQ(param(20), "5");
    EXPECT_EQ(run("gVE", "6").code, 12);
}

// Refusals that change nothing.
struct Refused {
    // Used both as the test suffix and as the only text gtest prints for the parameter.
    const char* name;
    const char* command;
    const char* arguments;
    // The result code the refused command must return.
    int code;
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class SimConfigRefusals : public SimConfig, public testing::WithParamInterface<Refused> {};

TEST_P(SimConfigRefusals, ChangeNothing) {
    const Refused& r = GetParam();
    EXPECT_EQ(run(r.command, r.arguments).code, r.code);
    EXPECT_EQ(answer("gVE", "1"), "1\t1\t20.00");
    EXPECT_EQ(answer("gHL", "1"), "1\t");
    EXPECT_EQ(answer("gD", "32\t0"), "");
    EXPECT_EQ(param(2), "1");
}

// Code 2 marks a malformed value and 12 an item or line count out of range. ItemOutOfRange pairs a
// valid item 1 with an invalid item 6, so the whole list must be refused and rate 1 must stay at
// 20.00. The control-byte string is split so that "\x01" is not read together with the following
// "3" as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, SimConfigRefusals,
    testing::Values(Refused{"RateWithComma", "sVT", "1;1;20,00", 2},
                    Refused{"RateAboveHundred", "sVT", "1;1;100.01", 2},
                    Refused{"NegativeRate", "sVT", "1;1;-5.00", 2},
                    Refused{"FlagZero", "sVT", "1;0;20.00", 2},
                    Refused{"FlagSix", "sVT", "1;6;20.00", 2},
                    Refused{"ItemWithoutRate", "sVT", "1;1", 2},
                    Refused{"ItemOutOfRange", "sVT", "1;1;21.00\t6;1;5.00", 12},
                    Refused{"ItemZero", "sVT", "0;1;5.00", 12},
                    Refused{"TooManyHeaderLines", "sHL", "1\t2\t3\t4\t5\t6\t7", 12},
                    Refused{"HeaderLineTooLong", "sHL",
                            "0123456789012345678901234567890123456"
                            "7890123456789012345678901234567890X",
                            2},
                    Refused{"EmptyDkp", "sU", "", 2},
                    Refused{"DkpTooLong", "sU", "012345678901234567890123456789", 2},
                    Refused{"DkpWithControlByte", "sU",
                            "12\x01"
                            "3",
                            2},
                    Refused{"FiscalizeWithoutDkp", "sFM", "", 3},
                    Refused{"FiscalizeWithArgument", "sFM", "1", 2}),
    [](const auto& refused) { return std::string(refused.param.name); });

// Inside a non-fiscal document every setter, sFM included, is refused with 3.
TEST_F(SimConfig, SettersNeedTheBasicStateAndNoOpenDay) {
    answer("bNF");
    const std::pair<const char*, const char*> setters[] = {
        {"sU", "123"}, {"sSFI", "SK1"},      {"sHL", "A"},
        {"sTL", "A"},  {"sVT", "1;1;21.00"}, {"sFM", ""},
    };
    for (const auto& [command, arguments] : setters)
        EXPECT_EQ(run(command, arguments).code, 3) << command;
    answer("eNF");

    // With the day open, the VAT, header and trailer setters and fiscalization are refused with 6,
    // while sU and sSFI are still accepted. After the pZR closing, the VAT and header setters work
    // again.
    openDay();
    EXPECT_EQ(run("sVT", "1;1;21.00").code, 6);
    EXPECT_EQ(run("sHL", "A").code, 6);
    EXPECT_EQ(run("sTL", "A").code, 6);
    answer("sU", "123");
    EXPECT_EQ(run("sFM").code, 6);
    answer("sSFI", "SK1");
    answer("pZR");
    answer("sVT", "1;1;21.00");
    answer("sHL", "A");
}

TEST_F(SimConfig, FiscalizationRecordsTheDkpAndTheHeaderOnce) {
    answer("sU", "88812345678901234");
    answer("sSFI", "SK2020123456");
    answer("sHL", utf8ToCp1250("Potraviny Tatra\t\tŽilina"));
    // Counts the paper lines before fiscalizing, so paperLines(before) below holds only the
    // fiscalization printout.
    const std::size_t before = paperLines().size();
    answer("sFM");
    // Parameter 2 goes from 1 to 2 on fiscalization.
    EXPECT_EQ(param(2), "2");

    const auto printerId = fmRecords(1);
    ASSERT_EQ(printerId.size(), 1u);
    EXPECT_NE(printerId[0].find(";88812345678901234"), std::string::npos) << printerId[0];
    const auto header = fmRecords(2);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_NE(header[0].find(
                  utf8ToCp1250(";EUR;;1.00;TV2000147;Potraviny Tatra;;Žilina;;;;;;;SK2020123456")),
              std::string::npos)
        << header[0];
    // at() throws if the printout has fewer than three lines, which fails the test instead of
    // reading out of range.
    EXPECT_EQ(paperLines(before).at(2), utf8ToCp1250("FISKALIZÁCIA"));

    // Once fiscalized, a second sFM, a new sU and SETSERIALNUM are refused with 7. sSFI is still
    // allowed and adds no record to table 1.
    EXPECT_EQ(run("sFM").code, 7);
    EXPECT_EQ(run("sU", "1").code, 7);
    EXPECT_EQ(run("SETSERIALNUM", "X1").code, 7);
    answer("sSFI", "SK1");
    EXPECT_EQ(fmRecords(1).size(), 1u);
}

TEST_F(SimConfig, AVatChangeIsRecordedWithTheNextClosingNumber) {
    answer("sVT", "1;1;20.00"); // no change, no record
    EXPECT_TRUE(fmRecords(4).empty());
    openDay();
    answer("pZR");
    // After one closing, this change is recorded with closing number 2.
    answer("sVT", "1;1;23.00\t4;1;5.00");
    const auto records = fmRecords(4);
    ASSERT_EQ(records.size(), 1u);
    // Date;time;next closing;rates 1..7;flags 1..7 (groups beyond the printer's empty).
    const std::string& r = records[0];
    // The rates run 23, 10, 0, 5 and 0, the two empty fields stand for groups 6 and 7, and the
    // flags follow as 1;1;2;1;4 with two empty groups.
    EXPECT_NE(r.find(";2;23.00;10.00;0.00;5.00;0.00;;;1;1;2;1;4;;"), std::string::npos) << r;
    // The distance of 4 from the last ";4;;" to the end proves that these empty flag fields end
    // the record.
    EXPECT_EQ(r.size() - r.rfind(";4;;"), 4u) << r;
}

TEST_F(SimConfig, EveryDocumentCarriesTheHeaderAndTrailerLines) {
    // The header's second line is empty and its third is a single space. The expected printout
    // below keeps the space line but drops the empty one.
    answer("sHL", utf8ToCp1250("Potraviny Tatra\t\t \tŽilina"));
    answer("sTL", utf8ToCp1250("Ďakujeme"));
    std::size_t from = paperLines().size();
    answer("bNF");
    answer("pN", "text");
    answer("eNF", "1");
    const std::vector<std::string> nonFiscal = {"Potraviny Tatra",
                                                " ",
                                                utf8ToCp1250("Žilina"),
                                                utf8ToCp1250("NEFISKÁLNY DOKLAD"),
                                                "text",
                                                utf8ToCp1250("Ďakujeme"),
                                                "-------- cut --------"};
    EXPECT_EQ(paperLines(from), nonFiscal);

    from = paperLines().size();
    sellOne("2.50");
    auto receipt = paperLines(from);
    ASSERT_GE(receipt.size(), 5u);
    EXPECT_EQ(receipt[0], "Potraviny Tatra");
    // Here, and for the X report, the trailer is the line before the last one.
    EXPECT_EQ(receipt[receipt.size() - 2], utf8ToCp1250("Ďakujeme"));

    from = paperLines().size();
    answer("pXR");
    auto report = paperLines(from);
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[0], "Potraviny Tatra");
    EXPECT_EQ(report[report.size() - 2], utf8ToCp1250("Ďakujeme"));
}

TEST_F(SimConfig, ReceiptsBookIntoTheRatesAndTheyLastARestart) {
    // Puts VAT item 2 at 5.00 before the sales, so only the 2.10 item booked with group 2 falls
    // into it.
    answer("sVT", "2;1;5.00");
    sellOne("1.05");
    answer("bFR");
    EXPECT_EQ(answer("pRI", "Kniha\t2.10\t1\t2\t\t\t\t"), "2.10");
    answer("pRT");
    answer("eFR");
    restartPrinter();
    // The rate change survives restartPrinter, and the closing taken after the restart still shows
    // group B's turnover of 2.10.
    EXPECT_EQ(answer("gVE", "2"), "2\t1\t5.00");
    answer("pZR");
    EXPECT_TRUE(paperHasSpread("Obrat DPH B", "2.10"));
}

} // namespace
} // namespace parvel::test
