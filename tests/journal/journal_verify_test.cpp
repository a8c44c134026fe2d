// The archive check on hand-made archives: what it reads from a table file,
// which save folder it takes, which names it takes for blocks and versions,
// and the verdict of every kind of archive, table and printer state.

#include "journal/journal_verify.h"

#include "journal_test_support.h"
#include "ordinary_user.h"

#include "cp1250.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_save_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace parvel::journal;

using parvel::test::digestHex;

// Header line of table 6 as a save writes it: NUM, then the six FM_DGST columns, ended by CR LF.
const std::string kHeader =
    "NUM;FM_DGST_DATE;FM_DGST_TIME;FM_DGST_SALEDATE;FM_DGST_ZRPT;FM_DGST_TECODE;FM_DGST_BECODE\r\n";

// One table-file input and what the parser must report: the kind of error, the 1-based line it
// blames (0 when nothing is wrong) and how many records it keeps. The CutAfterAColumn case shows
// that records may be kept even when there is an error.
struct TableCase {
    const char* name;
    std::string bytes;
    DigestSourceError error;
    std::int64_t badLine;
    std::size_t records;
};

class DigestTableFile : public testing::TestWithParam<TableCase> {};

// All three outputs are compared, so a case with the right error but the wrong line or record
// count still fails.
TEST_P(DigestTableFile, ReadsWholeRecordsOrSaysWhichLineIsNot) {
    const DigestParse parse = parseDigestTableFile(GetParam().bytes);
    EXPECT_EQ(parse.error, GetParam().error);
    EXPECT_EQ(parse.badLine, GetParam().badLine);
    EXPECT_EQ(parse.table.size(), GetParam().records);
}

// Forty hex digits, the length digestHex gives for a SHA-1 (20 bytes, two digits each). The record
// line that follows is closing 1 of 01.02.2024, with the same value in the text and binary digest
// columns.
const std::string kDigest = std::string(40, 'A');
const std::string kRecordLine = "1;01.02.2024;20:00;01.02.2024;1;" + kDigest + ";" + kDigest;

INSTANTIATE_TEST_SUITE_P(
    Cases, DigestTableFile,
    testing::Values(
        TableCase{"AsSaved", kHeader + kRecordLine + "\r\n", DigestSourceError::None, 0, 1},
        TableCase{"LowerCaseAndNoBinaryBlock",
                  kHeader + "1;01.02.2024;20:00;01.02.2024;1;" + std::string(40, 'a') + ";\n",
                  DigestSourceError::None, 0, 1},
        TableCase{"OtherColumnOrder",
                  "NUM;FM_DGST_BECODE;FM_DGST_TECODE;FM_DGST_ZRPT;FM_DGST_SALEDATE\r\n1;;" +
                      kDigest + ";4;01.02.2024\r\n",
                  DigestSourceError::None, 0, 1},
        TableCase{"HeaderOnly", kHeader, DigestSourceError::None, 0, 0},
        TableCase{"Empty", "", DigestSourceError::BadHeader, 1, 0},
        TableCase{"OtherTable", "NUM;FM_ZRPT_DATE\r\n1;01.02.2024\r\n",
                  DigestSourceError::BadHeader, 1, 0},
        TableCase{"ShortDigest", kHeader + "1;01.02.2024;20:00;01.02.2024;1;ABC;\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        TableCase{"ColumnMissing", kHeader + "1;01.02.2024;20:00;01.02.2024;1\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        TableCase{"ClosingNotANumber", kHeader + "1;01.02.2024;20:00;01.02.2024;-1;;\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        TableCase{"DayNotADay", kHeader + "1;01.02.2024;20:00;1.2.2024;1;;\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        // Cut off after the text digest's column: the binary digest would read as "none".
        TableCase{"CutAfterAColumn", kHeader + "1;01.02.2024;20:00;01.02.2024;1;" + kDigest + ";",
                  DigestSourceError::CutShort, 2, 1},
        TableCase{"HeaderCutOff", kHeader.substr(0, kHeader.size() - 2),
                  DigestSourceError::CutShort, 1, 0}),
    [](const testing::TestParamInfo<TableCase>& row) { return std::string(row.param.name); });

// The last four digits before the dot are year and month, the two after it the day, and every
// digit before them is the closing: "00122403.15" gives closing 12 and "123452403.15" gives 12345.
// Each name in the bad list has a wrong separator, a letter, too few digits or is empty, and must
// give nothing.
TEST(ArchiveNames, BlockNamesReadBackOnlyInTheirOwnForm) {
    const auto block = parseBlockFolderName("00122403.15");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->closing, 12);
    EXPECT_EQ(block->year2, "24");
    EXPECT_EQ(block->month, "03");
    EXPECT_EQ(block->day, "15");
    EXPECT_EQ(parseBlockFolderName("123452403.15")->closing, 12345);
    for (const char* bad : {"0012240.15", "00122403_15", "0012x403.15", "..", "00122403.1", ""})
        EXPECT_FALSE(parseBlockFolderName(bad)) << bad;
}

// The block of closing n, on n February 2024: its folder, its text and
// binary journal, and the fiscal memory's record of it.
std::string blockOf(int n) {
    // For n = 3 this gives "00032402.03": closing 3, year 24, month 02, day 03. The 16-byte buffer
    // holds the 11 characters and the NUL.
    char name[16];
    std::snprintf(name, sizeof name, "%04d2402.%02d", n, n);
    return name;
}
// Every line ends in LF, so the digest of the file that blocks() writes equals
// digestHex(textOf(n)).
std::string textOf(int n) {
    return "BLOK " + std::to_string(n) + "\nPRVY RIADOK\nDRUHY RIADOK\n";
}
std::string binaryOf(int n) {
    return "0" + std::to_string(n) + "AB0101\n";
}
// The business day is DDMMYYYY: n = 3 gives "03022024". Both digests are taken from the same bytes
// that blocks() writes, so an untouched block agrees with its record.
DigestRecord recordOf(int n) {
    char day[16];
    std::snprintf(day, sizeof day, "%02d022024", n);
    return {n, day, digestHex(textOf(n)), digestHex(binaryOf(n))};
}

// A hand-made archive in a folder of its own, open to other users.
class Archive {
public:
    // mkdtemp fills in the XXXXXX of `pattern` in place and creates the folder with mode 0700.
    // Widening it to 0755 lets the ordinary user of the locked cases reach the files inside.
    Archive() {
        char pattern[] = "/tmp/journal-verify-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::permissions(root_, fs::perms(0755));
    }
    // Locked cases leave entries at mode 000, which remove_all could not list or delete. Every
    // entry that is not a link is opened back up to 0755 first, and errors are ignored. Links are
    // skipped because fs::permissions follows them by default.
    ~Archive() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms(0755), ignored);
        fs::remove_all(root_, ignored);
    }
    // Not copyable, so only one destructor removes the folder.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const fs::path& root() const { return root_; }
    // Creates the block folder on first use. Binary mode writes `bytes` exactly as given, which
    // the digests depend on.
    void put(const std::string& block, const std::string& file, const std::string& bytes) {
        fs::create_directories(root_ / block);
        std::ofstream(root_ / block / file, std::ios::binary) << bytes;
    }
    // Blocks `first` to `last`, both journals, as a download writes them.
    void blocks(int first, int last) {
        // Each block gets version 1 of both journals, and both agree with recordOf(n).
        for (int n = first; n <= last; ++n) {
            put(blockOf(n), "T_0001.txt", textOf(n));
            put(blockOf(n), "B_0001.txt", binaryOf(n));
        }
    }

private:
    // The folder made by mkdtemp, owned by this object and removed with it.
    fs::path root_;
};

// The fiscal memory: records of closings 1 to n, from the printer with or
// without an open day, or from a saved copy.
DigestSource printer(int closings, bool dayOpen) {
    // Holds the records of closings 1 to `closings` in order; 0 gives a table with no records,
    // like a file with only its header. With dayOpen, one block past the last closing may pass as
    // the open day.
    DigestSource source;
    for (int n = 1; n <= closings; ++n)
        source.table.add(recordOf(n));
    source.dayOpen = dayOpen;
    return source;
}
// Never has a day open. From the cases: a single block past the copy's last closing still passes
// as the open day, while two or more are all NotInCopy rather than NoRecord.
DigestSource savedCopy(int closings) {
    DigestSource source = printer(closings, false);
    source.savedCopy = true;
    return source;
}

// `build` fills a fresh archive, `source` is called once per run, `agrees` is the expected
// allAgree(), and `tampering` is the exact size of report.tampering.
struct ArchiveCase {
    const char* name;
    std::function<void(Archive&)> build;
    std::function<DigestSource()> source;
    bool agrees;
    // "block/file" (or "block" for the folder itself) and the verdict found for it.
    std::vector<std::pair<std::string, Verdict>> expected;
    std::size_t tampering = 0;
    // Files made unreadable (mode 000) after the archive is built; the check
    // then runs as a user without special rights.
    std::vector<std::string> locked = {};
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ArchiveCase& c, std::ostream* os) {
    *os << c.name;
}

// What differs from the case's expectations; empty when nothing does.
std::string mismatch(const ArchiveCase& c, const VerifyReport& report) {
    // The report's lines are gathered first but appended only when something differs, so a failure
    // shows the whole report and a pass gives "".
    std::string found;
    for (const std::string& line : reportLines(report))
        found += "\n  " + line;
    std::string wrong;
    if (report.allAgree() != c.agrees)
        wrong += std::string("agrees: ") + (report.allAgree() ? "yes" : "no");
    // Only the findings a case names are checked; any other finding in the report is ignored,
    // except through allAgree() and the tampering count.
    for (const auto& [where, verdict] : c.expected) {
        // The first finding whose "block/file" key matches is taken; a finding with no file is
        // keyed by its block folder alone.
        const auto it = std::find_if(
            report.findings.begin(), report.findings.end(), [&](const VersionFinding& f) {
                return (f.file.empty() ? f.block : f.block + "/" + f.file) == where;
            });
        if (it == report.findings.end())
            wrong += "; no finding for " + where;
        else if (it->verdict != verdict)
            wrong +=
                "; " + where + " is " + verdictKey(it->verdict) + ", not " + verdictKey(verdict);
    }
    // tampering defaults to 0, so a case that names no count expects none.
    if (report.tampering.size() != c.tampering)
        wrong += "; tampering: " + std::to_string(report.tampering.size());
    return wrong.empty() ? std::string() : wrong + found;
}

class VerifyArchive : public testing::TestWithParam<ArchiveCase> {};

// The same check serves both branches; locked cases differ only in who runs it.
TEST_P(VerifyArchive, FailsUnlessEveryClosedBlockWasComparedAndAgrees) {
    const ArchiveCase& c = GetParam();
    Archive archive;
    c.build(archive);
    const DigestSource source = c.source();
    // Scanning happens inside the lambda, so in the locked branch the archive is read by the
    // ordinary user, after the chmod.
    auto check = [&] { return mismatch(c, verifyArchive(scanArchive(archive.root()), source)); };
    if (c.locked.empty()) {
        EXPECT_EQ(check(), "");
        return;
    }
    for (const std::string& path : c.locked) {
        const fs::path locked = archive.root() / path;
        // Mode 000 stops the read only for a user without special rights; root would still read
        // the file, hence the separate run.
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        struct stat info {};
        // Where the file system keeps no mode bits the lock has no effect, and the case is skipped
        // rather than passed.
        if (::stat(locked.c_str(), &info) != 0 || (info.st_mode & 0777) != 0)
            GTEST_SKIP() << "the file system has no permission bits: " << locked;
    }
    // The mismatch text cannot come back from the other user's run, only a number. It goes to
    // stderr, and 0 means the case matched.
    const int outcome = parvel::test::runAsOrdinaryUser([&] {
        const std::string wrong = check();
        if (!wrong.empty())
            std::fprintf(stderr, "%s\n", wrong.c_str());
        return wrong.empty() ? 0 : 1;
    });
    // Outcomes 97 to 99 are taken to mean no ordinary user could be used, and the case is skipped.
    if (outcome >= 97 && outcome <= 99)
        GTEST_SKIP() << "no ordinary user to check as";
    EXPECT_EQ(outcome, 0) << "as an ordinary user (what differs is on stderr)";
}

using V = Verdict;
// Folder names of blocks 1 to 4, e.g. b2 is "00022402.02".
const std::string b1 = blockOf(1), b2 = blockOf(2), b3 = blockOf(3), b4 = blockOf(4);

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyArchive,
    testing::Values(
        // A table with its header line only: no block can be compared.
        ArchiveCase{"HeaderOnlyTable",
                    [](Archive& a) { a.blocks(1, 2); },
                    [] { return printer(0, true); },
                    false,
                    {{b1 + "/T_0001.txt", V::NoRecord}, {b2 + "/T_0001.txt", V::NoRecord}}},
        ArchiveCase{"HeaderOnlyTableAndTheOpenDayAlone",
                    [](Archive& a) { a.blocks(1, 1); },
                    [] { return printer(0, true); },
                    false,
                    {{b1 + "/T_0001.txt", V::OpenDay}}},
        // Cut short to two records: the blocks after them are no open day.
        ArchiveCase{"CutTable",
                    [](Archive& a) { a.blocks(1, 4); },
                    [] { return printer(2, true); },
                    false,
                    {{b2 + "/T_0001.txt", V::Agrees},
                     {b3 + "/T_0001.txt", V::NoRecord},
                     {b4 + "/B_0001.txt", V::NoRecord}}},
        // Another printer's table, one closing of another year.
        ArchiveCase{"ForeignTable",
                    [](Archive& a) { a.blocks(2, 3); },
                    [] {
                        // Blocks 2 and 3 are both past this table's only closing, and two blocks
                        // past the table leave neither as the open day, so both are NoRecord even
                        // with a day open.
                        DigestSource source;
                        source.table.add({1, "05012023", digestHex("INY"), digestHex("INY")});
                        source.dayOpen = true;
                        return source;
                    },
                    false,
                    {{b2 + "/T_0001.txt", V::NoRecord}, {b3 + "/T_0001.txt", V::NoRecord}}},
        ArchiveCase{"UnreadableBlockFolder",
                    [](Archive& a) { a.blocks(1, 2); },
                    [] { return printer(2, false); },
                    false,
                    {{b2, V::Unreadable}},
                    0,
                    {b2}},
        ArchiveCase{"UnreadableVersion",
                    [](Archive& a) { a.blocks(1, 2); },
                    [] { return printer(2, false); },
                    false,
                    {{b2 + "/B_0001.txt", V::Unreadable}},
                    0,
                    {b2 + "/B_0001.txt"}},
        ArchiveCase{"FiveDigitVersion",
                    [](Archive& a) {
                        // A five-digit version number is not a version: the file is Foreign and
                        // fails the check even though its bytes agree with record 2.
                        a.blocks(1, 2);
                        a.put(b2, "T_10000.txt", textOf(2));
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b2 + "/T_10000.txt", V::Foreign}}},
        ArchiveCase{"VersionWithAnExtraDigit",
                    [](Archive& a) {
                        // A leading zero does not help: "00003" has five digits too.
                        a.blocks(1, 2);
                        a.put(b2, "T_00003.txt", textOf(2));
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b2 + "/T_00003.txt", V::Foreign}}},
        ArchiveCase{"NotesInABlock",
                    [](Archive& a) {
                        // Any file that is not a version of the block's journals is Foreign and
                        // makes the archive fail.
                        a.blocks(1, 2);
                        a.put(b1, "notes.txt", "poznamky");
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b1 + "/notes.txt", V::Foreign}}},
        // The block of closing 1 under the date of 2 February: the record is of the 1st.
        ArchiveCase{"WrongFolderDate",
                    [](Archive& a) {
                        // The folder claims closing 1 on 2 February, but record 1 is of 01022024.
                        // The table is looked up by closing and day, so this is WrongDate while b2
                        // still agrees.
                        a.blocks(2, 2);
                        a.put("00012402.02", "T_0001.txt", textOf(1));
                    },
                    [] { return printer(2, false); },
                    false,
                    {{"00012402.02/T_0001.txt", V::WrongDate}, {b2 + "/T_0001.txt", V::Agrees}}},
        // The first version was the start of the block only: the journal changed
        // after the first download, though the newest version agrees.
        ArchiveCase{"GrownClosedBlock",
                    [](Archive& a) {
                        // T_0002 is written before T_0001 is cut to its first 7 bytes, "BLOK 1\n".
                        // An older version that differs from the record counts as tampering even
                        // when the newest agrees.
                        a.blocks(1, 2);
                        a.put(b1, "T_0002.txt", textOf(1));
                        a.put(b1, "T_0001.txt", textOf(1).substr(0, 7));
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b1 + "/T_0001.txt", V::Differs}, {b1 + "/T_0002.txt", V::Agrees}},
                    1},
        ArchiveCase{"ClosedBlockChangedAfterItsDigest",
                    [](Archive& a) {
                        // The newer version has a line appended after the closing's digest, so it
                        // is the one that differs; one tampering.
                        a.blocks(1, 2);
                        a.put(b1, "T_0002.txt", textOf(1) + "DOPISANE\n");
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b1 + "/T_0001.txt", V::Agrees}, {b1 + "/T_0002.txt", V::Differs}},
                    1},
        // One past the last closing, but the printer has no day open.
        ArchiveCase{"PrinterHasNoDayOpen",
                    [](Archive& a) { a.blocks(1, 3); },
                    [] { return printer(2, false); },
                    false,
                    {{b3 + "/T_0001.txt", V::NoRecord}}},
        ArchiveCase{"TheOneOpenDay",
                    [](Archive& a) { a.blocks(1, 3); },
                    [] { return printer(2, true); },
                    true,
                    {{b2 + "/T_0001.txt", V::Agrees}, {b3 + "/T_0001.txt", V::OpenDay}}},
        // A test print while no day is open began block 3 of the text journal.
        ArchiveCase{"TheBlockThePrinterReportsOpenWithNoDayOpen",
                    [](Archive& a) {
                        // Block 3 has only its text journal. The printer reports text block 3 of
                        // 03022024 as its last, which matches the folder's day, so it passes as
                        // open although no day is open.
                        a.blocks(1, 2);
                        a.put(b3, "T_0001.txt", textOf(3));
                    },
                    [] {
                        // Each entry is the journal's letter, its last block number and that
                        // block's day in DDMMYYYY.
                        DigestSource source = printer(2, false);
                        source.lastBlocks.push_back({'T', 3, "03022024"});
                        source.lastBlocks.push_back({'B', 2, "02022024"});
                        return source;
                    },
                    true,
                    {{b3 + "/T_0001.txt", V::OpenDay}}},
        ArchiveCase{"ABlockThePrinterDoesNotReportOpen",
                    [](Archive& a) { a.blocks(1, 3); },
                    [] {
                        // The reported day 04022024 does not match the folder's 3 February, so
                        // block 3 is not taken as open and both of its journals have no record.
                        DigestSource source = printer(2, false);
                        source.lastBlocks.push_back({'T', 3, "04022024"}); // another day's
                        return source;
                    },
                    false,
                    {{b3 + "/T_0001.txt", V::NoRecord}, {b3 + "/B_0001.txt", V::NoRecord}}},
        ArchiveCase{"TwoBlocksPastTheTable",
                    [](Archive& a) { a.blocks(1, 4); },
                    [] { return printer(2, true); },
                    false,
                    {{b3 + "/T_0001.txt", V::NoRecord}, {b4 + "/T_0001.txt", V::NoRecord}}},
        ArchiveCase{"TheOneOpenDayOfASavedCopy",
                    [](Archive& a) { a.blocks(1, 3); },
                    [] { return savedCopy(2); },
                    true,
                    {{b3 + "/T_0001.txt", V::OpenDay}}},
        ArchiveCase{"BlocksPastASavedCopy",
                    [](Archive& a) { a.blocks(1, 4); },
                    [] { return savedCopy(2); },
                    false,
                    {{b3 + "/T_0001.txt", V::NotInCopy}, {b4 + "/T_0001.txt", V::NotInCopy}}},
        ArchiveCase{"ABlockNameOnAFile",
                    [](Archive& a) {
                        // A plain file under a block's name is Foreign under the name alone,
                        // although record 3 exists.
                        a.blocks(1, 2);
                        std::ofstream(a.root() / b3) << "x";
                    },
                    [] { return printer(3, false); },
                    false,
                    {{b3, V::Foreign}}},
        ArchiveCase{"ABlockNameOnALink",
                    [](Archive& a) {
                        // A link under a block's name is Foreign and is not followed into b2.
                        a.blocks(1, 2);
                        fs::create_directory_symlink(a.root() / b2, a.root() / "00022402.03");
                    },
                    [] { return printer(2, false); },
                    false,
                    {{"00022402.03", V::Foreign}}},
        ArchiveCase{"AFifoUnderAVersionsName",
                    [](Archive& a) {
                        // A FIFO with no writer would block an ordinary open; the case expects it
                        // to be reported as Unreadable.
                        a.blocks(1, 1);
                        fs::create_directories(a.root() / b2);
                        ::mkfifo((a.root() / b2 / "T_0001.txt").c_str(), 0644);
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b2 + "/T_0001.txt", V::Unreadable}}},
        // How the download's own names are read.
        ArchiveCase{
            "TheOpenDaysFileBesideItsClosedVersion",
            [](Archive& a) {
                // The open-day file holds the first 12 bytes of day 2, a prefix of the closed
                // version beside it. It is Superseded, and the archive still agrees.
                a.blocks(1, 2);
                a.put(b2, "T_0001_otvoreny.txt", textOf(2).substr(0, 12));
            },
            [] { return printer(2, false); },
            true,
            {{b2 + "/T_0001_otvoreny.txt", V::Superseded}, {b2 + "/T_0001.txt", V::Agrees}}},
        ArchiveCase{"TheOpenDaysFileOfADayClosedSince",
                    [](Archive& a) {
                        // With no closed version of block 2 beside it, the open-day file of a day
                        // since closed is Unfinished and fails.
                        a.blocks(1, 1);
                        a.put(b2, "T_0001_otvoreny.txt", textOf(2).substr(0, 12));
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b2 + "/T_0001_otvoreny.txt", V::Unfinished}}},
        ArchiveCase{"TheOpenDaysFileThatWasTheWholeDay",
                    [](Archive& a) {
                        // An open-day file with the whole day's bytes is compared with record 2
                        // directly and agrees.
                        a.blocks(1, 1);
                        a.put(b2, "T_0001_otvoreny.txt", textOf(2));
                    },
                    [] { return printer(2, false); },
                    true,
                    {{b2 + "/T_0001_otvoreny.txt", V::Agrees}}},
        ArchiveCase{"TheOpenDaysFileThatTheClosedDayDoesNotContinue",
                    [](Archive& a) {
                        // An open-day file that is not a prefix of the closed version is Differs
                        // and one tampering.
                        a.blocks(1, 2);
                        a.put(b2, "T_0001_otvoreny.txt", "INY ZACIATOK\n");
                    },
                    [] { return printer(2, false); },
                    false,
                    {{b2 + "/T_0001_otvoreny.txt", V::Differs}},
                    1},
        ArchiveCase{"ALeftoverTemporaryFile",
                    [](Archive& a) {
                        // A leftover temporary file of a download is reported as Leftover and does
                        // not fail the archive.
                        a.blocks(1, 2);
                        a.put(b2, ".parvel-Xy12ab.tmp", "CAST");
                    },
                    [] { return printer(2, false); },
                    true,
                    {{b2 + "/.parvel-Xy12ab.tmp", V::Leftover}}},
        ArchiveCase{"AnEmptyReservationIsNoVersion",
                    [](Archive& a) {
                        // Empty files under version names are not versions, so T_0001 alone stands
                        // for the text journal and the archive agrees.
                        a.blocks(1, 2);
                        a.put(b2, "T_0002.txt", "");
                        a.put(b2, "B_0001_otvoreny.txt", "");
                    },
                    [] { return printer(2, false); },
                    true,
                    {{b2 + "/T_0001.txt", V::Agrees}}},
        ArchiveCase{"ABinaryBlockTheClosingDidNotDigest",
                    [](Archive& a) { a.blocks(1, 2); },
                    [] {
                        // Record 2 has an empty binary digest: the text journal agrees, but the
                        // binary block has no record and fails.
                        DigestSource source = printer(1, false);
                        source.table.add({2, "02022024", digestHex(textOf(2)), ""});
                        return source;
                    },
                    false,
                    {{b2 + "/T_0001.txt", V::Agrees}, {b2 + "/B_0001.txt", V::NoRecord}}}),
    [](const testing::TestParamInfo<ArchiveCase>& row) { return std::string(row.param.name); });

// Three blocks with two journals each give the 6 in the headline. The texts are CP1250 and are
// compared as UTF-8.
TEST(VerifyReportText, SaysHowManyBlocksWereComparedAndPutsWhatFailsFirst) {
    Archive archive;
    archive.blocks(1, 3);
    DigestSource source = printer(3, false);
    VerifyReport report = verifyArchive(scanArchive(archive.root()), source);
    EXPECT_TRUE(report.allAgree());
    EXPECT_EQ(report.compared, 6);
    EXPECT_EQ(parvel::cp1250ToUtf8(headlineText(report)),
              "Archív žurnálov sa zhoduje s fiškálnou pamäťou (porovnané bloky žurnálov: 6).");

    // Changing one file gives one error. Failing rows come first, so rows[0] is it, and the last
    // row passes.
    archive.put(b3, "T_0001.txt", "ZMENENE\n");
    report = verifyArchive(scanArchive(archive.root()), source);
    EXPECT_EQ(parvel::cp1250ToUtf8(headlineText(report)),
              "Archív žurnálov sa nezhoduje s fiškálnou pamäťou (porovnané bloky žurnálov: 6, "
              "chyby: 1).");
    const std::vector<ReportRow> rows = reportRows(report);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0].fails);
    EXPECT_EQ(parvel::cp1250ToUtf8(rows[0].text),
              b3 + "/T_0001.txt: nezhoduje sa s fiškálnou pamäťou");
    EXPECT_FALSE(rows.back().fails);
}

// The file name holds an LF followed by what looks like a passing row; no report line may contain
// an LF.
TEST(VerifyReportText, ANameFromTheDiskCannotForgeALine) {
    Archive archive;
    archive.blocks(1, 1);
    archive.put(b1, "x\n" + b1 + ": zhoduje", "");
    const VerifyReport report = verifyArchive(scanArchive(archive.root()), printer(1, false));
    for (const std::string& line : reportLines(report))
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Scanning alone, without hashing anything: a missing path, a folder with no block folder (even
// one with other folders) and a path that is a file are each refused with their own problem.
TEST(VerifyArchiveScan, AnArchiveThatCannotServeIsRefusedBeforeAnythingIsRead) {
    Archive archive;
    EXPECT_EQ(scanArchive(archive.root() / "nie je").problem, ArchiveProblem::Missing);
    EXPECT_EQ(scanArchive(archive.root()).problem, ArchiveProblem::NoBlock);
    archive.put("poznamky", "a.txt", "x");
    EXPECT_EQ(scanArchive(archive.root()).problem, ArchiveProblem::NoBlock);
    std::ofstream(archive.root() / "subor") << "x";
    EXPECT_EQ(scanArchive(archive.root() / "subor").problem, ArchiveProblem::Unreadable);
    archive.blocks(1, 2);
    const ArchiveScan scan = scanArchive(archive.root());
    EXPECT_EQ(scan.problem, ArchiveProblem::None);
    // Two blocks with two files each; the byte total is what the progress of the hashing counts
    // against.
    EXPECT_EQ(scan.files, 4u);
    EXPECT_EQ(scan.bytes,
              textOf(1).size() + textOf(2).size() + binaryOf(1).size() + binaryOf(2).size());
}

TEST(VerifyArchiveProgress, ACancelStopsTheHashingAndSaysSo) {
    Archive archive;
    archive.blocks(1, 3);
    std::uint32_t files = 0;
    VerifyProgress progress;
    // `cancelled` is asked between files and `advanced` reports how many are done, so the run
    // stops after 2 of the 6 files.
    progress.cancelled = [&] { return files >= 2; };
    progress.advanced = [&](std::uint64_t, std::uint32_t done) { files = done; };
    const VerifyReport report =
        verifyArchive(scanArchive(archive.root()), printer(3, false), progress);
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.allAgree());
    EXPECT_EQ(files, 2u);
}

// A folder of fiscal-memory saves: the newest complete one that holds table 6.
TEST(SavedDigestTable, TheNewestCompleteSaveWithTheTableIsRead) {
    // The saves folder reuses Archive for its temporary folder and put().
    Archive saves;
    const std::string table = kHeader + kRecordLine + "\r\n";
    auto save = [&](const std::string& name, bool complete, bool digests) {
        fs::create_directories(saves.root() / name);
        saves.put(name, "FP_FMTI_HDR.txt", "NUM;FM_HDR_DATE\r\n");
        if (digests)
            saves.put(name, kDigestTableFile, table);
        if (!complete)
            saves.put(name, parvel::kFmIncompleteMarker, "neuplne");
    };
    save("FmDownload_20240101_100000", true, true);
    // For the same second, suffix 10 must win over 9, so the suffix is compared as a number, not
    // as text ("_9" sorts after "_10").
    save("FmDownload_20240102_100000_9", true, true);
    save("FmDownload_20240102_100000_10", true, true);
    save("FmDownload_20240103_100000", true, false); // one other table saved
    save("FmDownload_20240104_100000", false, true); // broke off
    // Every other save is passed over: one without table 6, one with the incomplete marker, and
    // one whose name is not a save's.
    save("FmDownload_kopia", true, true);            // not a save's name
    SavedDigestTable read = readSavedDigestTable(saves.root());
    EXPECT_EQ(read.parse.error, DigestSourceError::None);
    EXPECT_EQ(read.file, saves.root() / "FmDownload_20240102_100000_10" / kDigestTableFile);
    EXPECT_EQ(read.parse.table.size(), 1u);

    // The incomplete save chosen on its own is refused.
    read = readSavedDigestTable(saves.root() / "FmDownload_20240104_100000");
    EXPECT_EQ(read.parse.error, DigestSourceError::Incomplete);

    // None serves: each is named with the reason.
    for (const char* name : {"FmDownload_20240101_100000", "FmDownload_20240102_100000_9",
                             "FmDownload_20240102_100000_10"})
        fs::remove_all(saves.root() / name);
    read = readSavedDigestTable(saves.root());
    EXPECT_EQ(read.parse.error, DigestSourceError::Missing);
    const std::string text = parvel::cp1250ToUtf8(savedDigestTableErrorText(read));
    EXPECT_NE(text.find("FmDownload_20240104_100000 (neúplné uloženie)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("FmDownload_20240103_100000 (bez tabuľky FP_FMTI_DIGEST.txt)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Uložte fiškálnu pamäť znova."), std::string::npos) << text;
}

// Filled in the order of a read job's stream: the table key, the six header fields, one record,
// then its six values with an empty binary digest.
TEST(VerifyFromBuffer, TheReadJobsBufferGivesTheSameRecordsAsTheFile) {
    parvel::FmRecordBuffer buffer;
    using namespace parvel::fm_separator;
    buffer.append(kTable, kDigestTableKey);
    for (const char* key : {"FM_DGST_DATE", "FM_DGST_TIME", "FM_DGST_SALEDATE", "FM_DGST_ZRPT",
                            "FM_DGST_TECODE", "FM_DGST_BECODE"})
        buffer.append(kHeaderField, key);
    buffer.append(kRecord);
    for (const std::string& value :
         {std::string("01.02.2024"), std::string("20:00"), std::string("01.02.2024"),
          std::string("1"), kDigest, std::string()})
        buffer.append(kValue, value);
    const DigestParse fromBuffer = digestTableFrom(buffer);
    const DigestParse fromFile =
        parseDigestTableFile(kHeader + "1;01.02.2024;20:00;01.02.2024;1;" + kDigest + ";\r\n");
    ASSERT_EQ(fromBuffer.error, DigestSourceError::None);
    ASSERT_EQ(fromFile.error, DigestSourceError::None);
    // The lookup takes the closing, then day, month and two-digit year, so a record is found only
    // under its own day.
    const DigestRecord* a = fromBuffer.table.find(1, "01", "02", "24");
    const DigestRecord* b = fromFile.table.find(1, "01", "02", "24");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->textDigest, b->textDigest);
    EXPECT_EQ(a->binaryDigest, b->binaryDigest);
    EXPECT_EQ(a->businessDay, b->businessDay);
    EXPECT_EQ(fromFile.table.find(1, "02", "02", "24"), nullptr) << "another day is no match";
}

} // namespace
