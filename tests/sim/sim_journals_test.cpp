// The electronic journals of the virtual printer: what they hold (every
// printed line; a record per fiscal document), their blocks per business day,
// the running digest, the card, and the erase that waits until the journal
// was saved.

#include "command_fixture.h"

#include "jobs/sha1.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace parvel::test {
namespace {

namespace fs = std::filesystem;

// Journal size in bytes that param 49 is expected to report. Free space in params 48 and 46 is
// checked as this minus the bytes written.
constexpr long long kCapacity = 67108864;

// Turns each digest byte into two uppercase hex digits, high nibble first, so a byte 0x3A gives
// "3A". Digests are compared with the printer's in this form.
std::string hexOf(const Sha1Digest& digest) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// Splits at every tab and keeps empty fields, so "a\t\tb" gives {"a","","b"}. A text with no tab,
// even an empty one, gives one field. On the last field tab is npos, and substr then takes the
// rest of the text.
std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        out.push_back(text.substr(start, tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

// Binary mode keeps the bytes as they are, so the card file can be compared byte for byte with the
// journal text.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts with a freshly started printer.
class SimJournals : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }

    // {blocks, lines} of "gJSI".
    std::pair<long long, long long> summary(int journal) {
        // A reply with fewer than two fields throws from at() instead of being read past its end.
        const auto f = fields(answer("gJSI", std::to_string(journal)));
        EXPECT_EQ(f.size(), 2u);
        return {std::stoll(f.at(0)), std::stoll(f.at(1))};
    }

    // Lines first..last, each with its line feed.
    std::string lines(int journal, long long first, long long last) {
        // The line feed after each line gives the text the shape of the paper and of what the
        // digest covers. When first > last the result is empty.
        std::string text;
        for (long long n = first; n <= last; ++n)
            text += answer("gJL", std::to_string(journal) + "\t" + std::to_string(n)) + "\n";
        return text;
    }
    // The second field of gJSI is the line count, so an empty journal reads as "".
    std::string wholeJournal(int journal) { return lines(journal, 1, summary(journal).second); }

    // SHA-1 of the journal rebuilt line by line, in the uppercase hex that cJSC is given.
    std::string digestOf(int journal) { return hexOf(sha1(wholeJournal(journal))); }

    // "DOCUMENTS FIRST LAST DATE SEQUENCE" of a block.
    std::vector<std::string> block(int journal, int number) {
        return fields(
            answer("gBDJI", std::to_string(journal) + "\t" + std::to_string(number)));
    }

    // Cut markers appear on the paper but not in the journal. The search restarts from the
    // beginning after each erase, so every marker is removed.
    std::string paperWithoutCuts() {
        std::string paper = sim.paperText();
        const std::string cut = "-------- cut --------\n";
        for (std::size_t at; (at = paper.find(cut)) != std::string::npos;)
            paper.erase(at, cut.size());
        return paper;
    }

    // Three commands: begin, one line, end. The printer adds its own heading before the line.
    void printNonFiscal(const std::string& line) {
        answer("bNF");
        answer("pN", line);
        answer("eNF");
    }
};

TEST_F(SimJournals, TextJournalIsThePaperAndADailyClosingEndsItsBlock) {
    answer("sHL", utf8ToCp1250("Potraviny Tatra\t\tHlavná 12"));
    answer("sTL", utf8ToCp1250("Ďakujeme"));
    printNonFiscal("Skuska");
    sellOne("1.20");
    // The receipt begun with argument 2 is the third document; its kind and subtype are checked
    // below.
    answer("bFR", "2");
    answer("pRI", "Vratka\t0.50\t1\t1\t\t\t\t");
    answer("pRT", "-0.50\t0");
    answer("eFR");
    answer("pXR");
    // The business day is read before the closing, because the block must carry the day that was
    // open while it was filled.
    const std::string before = answer("gDT", "6");
    // The first daily closing answers "1", and that is the sequence number expected in the block.
    EXPECT_EQ(answer("pZR"), "1");

    // Every printed line, in order, header and trailer lines included.
    const auto [blocks, count] = summary(1);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(wholeJournal(1), paperWithoutCuts());
    // The text journal's free space equals capacity minus the paper's length without cuts, since
    // journal and paper hold the same bytes.
    EXPECT_EQ(std::stoll(param(48)), kCapacity - static_cast<long long>(paperWithoutCuts().size()));
    EXPECT_EQ(param(49), std::to_string(kCapacity));
    // This stays 0 until a matching cJSC or an eJ, which set it to 1 in the tests below.
    EXPECT_EQ(param(44), "0");

    // The block: five documents, lines 1..count, the business day, closing 1.
    const auto closed = block(1, 1);
    const std::string day = fields(before).at(1);
    // The fields are documents, first line, last line, day and closing sequence. The last line
    // equals the journal's line count because this is the only block.
    EXPECT_EQ(closed, (std::vector<std::string>{"5", "1", std::to_string(count), day, "1"}));
    // {kind, subtype} in print order: non-fiscal, sale, the receipt begun with 2, X report, Z
    // report.
    const std::pair<int, const char*> kinds[] = {{4, "0"}, {1, "1"}, {1, "2"}, {2, "0"}, {2, "1"}};
    long long expectedFirst = 1;
    for (int d = 1; d <= 5; ++d) {
        const auto document = fields(answer("gDJI", "1\t1\t" + std::to_string(d)));
        ASSERT_EQ(document.size(), 6u);
        EXPECT_EQ(document[0], std::to_string(kinds[d - 1].first)) << d;
        EXPECT_EQ(document[1], kinds[d - 1].second) << d;
        EXPECT_EQ(std::stoll(document[2]), expectedFirst) << d;
        EXPECT_EQ(document[4], day);
        EXPECT_EQ(document[5].size(), 4u);
        // After the loop this is count + 1 only if the five documents cover the block with no gap
        // and nothing after them.
        expectedFirst = std::stoll(document[3]) + 1;
    }
    EXPECT_EQ(expectedFirst, count + 1);
    // Document numbers past the block's documents get code 12, not the malformed-argument code 2.
    EXPECT_EQ(run("gDJI", "1\t1\t6").code, 12);

    // The closing's digest of the block is in the fiscal memory.
    EXPECT_EQ(answer("gD", "76\t"), "1");
    const std::string digest = answer("gFTR", "6\t1");
    const std::string textCode = hexOf(sha1(wholeJournal(1)));
    // The record is separated by semicolons. The closing number 1 comes directly before the SHA-1
    // of the block's text.
    EXPECT_NE(digest.find(";1;" + textCode + ";"), std::string::npos) << digest;

    // The next line opens block 2, of the next closing.
    printNonFiscal("Dalsi");
    EXPECT_EQ(summary(1).first, 2);
    const auto open = block(1, 2);
    EXPECT_EQ(open.at(1), std::to_string(count + 1));
    EXPECT_EQ(open.at(4), "2");
}

TEST_F(SimJournals, BinaryJournalHasARecordPerFiscalDocument) {
    printNonFiscal("Nefiskalny");
    sellOne("2.50");
    answer("bFR");
    answer("pRI", "Tovar\t1.00\t1\t1\t\t\t\t");
    answer("pRV");
    answer("eFR");
    answer("pZR");

    // One block with three records, one each for the sale, the voided receipt and the closing. The
    // non-fiscal document adds none.
    EXPECT_EQ(summary(2), std::make_pair(1LL, 3LL));
    const std::string records = wholeJournal(2);
    // 64 bytes as 128 hexadecimal digits: format 1, kind, voided, receipt type,
    // number, time, total and the VAT groups (little-endian).
    const auto record = [&records](int n) { return records.substr(129 * (n - 1), 128); };
    EXPECT_EQ(records.size(), 3u * 129);
    EXPECT_EQ(record(1).substr(0, 16), "0101000101000000");
    EXPECT_EQ(record(1).substr(32, 16), "FA00000000000000"); // 2.50
    EXPECT_EQ(record(2).substr(0, 16), "0101010102000000");  // voided, nothing booked
    EXPECT_EQ(record(2).substr(32, 16), "0000000000000000");
    EXPECT_EQ(record(3).substr(0, 16), "0102000001000000"); // closing 1
    EXPECT_EQ(record(3).substr(32, 16), "FA00000000000000");
    // The binary journal's free space counts each record's line feed too: three records take 387
    // bytes.
    EXPECT_EQ(std::stoll(param(46)), kCapacity - 3 * 129);
}

TEST_F(SimJournals, DigestIsCheckedAndTheJournalErasedOnlyWhenSaved) {
    sellOne("1.00");
    printNonFiscal("Po nakupe");
    // Erasing a journal that was never checked or exported is refused with code 3 and error report
    // 0x00000D01.
    const Reply refused = run("cJ", "1");
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(param(27), "0x00000D01");

    // A wrong digest saves nothing; the right one, in either case, does.
    std::string digest = digestOf(1);
    // Forty zeros have the length of a digest but do not match, so the journal still cannot be
    // erased.
    EXPECT_EQ(answer("cJSC", "1\t" + std::string(40, '0')), "0");
    EXPECT_EQ(run("cJ", "1").code, 3);
    // The matching digest is sent in lowercase to show that cJSC accepts either case.
    for (char& c : digest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(answer("cJSC", "1\t" + digest), "1");
    EXPECT_EQ(param(44), "1");

    // A line printed after the check is not saved.
    printNonFiscal("Neskoro");
    EXPECT_EQ(run("cJ", "1").code, 3);
    EXPECT_EQ(answer("cJSC", "1\t" + digestOf(1)), "1");
    EXPECT_EQ(run("cJ", "1").code, 0);
    // After the erase there are no blocks and no lines, param 43 reads 1 and free space is back to
    // full capacity.
    EXPECT_EQ(summary(1), std::make_pair(0LL, 0LL));
    EXPECT_EQ(param(43), "1");
    EXPECT_EQ(param(48), std::to_string(kCapacity));
    // The binary journal was neither checked nor exported.
    EXPECT_EQ(run("cJ", "2").code, 3);

    // An erased journal starts again at line 1, its digest from nothing.
    printNonFiscal("Znova");
    // Line numbering starts again at 1, with the printer's heading for a non-fiscal document.
    EXPECT_EQ(answer("gJL", "1\t1"), utf8ToCp1250("NEFISKÁLNY DOKLAD"));
    // The new digest covers only the two new lines, each with its line feed.
    EXPECT_EQ(answer("cJSC", "1\t" + hexOf(sha1(utf8ToCp1250("NEFISKÁLNY DOKLAD\nZnova\n")))), "1");
}

TEST_F(SimJournals, DigestAndBlocksGoOnAfterARestart) {
    sellOne("3.00");
    restartPrinter();
    sellOne("4.00");
    EXPECT_EQ(answer("cJSC", "1\t" + digestOf(1)), "1");
    EXPECT_EQ(answer("cJSC", "2\t" + digestOf(2)), "1");
    // A restart does not close the block; only a closing does.
    EXPECT_EQ(summary(1).first, 1);
}

TEST_F(SimJournals, AlteredLineChangesTheDigestAndNeedsSavingAgain) {
    sellOne("1.00");
    sellOne("2.00");
    EXPECT_EQ(answer("cJSC", "1\t" + digestOf(1)), "1");
    const std::string before = digestOf(1);

    EXPECT_EQ(answer("SIMJLINE", "1\t3\tPozmenene\tnie je TAB"), "");
    EXPECT_EQ(answer("gJL", "1\t3"), "Pozmenene\tnie je TAB");
    // The digest taken before the change no longer matches, and the earlier save no longer lets cJ
    // erase.
    EXPECT_EQ(answer("cJSC", "1\t" + before), "0");
    EXPECT_EQ(run("cJ", "1").code, 3);
    EXPECT_EQ(answer("cJSC", "1\t" + digestOf(1)), "1");
    // The block's running digest follows too: the closing records the altered block.
    answer("pZR");
    const std::string record = answer("gFTR", "6\t1");
    EXPECT_NE(record.find(";" + hexOf(sha1(wholeJournal(1))) + ";"), std::string::npos);
    // A line number past the journal's end gets code 12.
    EXPECT_EQ(run("SIMJLINE", "1\t100000\tx").code, 12);
}

TEST_F(SimJournals, CardTakesTheJournalUnlessMissingShutOffOrFull) {
    sellOne("1.00");
    // Exporting journal 1 writes TJ_0001.txt under the state directory's card folder, with exactly
    // the bytes of the journal's text.
    EXPECT_EQ(run("eJ", "1").code, 0);
    const fs::path card = fs::path(sim.stateDir()) / "card";
    EXPECT_EQ(readWhole(card / "TJ_0001.txt"), wholeJournal(1));
    EXPECT_EQ(param(44), "1");
    // No cJSC is made here; the export alone lets cJ erase.
    EXPECT_EQ(run("cJ", "1").code, 0); // exported counts as saved
    EXPECT_EQ(run("eJ", "2").code, 0);
    // The single sale gives one binary record: 128 digits and a line feed.
    EXPECT_EQ(readWhole(card / "BJ_0001.txt").size(), 129u);

    // With SIMCOVER set to 1, eJ fails with code 3 and error report 0x00000D03. Setting it back to
    // 0 lets the next cases test only the card.
    answer("SIMCOVER", "1");
    EXPECT_EQ(run("eJ", "2").code, 3);
    EXPECT_EQ(param(27), "0x00000D03");
    answer("SIMCOVER", "0");

    // With SIMCARD set to 200, the export gets code 9 and error report 0x00000D04.
    answer("SIMCARD", "200");
    EXPECT_EQ(run("eJ", "2").code, 9);
    EXPECT_EQ(param(27), "0x00000D04");

    // The card folder is renamed away, so eJ finds no card and fails with code 3 and 0x00000D02.
    fs::rename(card, fs::path(sim.stateDir()) / "card-away");
    EXPECT_EQ(run("eJ", "2").code, 3);
    EXPECT_EQ(param(27), "0x00000D02");
    // After SIMCARD 1000000 the export succeeds, and the file is read again from "card".
    answer("SIMCARD", "1000000");
    EXPECT_EQ(run("eJ", "2").code, 0);
    EXPECT_EQ(readWhole(card / "BJ_0001.txt").size(), 129u);
}

TEST_F(SimJournals, CopyOfADocumentIsPrintedAndJournaled) {
    sellOne("1.00");
    const auto [blocks, count] = summary(1);
    ASSERT_EQ(blocks, 1);
    // These lines are kept to check that the copy prints them unchanged after its heading.
    const std::string original = lines(1, 1, count);
    EXPECT_EQ(run("pJC", "1\t1\t" + std::to_string(count)).code, 0);
    EXPECT_NE(sim.paperText().find(utf8ToCp1250("KÓPIA DOKLADU Z ŽURNÁLU\n") + original),
              std::string::npos);
    // The copy is journaled too, so the journal still equals the paper.
    EXPECT_EQ(wholeJournal(1), paperWithoutCuts());
    // Refused with code 2: a range with first > last, and the binary journal.
    EXPECT_EQ(run("pJC", "1\t5\t4").code, 2);
    EXPECT_EQ(run("pJC", "2\t1\t1").code, 2);
    // A 1000-line range that runs past the journal gets code 12. A 1001-line range is refused with
    // code 2 before the lines are looked at.
    EXPECT_EQ(run("pJC", "1\t1\t1000").code, 12);
    EXPECT_EQ(run("pJC", "1\t1\t1001").code, 2);
}

// One refused call: the command, its tab-separated arguments and the code it must get.
struct Malformed {
    const char* command;
    const char* arguments;
    int code;
};

// There is no SetUp here, so each case starts the printer itself.
class SimJournalArguments : public SimCommandFixture,
                            public testing::WithParamInterface<Malformed> {};

TEST_P(SimJournalArguments, AreRefused) {
    startPrinter();
    sellOne("1.00");
    EXPECT_EQ(run(GetParam().command, GetParam().arguments).code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Sim, SimJournalArguments,
    testing::Values(Malformed{"gJSI", "3", 2}, Malformed{"gJSI", "1\t", 2},
                    Malformed{"gJL", "1\t0", 2}, Malformed{"gJL", "1\t-1", 2},
                    Malformed{"gJL", "1\t999", 12}, Malformed{"gBDJI", "1\t2", 12},
                    Malformed{"gBDJI", "2", 2}, Malformed{"gDJI", "1\t1\t99", 12},
                    Malformed{"cJSC", "1\tABC", 2}, Malformed{"cJSC", "1", 2},
                    Malformed{"eJ", "0", 2}, Malformed{"cJ", "1\t1", 2},
                    Malformed{"SIMCARD", "-5", 2}, Malformed{"SIMCOVER", "2", 2}));

// A printer with history: journals that match its closings.
TEST_F(SimCommandFixture, SeededDaysFillTheJournalsBlockByBlock) {
    // Four seeded days give four closed blocks in each journal.
    startPrinter({"--seed-days", "4"});
    for (int journal : {1, 2}) {
        const auto s = fields(answer("gJSI", std::to_string(journal)));
        EXPECT_EQ(s.at(0), "4");
    }
    EXPECT_EQ(answer("gD", "76\t"), "4");
    long long expectedFirst = 1;
    // Each seeded block is checked against its closing: its day, its digest, its contents and
    // continuous line numbering.
    for (int b = 1; b <= 4; ++b) {
        const auto text = fields(answer("gBDJI", "1\t" + std::to_string(b)));
        const auto closing = answer("gFTR", "5\t" + std::to_string(b));
        const auto digest = answer("gFTR", "6\t" + std::to_string(b));
        EXPECT_EQ(std::stoll(text.at(1)), expectedFirst);
        EXPECT_EQ(text.at(4), std::to_string(b));
        // The block's day is the closing's business day (DD.MM.YYYY there).
        const std::string day = text.at(3);
        // The block's day is read as digits 0-1, 2-3 and the rest, then joined with dots to match
        // the closing record.
        const std::string dotted = day.substr(0, 2) + "." + day.substr(2, 2) + "." + day.substr(4);
        EXPECT_NE(closing.find(";" + std::to_string(b) + ";" + dotted + ";"), std::string::npos)
            << closing;
        std::string blockLines;
        // The block's text is rebuilt from its own first to last line, as the closing's digest was
        // taken over it.
        for (long long n = std::stoll(text.at(1)); n <= std::stoll(text.at(2)); ++n)
            blockLines += answer("gJL", "1\t" + std::to_string(n)) + "\n";
        EXPECT_NE(digest.find(";" + hexOf(sha1(blockLines)) + ";"), std::string::npos);
        // A seeded day reads as printed: receipts, then its closing at the end.
        EXPECT_NE(blockLines.find(utf8ToCp1250("DENNÁ UZÁVIERKA (Z)")), std::string::npos);
        EXPECT_NE(blockLines.find("PREDAJ"), std::string::npos);
        expectedFirst = std::stoll(text.at(2)) + 1;
        // One binary record per receipt and one for the closing.
        const auto binary = fields(answer("gBDJI", "2\t" + std::to_string(b)));
        // In the binary journal, a block's record count equals its documents field.
        EXPECT_EQ(std::stoll(binary.at(2)) - std::stoll(binary.at(1)) + 1,
                  std::stoll(binary.at(0)));
    }
    // Together the blocks cover the whole text journal with no gap.
    EXPECT_EQ(expectedFirst, std::stoll(fields(answer("gJSI", "1")).at(1)) + 1);
    // Seeded history goes into the journals but never onto the paper.
    EXPECT_TRUE(sim.paperText().empty());
}

} // namespace
} // namespace parvel::test
