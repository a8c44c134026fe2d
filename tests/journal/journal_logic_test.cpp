// The journal download's logic without a printer: the printer's answers as
// they are checked, the version comparison, and the files that have no name
// until they are finished.

#include "journal_test_support.h"

#include "journal/journal_answers.h"
#include "journal/journal_files.h"
#include "journal/version_compare.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace parvel::journal {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// A date and sequence as the printer gives them, and the folder name expected from them, or
// nullptr when the pair must be refused.
struct FolderCase {
    const char* date;
    const char* sequence;
    const char* name; // nullptr: refused
};

class BlockFolderName : public testing::TestWithParam<FolderCase> {};

// The sequence is zero-padded to four digits and never cut, then come the year's last two digits,
// the month, a dot and the day: "15032024" and "12" give "0012" + "24" + "03" + ".15", and
// sequence "123456" stays whole in "1234569912.31".
TEST_P(BlockFolderName, IsBuiltFromAPlainDateAndNumberOnly) {
    const auto name = blockFolderName(GetParam().date, GetParam().sequence);
    // The streamed name is only evaluated when the expectation fails, which is exactly when a name
    // was built, so *name never reads an empty optional.
    if (GetParam().name == nullptr)
        EXPECT_FALSE(name) << *name;
    else
        EXPECT_EQ(name.value_or("(refused)"), GetParam().name);
}

// Refused: anything that is not exactly eight digits of date, an empty, signed or slash-bearing
// sequence, and a sequence too long to fit its number.
INSTANTIATE_TEST_SUITE_P(
    Journal, BlockFolderName,
    testing::Values(FolderCase{"15032024", "12", "00122403.15"},
                    FolderCase{"01012025", "0", "00002501.01"},
                    FolderCase{"31122099", "123456", "1234569912.31"},
                    FolderCase{"../../x", "1", nullptr}, FolderCase{"1503202/", "1", nullptr},
                    FolderCase{"150320245", "1", nullptr}, FolderCase{"1503202", "1", nullptr},
                    FolderCase{"", "1", nullptr}, FolderCase{"15032024", "", nullptr},
                    FolderCase{"15032024", "-1", nullptr}, FolderCase{"15032024", "1/..", nullptr},
                    FolderCase{"15032024", "1234567890123456789", nullptr}));

// A summary answer is the block count and the line count, separated by a tab; a missing field, a
// sign, a leading space or a number too big for its field refuses the whole answer.
TEST(JournalAnswers, NumbersMustBeWholeAndFitTheirField) {
    EXPECT_EQ(parseSummary("3\t195")->blocks, 3);
    EXPECT_EQ(parseSummary("3\t195")->lines, 195);
    EXPECT_EQ(parseSummary("0\t0")->lines, 0);
    for (const char* bad : {"", "3", "3\t", "x\t1", "1\t-1", "1\t 5", "1\t12345678901234567890"})
        EXPECT_FALSE(parseSummary(bad)) << bad;

    // The block answer's fields are, in order, documents, first line, last line, date and
    // sequence.
    const auto block = parseBlock("4\t134\t195\t12122026\t3");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->documents, 4);
    EXPECT_EQ(block->firstLine, 134);
    EXPECT_EQ(block->lastLine, 195);
    EXPECT_EQ(block->date, "12122026");
    EXPECT_EQ(block->sequence, "3");
    // A date of more than 19 characters is not cut into one that fits.
    EXPECT_EQ(parseBlock("1\t1\t2\t12122026xxxxxxxxxxxxxxx\t3")->date, "");
    // A first or last line of zero, too few fields, a non-digit or an overflowing line number
    // refuses the block.
    for (const char* bad : {"1\t0\t5\t12122026\t1", "1\t1\t0\t12122026\t1", "1\t1", "1\ta\t2",
                            "1\t1\t12345678901234567890\t12122026\t1"})
        EXPECT_FALSE(parseBlock(bad)) << bad;
}

// 16382 characters plus the line feed and the NUL make 16384 bytes, which is accepted; one more
// character is too long. An embedded line feed is its own outcome, and an empty line passes.
TEST(JournalAnswers, ALineMustLeaveRoomForItsLineFeedAndNul) {
    EXPECT_EQ(checkLine(std::string(16382, 'a')), LineCheck::Ok);
    EXPECT_EQ(checkLine(std::string(16383, 'a')), LineCheck::TooLong);
    EXPECT_EQ(checkLine("PREDAJ\nVRATENIE"), LineCheck::HasLineFeed);
    EXPECT_EQ(checkLine(""), LineCheck::Ok);
}

// An answer written in UTF-8 and the document text expected from it, or nullptr when the answer
// must give no text.
struct DocumentCase {
    const char* answer;
    const char* textUtf8; // nullptr: unusable
};

class DocumentText : public testing::TestWithParam<DocumentCase> {};

// Answers are converted to CP1250 before parsing, and the text is converted back to compare. The
// range then read back from that text must equal answer fields 3 and 4, which are 120 and 135 in
// the first case.
TEST_P(DocumentText, NamesTheKindTheMomentAndTheLinesThatReadBack) {
    const auto text = documentText(utf8ToCp1250(GetParam().answer));
    if (GetParam().textUtf8 == nullptr) {
        EXPECT_FALSE(text);
        return;
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(cp1250ToUtf8(*text), GetParam().textUtf8);
    const auto range = documentRange(*text);
    ASSERT_TRUE(range);
    const auto fields = utf8ToCp1250(GetParam().answer);
    EXPECT_EQ(std::to_string(range->first), std::string(*answerField(fields, 3)));
    EXPECT_EQ(std::to_string(range->last), std::string(*answerField(fields, 4)));
}

// The kind decides the name (1 to 5 each have one, 6 is unknown), followed by the date and time
// rebuilt from DDMMYYYY and HHMM. A letter in a line number, a seven-digit date, a time with a
// colon or a short answer gives no text.
INSTANTIATE_TEST_SUITE_P(
    Journal, DocumentText,
    testing::Values(
        DocumentCase{"1\t7\t120\t135\t15032024\t1435", "Fis.doklad z 15.03.2024 14:35 ( 120 - 135 )"},
        DocumentCase{"2\t1\t1\t9\t01012025\t0005", "Uzávierka z 01.01.2025 00:05 ( 1 - 9 )"},
        DocumentCase{"3\t0\t10\t12\t01012025\t0800", "Vklad z 01.01.2025 08:00 ( 10 - 12 )"},
        DocumentCase{"4\t0\t13\t20\t01012025\t0801", "Nefis.doklad z 01.01.2025 08:01 ( 13 - 20 )"},
        DocumentCase{"5\t0\t21\t22\t01012025\t0802", "Výber z 01.01.2025 08:02 ( 21 - 22 )"},
        DocumentCase{"6\t0\t23\t30\t01012025\t0803",
                     "Neznámy doklad z 01.01.2025 08:03 ( 23 - 30 )"},
        DocumentCase{"1\t7\t12a\t135\t15032024\t1435", nullptr},
        DocumentCase{"1\t7\t120\t135\t1503202\t1435", nullptr},
        DocumentCase{"1\t7\t120\t135\t15032024\t14:35", nullptr},
        DocumentCase{"1\t7\t120", nullptr}));

// A range is only read from a document's own text: a list heading and a non-numeric bound both
// give none.
TEST(JournalAnswers, RangeIsNotReadFromAnythingElse) {
    EXPECT_FALSE(documentRange(utf8ToCp1250("--- Vyberte zo zoznamu dokladov ---")));
    EXPECT_FALSE(documentRange("Fis.doklad z 15.03.2024 14:35 ( x - 5 )"));
}

// A block compared line by line with its previous version, as the download
// does: what settles, and in which state.
struct CompareCase {
    const char* name;
    bool hasPrevious;
    const char* previous; // the previous version's bytes
    const char* download; // the block's lines, each with its LF
    // The state after finishCompare, and the settling that settleFor chooses for it.
    CompareState state;
    Settle settle;
};

class VersionCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(VersionCompare, SettlesAsTheContentDemands) {
    const CompareCase& c = GetParam();
    TempFolder folder;
    test::writeFile(folder.path() / "previous", c.previous);
    const FileHandle previousFile(::open(folder.file("previous").c_str(), O_RDONLY));
    // The previous version is read with the same limit as a download, one byte more than the
    // longest line.
    LineReader previous(previousFile.fd(), kMaxLineLength + 1);
    // TooLong and any other reader failure both become Failed, so an overlong previous line counts
    // as a difference.
    auto read = [&previous] {
        std::string_view text;
        switch (previous.next(text)) {
        case LineReader::Result::Line:
            return PreviousLine{PreviousLine::Outcome::Line, text};
        case LineReader::Result::End:
            return PreviousLine{PreviousLine::Outcome::End, {}};
        default:
            return PreviousLine{PreviousLine::Outcome::Failed, {}};
        }
    };
    CompareState state = c.hasPrevious ? CompareState::Comparing : CompareState::NoPrevious;
    std::string_view download = c.download;
    // Each case's download ends with a feed, so every piece cut here keeps its LF, as a downloaded
    // line does.
    while (!download.empty()) {
        const std::string_view line = download.substr(0, download.find('\n') + 1);
        download.remove_prefix(line.size());
        // Once the state no longer reads the previous version, the remaining downloaded lines are
        // not compared.
        if (readsPrevious(state))
            state = compareLine(state, line, read());
    }
    // Only an Equal state reads once more. For "Shrunk", a and b match, then the extra "c\n" turns
    // Equal into Differs; a previous version that simply ends stays Equal.
    state = finishCompare(state, state == CompareState::Equal ? read() : PreviousLine{});
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(settleFor(state), c.settle);
}

// Settlings: NoPrevious and Differs keep the new version, Equal drops it, and PreviousIsPrefix
// replaces the previous one. For "Grown", the previous "a" ends while "b" is still being
// downloaded.
INSTANTIATE_TEST_SUITE_P(
    Journal, VersionCompare,
    testing::Values(
        CompareCase{"First", false, "", "a\nb\n", CompareState::NoPrevious, Settle::KeepNew},
        CompareCase{"Same", true, "a\nb\n", "a\nb\n", CompareState::Equal, Settle::DropNew},
        CompareCase{"Grown", true, "a\n", "a\nb\nc\n", CompareState::PreviousIsPrefix,
                    Settle::ReplacePrevious},
        CompareCase{"Changed", true, "a\nX\n", "a\nb\n", CompareState::Differs, Settle::KeepNew},
        CompareCase{"Shrunk", true, "a\nb\nc\n", "a\nb\n", CompareState::Differs,
                    Settle::KeepNew},
        CompareCase{"LastLineWithoutFeed", true, "a\nb", "a\nb\n", CompareState::Differs,
                    Settle::KeepNew},
        CompareCase{"EmptyPrevious", true, "", "a\n", CompareState::PreviousIsPrefix,
                    Settle::ReplacePrevious}),
    [](const testing::TestParamInfo<CompareCase>& tested) { return tested.param.name; });

TEST(VersionCompare, PreviousLineLongerThanAnyDownloadDiffersInsteadOfShifting) {
    // A line of the previous version longer than the limit is not cut into
    // pieces that could match the next downloaded lines.
    TempFolder folder;
    const std::string piece(100, 'x');
    // 200 characters and a feed against a limit of 101: the reader reports TooLong instead of
    // giving a first piece.
    test::writeFile(folder.path() / "previous", piece + piece + "\n");
    const FileHandle file(::open(folder.file("previous").c_str(), O_RDONLY));
    LineReader reader(file.fd(), 101);
    std::string_view line;
    EXPECT_EQ(reader.next(line), LineReader::Result::TooLong);
}

// Lines of 0 to 96 characters plus a feed fit the 100-byte buffer but keep crossing its refills.
// The final piece has no feed and still comes back as a Line, before End.
TEST(LineReader, GivesEachLineWithItsFeedAcrossItsBuffer) {
    TempFolder folder;
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26) + "\n";
    content += "last without feed";
    test::writeFile(folder.path() / "lines", content);
    const FileHandle file(::open(folder.file("lines").c_str(), O_RDONLY));
    LineReader reader(file.fd(), 100);
    std::string again;
    std::string_view line;
    while (reader.next(line) == LineReader::Result::Line)
        again += line;
    EXPECT_EQ(again, content);
    EXPECT_EQ(reader.next(line), LineReader::Result::End);
}

// A pending version is written unnamed and vanishes when it is dropped. settleAs refuses a name
// that is taken and leaves that file untouched, while replace overwrites a name without leaving an
// extra one.
TEST(JournalFiles, AVersionHasNoNameUntilItSettlesAndNeverTakesAnExistingOne) {
    TempFolder folder;
    const FileHandle dir = openFolder(folder.path().c_str());
    {
        PendingVersion pending;
        ASSERT_TRUE(pending.create(dir.fd()));
        ASSERT_EQ(::write(pending.fd(), "a\n", 2), 2);
        EXPECT_TRUE(test::namesIn(folder.path()).empty());
        // Dropped without settling: nothing stays.
    }
    EXPECT_TRUE(test::namesIn(folder.path()).empty());

    test::writeFile(folder.path() / "T_0001.txt", "old\n");
    PendingVersion clash;
    ASSERT_TRUE(clash.create(dir.fd()));
    ASSERT_EQ(::write(clash.fd(), "new\n", 4), 4);
    EXPECT_FALSE(clash.settleAs("T_0001.txt"));
    EXPECT_EQ(test::readFile(folder.path() / "T_0001.txt"), "old\n");
    EXPECT_TRUE(clash.settleAs("T_0002.txt"));
    EXPECT_EQ(test::readFile(folder.path() / "T_0002.txt"), "new\n");

    PendingVersion grown;
    ASSERT_TRUE(grown.create(dir.fd()));
    ASSERT_EQ(::write(grown.fd(), "new\nmore\n", 9), 9);
    EXPECT_TRUE(grown.replace("T_0002.txt"));
    EXPECT_EQ(test::namesIn(folder.path()), (std::set<std::string>{"T_0001.txt", "T_0002.txt"}));
    EXPECT_EQ(test::readFile(folder.path() / "T_0002.txt"), "new\nmore\n");

    // With T_0001 and T_0002 present the next T is 3; with no B files the next B is 1.
    EXPECT_EQ(firstFreeVersion(dir.fd(), 'T'), 3);
    EXPECT_EQ(firstFreeVersion(dir.fd(), 'B'), 1);
    ScratchFile work;
    EXPECT_TRUE(work.create(dir.fd()));
    work.discard();
    // The discarded scratch file leaves only the two settled versions.
    EXPECT_EQ(test::namesIn(folder.path()).size(), 2u);
}

// A symlink to a folder and a plain file under a block name are both refused; a missing folder is
// created as a real directory.
TEST(JournalFiles, ABlockFolderIsNeverALinkToElsewhere) {
    TempFolder folder;
    TempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.path(), folder.path() / "00122403.15");
    test::writeFile(folder.path() / "00132403.16", "a file");
    const FileHandle dir = openFolder(folder.path().c_str());
    EXPECT_FALSE(openBlockFolder(dir.fd(), "00122403.15").isOpen());
    EXPECT_FALSE(openBlockFolder(dir.fd(), "00132403.16").isOpen());
    EXPECT_TRUE(openBlockFolder(dir.fd(), "00142403.17").isOpen());
    EXPECT_TRUE(openBlockFolder(dir.fd(), "00142403.17").isOpen()); // an existing one is reused
    EXPECT_TRUE(fs::is_directory(folder.path() / "00142403.17"));
}

} // namespace
} // namespace parvel::journal

// Each name written by versionName parses back to the same journal, version and state, including
// kMaxVersion.
TEST(VersionNames, ReadBackOnlyInTheFormTheDownloadWrites) {
    using parvel::journal::parseVersionName;
    using parvel::journal::VersionState;
    for (const auto& name :
         {parvel::journal::VersionName{'T', 1, VersionState::Closed},
          parvel::journal::VersionName{'B', 12, VersionState::OpenDay},
          parvel::journal::VersionName{'T', parvel::journal::kMaxVersion, VersionState::Closed}}) {
        const std::string text = parvel::journal::versionName(name);
        const auto back = parseVersionName(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->journal, name.journal);
        EXPECT_EQ(back->version, name.version);
        EXPECT_EQ(back->state, name.state);
    }
    // The open-day state adds "_otvoreny" before ".txt", and the number is padded to four digits.
    EXPECT_EQ(parvel::journal::versionName('B', 7, VersionState::OpenDay), "B_0007_otvoreny.txt");
    // Only the written form is read: exactly four digits, no zero, an uppercase T or B, the suffix
    // "_otvoreny" or none, and a lowercase ".txt".
    for (const char* foreign :
         {"T_0000.txt", "T_10000.txt", "T_00003.txt", "T_123.txt", "X_0001.txt", "t_0001.txt",
          "T_0001.txt~", "T-0001.txt", "T_0001.TXT", "T_0001_otvoreny", "T_0001_open.txt",
          "T_+001.txt", ".parvel-1-2.tmp", ""})
        EXPECT_FALSE(parseVersionName(foreign)) << foreign;
    // A temporary name starts with ".parvel-" and ends with ".tmp"; a missing leading dot or a
    // shortened ending does not count.
    EXPECT_TRUE(parvel::journal::isTemporaryName(".parvel-123-4.tmp"));
    EXPECT_FALSE(parvel::journal::isTemporaryName(".parvel-.tm"));
    EXPECT_FALSE(parvel::journal::isTemporaryName("parvel-1.tmp"));
}
