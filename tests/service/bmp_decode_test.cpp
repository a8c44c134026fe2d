// The one BMP decoder of the logos: every kind of file the tests make decodes
// to the pixels it was made with, dot for dot; every bad file is refused with
// the same reason each time.

#include "bmp_corpus.h"

#include "service/bmp_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace parvel::test {
void PrintTo(const BmpSample& s, std::ostream* os) {
    *os << s.name;
}
void PrintTo(const BmpRefusal& r, std::ostream* os) {
    *os << r.name;
}
} // namespace parvel::test

namespace parvel {
namespace {

using test::BmpRefusal;
using test::BmpSample;

constexpr int kPrinterWidth = 384;
constexpr int kMaxRows = 512;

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
    const BmpPicture picture = decodeBmp(s.file, kPrinterWidth, kMaxRows);
    ASSERT_EQ(picture.fault, BmpFault::None) << faultName(picture.fault);
    ASSERT_EQ(picture.width, s.width);
    ASSERT_EQ(picture.height, s.height);
    ASSERT_EQ(picture.pixels.size(), s.pixels.size());
    for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        const BmpColour& got = picture.pixels[i];
        const BmpColour& want = s.pixels[i];
        ASSERT_EQ(got, want) << "pixel (" << i % s.width << ", " << i / s.width << "): got "
                             << int(got.red) << "," << int(got.green) << "," << int(got.blue) << ","
                             << int(got.alpha) << " want " << int(want.red) << ","
                             << int(want.green) << "," << int(want.blue) << "," << int(want.alpha);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, EveryKind, testing::ValuesIn(test::bmpCorpus()),
                         [](const auto& p) { return p.param.name; });

class BadFiles : public testing::TestWithParam<BmpRefusal> {};

TEST_P(BadFiles, AreRefusedForTheSameReasonEveryTime) {
    const BmpRefusal& r = GetParam();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const BmpPicture picture = decodeBmp(r.file, kPrinterWidth, kMaxRows);
        EXPECT_EQ(faultName(picture.fault), std::string(faultName(r.fault)));
        EXPECT_TRUE(picture.pixels.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFiles, testing::ValuesIn(test::bmpRefusals()),
                         [](const auto& p) { return p.param.name; });

} // namespace
} // namespace parvel
