/*
 * Checks readNewsFile on files written into a temporary current folder. Lines keep their endings
 * and their bytes, a last line without an ending is dropped, reading stops at a line containing a
 * 0xFF byte, and lines longer than 999 bytes are split. A missing file, a folder, a fifo or an
 * unreadable file all yield no value.
 */
#include "app/news_file.h"

#include "ordinary_user.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace parvel {
namespace {

struct NewsCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};
void PrintTo(const NewsCase& c, std::ostream* os) {
    *os << c.name;
}

class NewsFileTest : public testing::TestWithParam<NewsCase> {};

// The file is written in its own scope, so it is closed and flushed before readNewsFile opens it.
TEST_P(NewsFileTest, ReadsLinesByItsRules) {
    test::TempCwd cwd;
    {
        std::ofstream out("NEWS.txt", std::ios::binary);
        out << GetParam().bytes;
    }
    const auto lines = readNewsFile("NEWS.txt");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, GetParam().lines);
}

// 999 x's followed by "yz\n" come back as a 999-byte piece and then "yz\n"; 998 x's plus the
// newline, 999 bytes in all, stay one line.
const std::string k999(999, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, NewsFileTest,
    testing::Values(
        NewsCase{"LastLineWithoutEndDropped", "one\r\ntwo\r\nthree", {"one\r\n", "two\r\n"}},
        NewsCase{"AllLinesEnded", "a\nb\n", {"a\n", "b\n"}},
        NewsCase{"StopsAtFF", "a\r\nb\xFF\r\nc\r\n", {"a\r\n"}},
        NewsCase{"CpBytesKept", "\x9A\xE1\r\n", {"\x9A\xE1\r\n"}}, NewsCase{"Empty", "", {}},
        NewsCase{"LongLineCutAt999AndGoesOn", k999 + "yz\n", {k999, "yz\n"}},
        NewsCase{
            "LineOf999WithEndFits", std::string(998, 'x') + "\n", {std::string(998, 'x') + "\n"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(NewsFile, MissingFileIsReported) {
    test::TempCwd cwd;
    EXPECT_FALSE(readNewsFile("NEWS.txt").has_value());
}

// Whatever stands under the name, the reader neither throws nor waits.
TEST(NewsFile, AnythingButAReadableFileIsReportedAsMissing) {
    test::TempCwd cwd;
    std::filesystem::create_directory("folder");
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    std::ofstream("locked", std::ios::binary) << "a\n";
    std::filesystem::permissions("locked", std::filesystem::perms::none);
    std::filesystem::permissions(".", std::filesystem::perms::all);
    EXPECT_FALSE(readNewsFile("folder").has_value());
    EXPECT_FALSE(readNewsFile("fifo").has_value());
    // Root can read a file that has no permissions, so the locked case runs as an ordinary user;
    // "." is opened to everyone so that user can reach the file.
    EXPECT_EQ(test::runAsOrdinaryUser([] { return readNewsFile("locked").has_value() ? 1 : 0; }),
              0);
}

} // namespace
} // namespace parvel
