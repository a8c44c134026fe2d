// The graphic logo without widgets: the brightness threshold, the row texts,
// the bitmap headers as read before decoding, and the logo jobs against the
// scripted fake printer.

#include "job_test_support.h"

#include "fake_printer.h"
#include "jobs/job_engine.h"
#include "service/bmp_header.h"
#include "service/logo_jobs.h"
#include "service/logo_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::FakePrinter;
using test::JobHarness;

// Builds a picture from text rows, one byte per pixel in row order: a '#' is black and any other
// character is white. Each row must have at least `width` characters, because it is indexed
// without a check. The height is the number of rows.
LogoPixels pixels(int width, const std::vector<std::string>& rows) {
    LogoPixels p;
    p.width = width;
    p.height = static_cast<int>(rows.size());
    for (const std::string& row : rows)
        for (int x = 0; x < width; ++x)
            p.black.push_back(row[static_cast<std::size_t>(x)] == '#' ? 1 : 0);
    return p;
}

TEST(LogoRowsTest, RowsCarryNumbersAndPackedHexDigits) {
    // Nine pixels make two bytes; the ninth is the second's most significant bit.
    LogoRows rows;
    ASSERT_TRUE(rows.encode(pixels(9, {"#.#....##", ".........", "########."}), 7));
    ASSERT_EQ(rows.count(), 3);
    // "#.#....##" packs as 10100001 for the first byte, which is A1. The ninth pixel takes the top
    // bit of the second byte and the rest is padding, which gives 10000000, or 80. The logo
    // number, the 1-based row number and the hex digits are separated by tabs.
    EXPECT_STREQ(rows.row(0), "7\t1\tA180");
    EXPECT_STREQ(rows.row(1), "7\t2\t0000");
    EXPECT_STREQ(rows.row(2), "7\t3\tFF00");
    EXPECT_EQ(logoRowSize(9), 24u);

    ASSERT_TRUE(rows.encode(pixels(384, {std::string(383, '.') + "#"}), 1));
    // 384 pixels make 48 bytes, which is 96 hex digits. Only the last pixel is black, so the text
    // is 94 zeros followed by 01.
    EXPECT_EQ(std::string(rows.row(0)), "1\t1\t" + std::string(94, '0') + "01");
    // Even the widest row's text is strictly shorter than the size logoRowSize gives, which leaves
    // room for its terminating null.
    EXPECT_LT(std::strlen(rows.row(0)), logoRowSize(384));
}

// The counter is static and so outlives each call: every third allocation returns null. Its cycle
// carries on from wherever earlier calls left it.
std::unique_ptr<char[]> failThirdRow(std::size_t size) {
    static int calls = 0;
    return ++calls % 3 == 0 ? nullptr : std::unique_ptr<char[]>(new char[size]);
}

TEST(LogoRowsTest, AFailedAllocationKeepsNoRowAndALogoOutOfRangeIsRefused) {
    const LogoPixels picture = pixels(4, {"####", "....", "#..#", "...."});
    LogoRows rows;
    // The previous allocator is kept so it can be restored two steps later. Without that, every
    // later encode would go on failing on its third row.
    const RowAllocator previous = setRowAllocator(&failThirdRow);
    // Rows 1 and 2 are allocated and row 3 gets null. The whole encode then fails and must drop
    // the rows it had already made, so the count reads 0.
    EXPECT_FALSE(rows.encode(picture, 1));
    EXPECT_EQ(rows.count(), 0);
    setRowAllocator(previous);
    EXPECT_TRUE(rows.encode(picture, 1));

    // Logo numbers 0 and 9 are refused, while 1 and 7 were accepted above.
    EXPECT_FALSE(rows.encode(picture, 0));
    EXPECT_FALSE(rows.encode(picture, 9));
    LogoPixels tall = pixels(1, std::vector<std::string>(513, "#"));
    // 513 rows are over the limit, and 512 are accepted.
    EXPECT_FALSE(rows.encode(tall, 1));
    // Only the height changes. The pixel vector still holds 513 entries, so encode must take its
    // row count from `height` and not from the vector's size.
    tall.height = 512;
    EXPECT_TRUE(rows.encode(tall, 1));
    // The single black pixel of the 512th row is the top bit of its only byte, which is 80.
    EXPECT_STREQ(rows.row(511), "1\t512\t80");
}

TEST(LogoRowsTest, BrightnessDecidesBlackAtItsThreshold) {
    struct Colour {
        std::uint8_t r, g, b, a;
        bool black;
    };
    // The pairs 127/128 in brightness and 127/128 in alpha pin both thresholds. A pixel prints
    // black only when its brightness is under 128 and its alpha is at least 128.
    const Colour colours[] = {
        {0, 0, 0, 255, true},       {255, 255, 255, 255, false}, {255, 0, 0, 255, true},
        {0, 255, 0, 255, true},     // brightness 127
        {0, 255, 8, 255, false},    // 128
        {255, 255, 0, 255, false},  {0, 0, 255, 255, true},      {128, 128, 128, 255, false},
        {127, 127, 127, 255, true}, {0, 0, 0, 0, false},         // transparent: the paper
        {0, 0, 0, 128, true},       {0, 0, 0, 127, false},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(printsBlack(c.r, c.g, c.b, c.a), c.black)
            << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

// A file header and an info header of 40 bytes.
std::string bmpHead(std::int32_t width, std::int32_t height, int bits, int compression = 0,
                    std::uint32_t pixelOffset = 54, std::uint32_t sizeImage = 0) {
    // 54 bytes: a 14-byte file header followed by the 40-byte info header. Every field is
    // little-endian.
    std::string h(54, '\0');
    // Writes `v` into `bytes` bytes, least significant byte first. A negative height is written as
    // its two's-complement bit pattern.
    auto put = [&h](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    h[0] = 'B';
    h[1] = 'M';
    put(10, pixelOffset, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, static_cast<std::uint32_t>(compression), 4);
    put(34, sizeImage, 4);
    return h;
}

// The page and the command line take the printer's widest logo from this one
// rule: a figure with anything after its digits is no width at all.
TEST(LogoWidthTest, OnlyAWholeFigureIsAWidth) {
    // Only plain digits from 0 to 10000 count as a width. A sign, a space, trailing text, an empty
    // figure or 10001 all give no value.
    EXPECT_EQ(maxLogoWidth("576"), 576);
    EXPECT_EQ(maxLogoWidth("0"), 0);
    EXPECT_EQ(maxLogoWidth("10000"), 10000);
    for (const char* figure : {"576abc", "abc", "", " 576", "-1", "+576", "10001", "576 "})
        EXPECT_EQ(maxLogoWidth(figure), std::nullopt) << '"' << figure << '"';
}

TEST(BmpHeaderTest, SizeAndPixelBytesComeFromTheHeaders) {
    const auto nine = parseBmpHeader(bmpHead(9, 2, 1, 0, 62));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->width, 9);
    EXPECT_EQ(nine->height, 2);
    EXPECT_FALSE(nine->topDown);
    // Nine 1-bit pixels take 2 bytes, padded to 4 per row. Two rows therefore need 8 bytes after
    // the 62-byte pixel offset, 70 in all.
    EXPECT_EQ(nine->fileBytesNeeded(), 62u + 2 * 4);

    // A negative height marks a top-down picture, and the parsed height is its magnitude.
    const auto topDown = parseBmpHeader(bmpHead(3, -5, 24));
    ASSERT_TRUE(topDown);
    EXPECT_TRUE(topDown->topDown);
    EXPECT_EQ(topDown->height, 5);
    // Three 24-bit pixels take 9 bytes, padded to 12 per row; five rows take 60 bytes.
    EXPECT_EQ(topDown->pixelBytes, 5u * 12);

    const auto huge = parseBmpHeader(bmpHead(100000, 100000, 32));
    ASSERT_TRUE(huge) << "read, so that it is refused as too large";
    // 100000 pixels × 4 bytes × 100000 rows is 4×10^10. That is beyond 32 bits, so the size is
    // computed in 64 bits.
    EXPECT_EQ(huge->pixelBytes, 40000000000ull);
    const auto widest = parseBmpHeader(bmpHead(INT32_MAX, INT32_MAX, 32, 0, 0xFFFFFFFF));
    ASSERT_TRUE(widest);
    // Never wrapped round to a size a small file would have.
    EXPECT_GT(widest->fileBytesNeeded(), std::numeric_limits<std::uint64_t>::max() / 2);

    const auto rle = parseBmpHeader(bmpHead(8, 8, 8, 1, 1078, 300));
    ASSERT_TRUE(rle);
    // With run-length compression the pixel size is the header's image size, 300, so 1078 + 300 =
    // 1378.
    EXPECT_EQ(rle->fileBytesNeeded(), 1378u);
}

TEST(BmpHeaderTest, HeadersThatCannotBeDecodedAreRefused) {
    // In order the refusals are: empty, a signature alone, a wrong signature, and a header cut at
    // 30 bytes. Then come a zero width, a negative width, a zero height, a height whose magnitude
    // does not fit in int32, and 3 bits per pixel. The rest are explained beside them.
    const std::string cases[] = {
        "",
        "BM",
        bmpHead(9, 2, 1).replace(0, 2, "\x89P"),
        bmpHead(9, 2, 1).substr(0, 30),
        bmpHead(0, 2, 1),
        bmpHead(-9, 2, 1),
        bmpHead(9, 0, 1),
        bmpHead(9, INT32_MIN, 1),
        bmpHead(9, 2, 3),
        bmpHead(9, 2, 8, 4), // JPEG inside
        bmpHead(9, -2, 8, 1, 1078, 20), // run lengths go bottom-up only
        bmpHead(9, 2, 8, 1, 1078, 0),   // run lengths of unknown size
        bmpHead(9, 2, 24, 3),           // bit fields need 16 or 32 bits
        bmpHead(9, 2, 32, 3, 54),       // the masks lie where the pixels would start
        bmpHead(9, 2, 1, 0, 20),        // pixels inside the headers
    };
    for (const std::string& head : cases)
        EXPECT_FALSE(parseBmpHeader(head)) << testing::PrintToString(head);
}

class LogoJobTest : public ::testing::Test {
protected:
    FakePrinter printer;
    JobHarness harness;
};

TEST_F(LogoJobTest, WriteSendsTheHeaderAndEveryRowInOrder) {
    LogoRows rows;
    ASSERT_TRUE(rows.encode(pixels(9, {"#.#....##", "........#"}), 4));
    JobState& state = harness.prepare(22);
    auto& image = jobDataAs<LogoImage>(state);
    std::memset(&image, 0, sizeof image);
    // The fields are logo 4, width 9 and height 2, with the two row texts from the encoding above.
    image = {4, 9, 2, {rows.row(0), rows.row(1)}};
    harness.run();
    EXPECT_TRUE(jobSucceeded());
    // The header is sent as row 0, carrying width;height, before rows 1 and 2. "........#" gives
    // 00 and then 80.
    EXPECT_EQ(printer.sent(),
              (std::vector<std::string>{"sB 4\t0\t9;2", "sB 4\t1\tA180", "sB 4\t2\t0080"}));

    // A missing row sends nothing.
    image.rows[1] = nullptr;
    harness.prepare(22);
    harness.run();
    // With one row missing the job fails with kBadLogoImage. The sent count stays at 3, so not
    // even the header went out again: the rows are checked before anything is sent.
    EXPECT_EQ(jobState().resultCode, kBadLogoImage);
    EXPECT_EQ(printer.sent().size(), 3u);
}

// Reports index 3, which the job sends as slot 4 in "sP 28\t4".
int slotFour(WindowHandle) {
    return 3;
}
// A negative index makes the job fall back to slot 1, as the second "sP 28\t1" shows.
int noSlot(WindowHandle) {
    return -1;
}

TEST_F(LogoJobTest, TestPrintSelectsThePagesSlotThenPrints) {
    setLogoSlotQuery(&slotFour);
    harness.prepare(59);
    harness.run();
    setLogoSlotQuery(&noSlot);
    harness.prepare(59);
    harness.run();
    harness.prepare(44);
    harness.run();
    // The query is reset so later tests do not pick up this one.
    setLogoSlotQuery(nullptr);
    const std::string line = "pN         Test tla\xE8" "e grafick\xE9ho loga";
    EXPECT_EQ(printer.sent(),
              (std::vector<std::string>{"sP 28\t4", "bNF", line, "eNF 1", "sP 28\t1", "bNF", line,
                                        "eNF 1", "sAB"}));
}

} // namespace
} // namespace parvel
