// The one BMP decoder of the logos: every kind of file the tests make decodes
// to the pixels it was made with, dot for dot, from memory and from a file;
// every bad file is refused with the same reason each time; the messages
// name what was wrong.

#include "bmp_corpus.h"
#include "ordinary_user.h"

#include "cp1250.h"
#include "service/bmp_decode.h"
#include "service/logo_bitmap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace parvel {
namespace {

namespace fs = std::filesystem;
using test::BmpRefusal;
using test::BmpSample;

// The width limit given to both decoders; the largest-picture test uses exactly this width to be
// accepted and one dot less to be refused as too large.
constexpr int kPrinterWidth = 384;

// A folder of this test's own, open to others (for the ordinary user).
class FileFolder {
public:
    // The process id together with a per-process counter gives each folder its own name, both
    // among the folders of one run and among test processes running at once.
    FileFolder() {
        static int made = 0;
        path_ = fs::temp_directory_path() /
                ("parvel-bmp-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::create_directories(path_);
        // The folder gets mode 0755, so the ordinary user can pass through it; a refused read then
        // comes from the file's own mode, not from the folder.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    ~FileFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor;
        // whatever cannot be removed is left behind.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder in its own destructor, under the other object still
    // using it.
    FileFolder(const FileFolder&) = delete;
    // Assignment is deleted for the same reason as the copy.
    FileFolder& operator=(const FileFolder&) = delete;

    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path file = path_ / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    fs::path path_;
};

// Faults are compared and printed by name, so a failed expectation shows "Short" rather than a
// bare number; "?" covers a value outside the listed cases.
const char* faultName(BmpFault fault) {
    switch (fault) {
    case BmpFault::None:
        return "None";
    case BmpFault::Headers:
        return "Headers";
    case BmpFault::TooLarge:
        return "TooLarge";
    case BmpFault::Short:
        return "Short";
    case BmpFault::PaletteIndex:
        return "PaletteIndex";
    case BmpFault::RunOutside:
        return "RunOutside";
    case BmpFault::RunUnended:
        return "RunUnended";
    }
    return "?";
}

class EveryKind : public testing::TestWithParam<BmpSample> {};

TEST_P(EveryKind, DecodesToTheColoursItWasMadeWithDotForDot) {
    const BmpSample& s = GetParam();
    // The limits are the printer width and kMaxLogoRows, so every sample must fit within them to
    // decode with BmpFault::None.
    const BmpPicture picture = decodeBmp(s.file, kPrinterWidth, kMaxLogoRows);
    ASSERT_EQ(picture.fault, BmpFault::None) << faultName(picture.fault);
    ASSERT_EQ(picture.width, s.width);
    ASSERT_EQ(picture.height, s.height);
    ASSERT_EQ(picture.pixels.size(), s.pixels.size());
    for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        const BmpColour& got = picture.pixels[i];
        const BmpColour& want = s.pixels[i];
        // The pixels are in rows from the top, so index i is dot (i % width, i / width); for
        // example, i = 10 in a 4-wide picture is (2, 2).
        ASSERT_EQ(got, want) << "pixel (" << i % s.width << ", " << i / s.width << "): got "
                             << int(got.red) << "," << int(got.green) << "," << int(got.blue) << ","
                             << int(got.alpha) << " want " << int(want.red) << ","
                             << int(want.green) << "," << int(want.blue) << "," << int(want.alpha);
    }
}

TEST_P(EveryKind, PrintsEachDotByItsBrightnessFromMemoryAndFromAFile) {
    const BmpSample& s = GetParam();
    std::vector<std::uint8_t> black;
    for (const BmpColour& c : s.pixels)
        black.push_back(printsBlack(c.red, c.green, c.blue, c.alpha) ? 1 : 0);
    const LoadedLogo fromMemory = decodeLogoBitmap(s.file, kPrinterWidth);
    ASSERT_EQ(fromMemory.code, 0);
    EXPECT_EQ(fromMemory.pixels.width, s.width);
    EXPECT_EQ(fromMemory.pixels.height, s.height);
    EXPECT_EQ(fromMemory.pixels.black, black);

    const FileFolder folder;
    const LoadedLogo fromFile =
        loadLogoBitmap(folder.write(s.name + ".bmp", s.file), kPrinterWidth);
    ASSERT_EQ(fromFile.code, 0);
    EXPECT_EQ(fromFile.pixels.black, black);
}

// Each sample's name becomes the test name, so names in the corpus must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Corpus, EveryKind, testing::ValuesIn(test::bmpCorpus()),
                         [](const auto& p) { return p.param.name; });

class BadFiles : public testing::TestWithParam<BmpRefusal> {};

TEST_P(BadFiles, AreRefusedForTheSameReasonEveryTime) {
    const BmpRefusal& r = GetParam();
    // Only TooLarge has its own code; every other fault is reported as a failed load.
    const int code =
        r.fault == BmpFault::TooLarge ? logo_bitmap::kTooLarge : logo_bitmap::kLoadFailed;
    const FileFolder folder;
    const fs::path file = folder.write("bad.bmp", r.file);
    // Three rounds show that neither the decoder nor the loader keeps state that changes the
    // verdict on a second or third try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const BmpPicture picture = decodeBmp(r.file, kPrinterWidth, kMaxLogoRows);
        EXPECT_EQ(faultName(picture.fault), std::string(faultName(r.fault)));
        EXPECT_TRUE(picture.pixels.empty());
        const LoadedLogo loaded = loadLogoBitmap(file, kPrinterWidth);
        EXPECT_EQ(loaded.code, code);
        EXPECT_EQ(faultName(loaded.fault), std::string(faultName(r.fault)));
        EXPECT_TRUE(loaded.pixels.black.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFiles, testing::ValuesIn(test::bmpRefusals()),
                         [](const auto& p) { return p.param.name; });

TEST(LogoBitmap, TheLargestPictureIsTakenAndTheMessagesNameTheSizeAndTheLimit) {
    const std::string largest = test::bmp24(kPrinterWidth, kMaxLogoRows, [](int x, int y) {
        return (x + y) % 2 == 0 ? BmpColour{0, 0, 0, 255} : BmpColour{255, 255, 255, 255};
    });
    const LoadedLogo taken = decodeLogoBitmap(largest, kPrinterWidth);
    ASSERT_EQ(taken.code, 0);
    EXPECT_EQ(taken.pixels.black[0], 1);
    EXPECT_EQ(taken.pixels.black.back(), 1); // 383 + 511 is even

    const LoadedLogo wide = decodeLogoBitmap(largest, kPrinterWidth - 1);
    EXPECT_EQ(wide.code, logo_bitmap::kTooLarge);
    EXPECT_EQ(cp1250ToUtf8(logoBitmapText(wide, kPrinterWidth - 1)),
              "Bitmapa je väčšia ako je dovolené (384 × 512 bodov, najviac 383 × 512).");
    // The size comes from the headers: a file far too short for it is still too large.
    const LoadedLogo absurd = decodeLogoBitmap(
        largest.substr(0, 60).replace(18, 4, "\xA0\x86\x01\x00", 4), kPrinterWidth);
    EXPECT_EQ(absurd.code, logo_bitmap::kTooLarge);
    EXPECT_EQ(cp1250ToUtf8(logoBitmapText(absurd, kPrinterWidth)),
              "Bitmapa je väčšia ako je dovolené (100000 × 512 bodov, najviac 384 × 512).");
    // With the true width the size passes, but the pixel data stops short, so this one is a plain
    // load failure with the generic message.
    const LoadedLogo cut = decodeLogoBitmap(largest.substr(0, 60), kPrinterWidth);
    EXPECT_EQ(cut.code, logo_bitmap::kLoadFailed);
    EXPECT_EQ(cp1250ToUtf8(logoBitmapText(cut, kPrinterWidth)), "Chyba pri načítavaní bitmapy");
}

TEST(LogoBitmap, OnlyARegularFileTheTechnicianMayReadIsRead) {
    const FileFolder folder;
    const std::string picture = test::bmp24(4, 2, [](int, int) { return BmpColour{}; });
    const fs::path locked = folder.write("locked.bmp", picture);
    // Mode 0 does not stop root, so the read is tried as the ordinary user; the lambda returns 0
    // when the expected refusal happens.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(test::runAsOrdinaryUser([&] {
                  return loadLogoBitmap(locked, kPrinterWidth).code == logo_bitmap::kLoadFailed ? 0
                                                                                                : 1;
              }),
              0);
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so the
    // expected code shows a non-regular file is turned away.
    const fs::path fifo = locked.parent_path() / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadLogoBitmap(fifo, kPrinterWidth).code, logo_bitmap::kLoadFailed);
    // A folder, and then a name that does not exist, both end in the same failed-load code.
    EXPECT_EQ(loadLogoBitmap(locked.parent_path(), kPrinterWidth).code, logo_bitmap::kLoadFailed);
    EXPECT_EQ(loadLogoBitmap(locked.parent_path() / "none.bmp", kPrinterWidth).code,
              logo_bitmap::kLoadFailed);
}

} // namespace
} // namespace parvel
