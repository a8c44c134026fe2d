// The archive check's readers and verdicts on hand-made archives: what it
// reads from a table file, which names it takes for blocks and versions, and
// the verdict of every kind of block.

#include "journal/journal_verify.h"

#include "fiscalmem/fm_record_buffer.h"
#include "jobs/sha1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace parvel::journal;

std::string hexSha1(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t b : parvel::sha1(bytes)) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

const std::string kHeader =
    "NUM;FM_DGST_DATE;FM_DGST_TIME;FM_DGST_SALEDATE;FM_DGST_ZRPT;FM_DGST_TECODE;FM_DGST_BECODE\r\n";

struct TableCase {
    const char* name;
    std::string bytes;
    DigestSourceError error;
    std::int64_t badLine;
    std::size_t records;
};

class DigestTableFile : public testing::TestWithParam<TableCase> {};

TEST_P(DigestTableFile, ReadsWholeRecordsOrSaysWhichLineIsNot) {
    const DigestParse parse = parseDigestTableFile(GetParam().bytes);
    EXPECT_EQ(parse.error, GetParam().error);
    EXPECT_EQ(parse.badLine, GetParam().badLine);
    EXPECT_EQ(parse.table.size(), GetParam().records);
}

const std::string kDigest = std::string(40, 'A');

INSTANTIATE_TEST_SUITE_P(
    Cases, DigestTableFile,
    testing::Values(
        TableCase{"AsSaved", kHeader + "1;01.02.2024;20:00;01.02.2024;1;" + kDigest + ";" + kDigest + "\r\n",
                  DigestSourceError::None, 0, 1},
        TableCase{"LowerCaseAndNoBinaryBlock",
                  kHeader + "1;01.02.2024;20:00;01.02.2024;1;" + std::string(40, 'a') + ";\n",
                  DigestSourceError::None, 0, 1},
        TableCase{"OtherColumnOrder",
                  "NUM;FM_DGST_BECODE;FM_DGST_TECODE;FM_DGST_ZRPT;FM_DGST_SALEDATE\r\n1;;" + kDigest +
                      ";4;01.02.2024\r\n",
                  DigestSourceError::None, 0, 1},
        TableCase{"HeaderOnly", kHeader, DigestSourceError::None, 0, 0},
        TableCase{"Empty", "", DigestSourceError::BadHeader, 1, 0},
        TableCase{"OtherTable", "NUM;FM_ZRPT_DATE\r\n1;01.02.2024\r\n", DigestSourceError::BadHeader, 1, 0},
        TableCase{"ShortDigest", kHeader + "1;01.02.2024;20:00;01.02.2024;1;ABC;\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        TableCase{"ColumnMissing", kHeader + "1;01.02.2024;20:00;01.02.2024;1\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        TableCase{"ClosingNotANumber", kHeader + "1;01.02.2024;20:00;01.02.2024;-1;;\r\n",
                  DigestSourceError::BadRecord, 2, 0},
        TableCase{"DayNotADay", kHeader + "1;01.02.2024;20:00;1.2.2024;1;;\r\n",
                  DigestSourceError::BadRecord, 2, 0}),
    [](const testing::TestParamInfo<TableCase>& row) { return std::string(row.param.name); });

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

// A hand-made archive: each block folder with its versions, checked against
// a table of two closings.
class VerifyArchive : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/journal-verify-XXXXXX";
        root_ = ::mkdtemp(pattern);
        table_.add({1, "01022024", hexSha1(kBlock1), hexSha1(kBinary1)});
        table_.add({2, "02022024", hexSha1(kBlock2), ""});
    }
    void TearDown() override { fs::remove_all(root_); }

    void version(const std::string& block, const std::string& file, const std::string& bytes) {
        fs::create_directories(root_ / block);
        std::ofstream(root_ / block / file, std::ios::binary) << bytes;
    }
    Verdict verdictOf(const VerifyReport& report, const std::string& block, char journal, int v) {
        for (const VersionFinding& f : report.findings)
            if (f.block == block && f.journal == journal && f.version == v)
                return f.verdict;
        ADD_FAILURE() << "no finding for " << block << " " << journal << v;
        return Verdict::Unreadable;
    }

    const std::string kBlock1 = "PRVY RIADOK\nDRUHY RIADOK\n";
    const std::string kBinary1 = "0101\n";
    const std::string kBlock2 = "TRETI RIADOK\n";
    fs::path root_;
    DigestTable table_;
};

TEST_F(VerifyArchive, EveryKindOfBlockGetsItsVerdict) {
    version("00012402.01", "T_0001.txt", kBlock1);
    version("00012402.01", "B_0001.txt", kBinary1);
    version("00022402.02", "T_0001.txt", kBlock2);
    version("00022402.02", "B_0001.txt", "0202\n"); // the closing wrote no binary digest
    version("00032402.03", "T_0001.txt", "OTVORENY DEN\n");
    version("00012402.01", "notes.txt", "passed over");
    fs::create_directories(root_ / "not a block");
    const VerifyReport report = verifyArchive(root_, table_);
    EXPECT_EQ(verdictOf(report, "00012402.01", 'T', 1), Verdict::Agrees);
    EXPECT_EQ(verdictOf(report, "00012402.01", 'B', 1), Verdict::Agrees);
    EXPECT_EQ(verdictOf(report, "00022402.02", 'T', 1), Verdict::Agrees);
    EXPECT_EQ(verdictOf(report, "00022402.02", 'B', 1), Verdict::NoRecord);
    EXPECT_EQ(verdictOf(report, "00032402.03", 'T', 1), Verdict::OpenDay);
    EXPECT_EQ(report.findings.size(), 5u);
    EXPECT_EQ(report.blocks, 3);
    // A closed block without its digest is no proof.
    EXPECT_FALSE(report.allAgree());
}

TEST_F(VerifyArchive, ANewestVersionThatDiffersAfterOneThatAgreesIsTampering) {
    version("00012402.01", "T_0001.txt", kBlock1);
    version("00012402.01", "T_0002.txt", "PRVY RIADOK\nZMENENY\n");
    VerifyReport report = verifyArchive(root_, table_);
    EXPECT_EQ(verdictOf(report, "00012402.01", 'T', 2), Verdict::Differs);
    ASSERT_EQ(report.tampering.size(), 1u);
    EXPECT_EQ(report.tampering[0].agreeingVersion, 1);
    EXPECT_EQ(report.tampering[0].newestVersion, 2);
    EXPECT_FALSE(report.allAgree());
    // The other way round, the newest agrees: no failure, no tampering.
    fs::remove_all(root_ / "00012402.01");
    version("00012402.01", "T_0001.txt", "PRVY RIADOK\n");
    version("00012402.01", "T_0002.txt", kBlock1);
    report = verifyArchive(root_, table_);
    EXPECT_TRUE(report.tampering.empty());
    EXPECT_TRUE(report.allAgree());
    EXPECT_EQ(report.counts.differs, 1);
}

TEST_F(VerifyArchive, OnlyRegularFilesAreReadAndLinksNotFollowed) {
    version("00012402.01", "T_0001.txt", kBlock1);
    fs::create_directories(root_ / "00022402.02");
    ASSERT_EQ(::mkfifo((root_ / "00022402.02" / "T_0001.txt").c_str(), 0600), 0);
    fs::create_directory_symlink(root_ / "00012402.01", root_ / "00012402.02");
    const VerifyReport report = verifyArchive(root_, table_);
    EXPECT_EQ(verdictOf(report, "00022402.02", 'T', 1), Verdict::Unreadable);
    EXPECT_EQ(report.blocks, 2); // the linked folder is not a block
    EXPECT_FALSE(report.allAgree());
}

TEST(VerifyFromBuffer, TheReadJobsBufferGivesTheSameRecordsAsTheFile) {
    parvel::FmRecordBuffer buffer;
    using namespace parvel::fm_separator;
    buffer.append(kTable, kDigestTableKey);
    for (const char* key : {"FM_DGST_DATE", "FM_DGST_TIME", "FM_DGST_SALEDATE", "FM_DGST_ZRPT",
                            "FM_DGST_TECODE", "FM_DGST_BECODE"})
        buffer.append(kHeaderField, key);
    buffer.append(kRecord);
    for (const std::string& value : {std::string("01.02.2024"), std::string("20:00"), std::string("01.02.2024"),
                                    std::string("1"), kDigest, std::string()})
        buffer.append(kValue, value);
    const DigestParse fromBuffer = digestTableFrom(buffer);
    const DigestParse fromFile =
        parseDigestTableFile(kHeader + "1;01.02.2024;20:00;01.02.2024;1;" + kDigest + ";\r\n");
    ASSERT_EQ(fromBuffer.error, DigestSourceError::None);
    ASSERT_EQ(fromFile.error, DigestSourceError::None);
    const DigestRecord* a = fromBuffer.table.find(1, "01", "02", "24");
    const DigestRecord* b = fromFile.table.find(1, "01", "02", "24");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->textDigest, b->textDigest);
    EXPECT_EQ(a->binaryDigest, b->binaryDigest);
    EXPECT_EQ(a->businessDay, b->businessDay);
}

} // namespace
