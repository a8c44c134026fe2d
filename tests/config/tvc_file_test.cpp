// Configuration files: the writer byte for byte against a fixture, the round
// trip, and the reader against hostile files.

#include "config/config_layouts.h"
#include "config/tvc_file.h"
#include "cp1250.h"
#include "decimal_comma.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>

namespace parvel {
namespace {

using namespace std::string_literals;

std::string cp(const char* utf8) {
    return utf8ToCp1250(utf8);
}

std::string fixture(const char* name) {
    // Read in binary mode, so the CR LF line endings are compared unchanged. A missing file yields
    // an empty string and fails the comparison.
    std::ifstream in(std::string(CONFIG_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The set behind data/configured_set.tvc.
ConfigurationSet configuredSet() {
    ConfigurationSet set;
    resetToNewSet(set);
    copyField(set.vatId, "SK2020123456");
    copyField(set.dkp, "88812345678901234");
    set.vatRate[0] = 20.0;
    set.vatFlag[0] = kVatNormal;
    // 9.999 is written as 10.00, which is why the round trip expects 10.0 for this rate.
    set.vatRate[1] = 9.999;
    set.vatFlag[1] = kVatNormal;
    set.vatRate[2] = 0.0;
    set.vatFlag[2] = kVatNotTaxable;
    set.vatCount = 3; // every pair is written whatever the count
    copyField(set.headerLine[0], "Potraviny Tatra");
    copyField(set.headerLine[1], " ");
    copyField(set.headerLine[2], cp("Hlavná 12, Žilina"));
    // Index 19 is the last trailer line, so the writer's full range is exercised.
    copyField(set.trailerLine[19], cp("Ďakujeme za nákup"));
    // Every kind of line break: CR LF, LF, LF CR and a lone CR.
    copyField(set.serviceInfo, cp("SN Tervo: TV2000147\r\nModel: FP-200\nIné: áno\n\r\r"));
    return set;
}

std::string written(const ConfigurationSet& set) {
    std::ostringstream out;
    writeTvc(set, out);
    return out.str();
}

int read(const std::string& bytes, ConfigurationSet& set) {
    std::istringstream in(bytes);
    return readTvc(in, set);
}

TEST(TvcWriter, WritesTheFixtureByteForByteUnderADecimalCommaLocale) {
    test::DecimalCommaLocale locale;
    ASSERT_DECIMAL_COMMA(locale);
    EXPECT_EQ(written(configuredSet()), fixture("configured_set.tvc"));
}

TEST(TvcWriter, EmptyIdentifiersAndServiceTextLeaveTheirSectionsOut) {
    ConfigurationSet set;
    resetToNewSet(set);
    const std::string text = written(set);
    EXPECT_EQ(text.find("# Store Fiscal ID"), std::string::npos);
    EXPECT_EQ(text.find("# Unique ID"), std::string::npos);
    EXPECT_EQ(text.find("INFO="), std::string::npos);
    // Without a VAT ID or DKP, the rate block runs straight into the header section, and rate 30
    // keeps the new set's 100.00 with flag 3.
    EXPECT_NE(text.find("VAT_RATE_30=100.00\r\nVAT_FLAG_30=3\r\n\r\n# Text Header"),
              std::string::npos);
    // A file with no service text ends with the empty Additional information section: 30 bytes,
    // made of CR LF, the 24-character title, then two CR LFs.
    EXPECT_EQ(text.substr(text.size() - 30), "\r\n# Additional information\r\n\r\n");
}

TEST(TvcReader, ReadsBackWhatWasWritten) {
    const ConfigurationSet original = configuredSet();
    ConfigurationSet set;
    resetToNewSet(set);
    // The counts are preset to values the file cannot hold, to show that reading leaves them
    // untouched.
    set.vatCount = 7;
    set.headerCount = 9;
    ASSERT_EQ(read(written(original), set), 0);
    EXPECT_EQ(set.vatCount, 7) << "the counts are the printer's";
    EXPECT_EQ(set.headerCount, 9);
    for (int i = 0; i < kMaxVatRates; ++i) {
        EXPECT_DOUBLE_EQ(set.vatRate[i], i == 1 ? 10.0 : original.vatRate[i]) << i;
        EXPECT_EQ(set.vatFlag[i], original.vatFlag[i]) << i;
    }
    for (int i = 0; i < kMaxTextLines; ++i) {
        EXPECT_EQ(fieldView(set.headerLine[i]), fieldView(original.headerLine[i])) << i;
        EXPECT_EQ(fieldView(set.trailerLine[i]), fieldView(original.trailerLine[i])) << i;
    }
    EXPECT_EQ(fieldView(set.vatId), "SK2020123456");
    EXPECT_EQ(fieldView(set.dkp), "88812345678901234");
    // Each line break comes back as CR LF: no service text line became a key.
    EXPECT_EQ(fieldView(set.serviceInfo),
              cp("SN Tervo: TV2000147\r\nModel: FP-200\r\nIné: áno\r\n\r\n"));
}

// A file and what it does to a new set.
struct HostileFile {
    const char* name;
    std::string bytes;
    int code;
    std::function<void(const ConfigurationSet&)> check;
};

void PrintTo(const HostileFile& file, std::ostream* os) {
    *os << file.name;
}

std::string utf16le(const std::u16string& text) {
    // Writes a little-endian BOM, then the low byte and the high byte of each UTF-16 unit.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The key pushes this line past kTvcLineLimit, and it has no line end, so the text that follows is
// glued onto it.
const std::string kOversized = "LOGO_LINE_1=" + std::string(kTvcLineLimit, 'x');

const HostileFile kHostileFiles[] = {
    {"TruncatedLastLine", "VAT_RATE_1=5\r\nVAT_RATE_2=7", 0,
     [](const ConfigurationSet& s) {
         EXPECT_DOUBLE_EQ(s.vatRate[0], 5.0);
         // The last line has no line end and is still read: rate 1 is 5 and rate 2 becomes 7 only
         // if that final line counts. The expectation of 100 shows that the truncated final line
         // is dropped.
         EXPECT_DOUBLE_EQ(s.vatRate[1], 100.0);
     }},
    {"Utf8WithBom", "\xEF\xBB\xBFTPN=SK1\r\nLOGO_LINE_1=Čerstvé pečivo\r\n", 0,
     [](const ConfigurationSet& s) {
         EXPECT_EQ(fieldView(s.vatId), "SK1");
         EXPECT_EQ(fieldView(s.headerLine[0]), cp("Čerstvé pečivo"));
     }},
    {"Utf16WithBom", utf16le(u"UID=123\r\nTRAIL_LINE_2=Ďakujeme\r\nVAT_RATE_1=21.5\r\n"), 0,
     [](const ConfigurationSet& s) {
         EXPECT_EQ(fieldView(s.dkp), "123");
         EXPECT_EQ(fieldView(s.trailerLine[1]), cp("Ďakujeme"));
         EXPECT_DOUBLE_EQ(s.vatRate[0], 21.5);
     }},
    {"NulAndTabInsideValues", "LOGO_LINE_1=AB\0CD\tEF\r\nUID=12\t34\r\n"s, 0,
     [](const ConfigurationSet& s) {
         EXPECT_EQ(fieldView(s.headerLine[0]), "AB CD EF");
         EXPECT_EQ(fieldView(s.dkp), "12 34");
     }},
    {"OversizedLineIsSkippedWhole", kOversized + "VAT_RATE_1=55\r\nLOGO_LINE_2=ok\r\n", 0,
     [](const ConfigurationSet& s) {
         EXPECT_EQ(fieldView(s.headerLine[0]), "");
         // The reader skips the over-long line up to its real line end, so VAT_RATE_1=55, which is
         // glued onto it, is never applied.
         EXPECT_DOUBLE_EQ(s.vatRate[0], 100.0) << "the tail of a long line is no line";
         EXPECT_EQ(fieldView(s.headerLine[1]), "ok");
     }},
    {"HugeEntryNumbers",
     "VAT_RATE_4294967297=55\r\nVAT_FLAG_4294967297=0\r\nLOGO_LINE_99999999999999999999=x\r\n"
     "VAT_RATE_-1=7\r\n",
     0,
     [](const ConfigurationSet& s) {
         // 4294967297 is 2^32 + 1 and would wrap to entry 1 in 32 bits; like the entry of -1, it
         // is ignored instead, so entry 1 keeps its defaults.
         EXPECT_DOUBLE_EQ(s.vatRate[0], 100.0);
         EXPECT_EQ(s.vatFlag[0], kVatUnused);
         EXPECT_EQ(fieldView(s.headerLine[0]), "");
     }},
    {"RateInfinity", "VAT_RATE_1=5\r\nVAT_RATE_2=inf\r\nVAT_RATE_3=6\r\n", 3029,
     [](const ConfigurationSet& s) {
         // Rate 2 stops reading with 3029: rate 1 was already applied, and rate 3 is never
         // reached.
         EXPECT_DOUBLE_EQ(s.vatRate[0], 5.0) << "lines before the error stay";
         EXPECT_DOUBLE_EQ(s.vatRate[1], 100.0);
         EXPECT_DOUBLE_EQ(s.vatRate[2], 100.0);
     }},
    {"RateNan", "VAT_RATE_1=nan\r\n", 3029, {}},
    {"RateOverflowing", "VAT_RATE_1=1e999\r\n", 3029, {}},
    {"RatesClampedAsTheEditorClamps", "VAT_RATE_1=-5\r\nVAT_RATE_2=150\r\nVAT_RATE_3=x\r\n", 0,
     [](const ConfigurationSet& s) {
         // Out-of-range rates are clamped into 0 to 100, and text that is not a number reads as 0.
         EXPECT_DOUBLE_EQ(s.vatRate[0], 0.0);
         EXPECT_DOUBLE_EQ(s.vatRate[1], 100.0);
         EXPECT_DOUBLE_EQ(s.vatRate[2], 0.0);
     }},
    {"FlagsOutsideTheirRangeAreUnused", "VAT_FLAG_2=7\r\nVAT_FLAG_3=0\r\n", 0,
     [](const ConfigurationSet& s) {
         EXPECT_EQ(s.vatFlag[1], kVatUnused);
         // Flag 0 is kept as kVatNormal, while 7 lies outside the range and becomes kVatUnused.
         EXPECT_EQ(s.vatFlag[2], kVatNormal);
     }},
    {"FlagNotANumber", "VAT_FLAG_2=x\r\n", 3028, {}},
    {"RateWithoutEntryNumber", "VAT_RATE_=10\r\n", 3029, {}},
    {"LineEntryZero", "LOGO_LINE_0=x\r\n", 3030, {}},
    {"IgnoredLines",
     " VAT_RATE_1=5\r\nvat_rate_1=5\r\n#VAT_RATE_1=5\r\nVAT_RATE_31=10\r\nUIDX=1\r\n\r\n"
     "VAT_RATE_1\r\n",
     0, [](const ConfigurationSet& s) { EXPECT_DOUBLE_EQ(s.vatRate[0], 100.0); }},
    {"LinesAreCutAndMayBeEmpty",
     "LOGO_LINE_2=text\r\nLOGO_LINE_2=\r\nTRAIL_LINE_1=" + std::string(90, 'y') +
         "\nTPN=" + std::string(40, 'z') + "\r\n",
     0,
     [](const ConfigurationSet& s) {
         // A later entry for the same line replaces the earlier one, even when it is empty.
         EXPECT_EQ(fieldView(s.headerLine[1]), "");
         EXPECT_EQ(fieldView(s.trailerLine[0]), std::string(70, 'y'));
         // A bare LF also ends a line. Trailer lines are cut to 70 bytes and the VAT ID to 29.
         EXPECT_EQ(fieldView(s.vatId), std::string(29, 'z'));
     }},
};

class TvcHostileTest : public ::testing::TestWithParam<HostileFile> {};

TEST_P(TvcHostileTest, ReadsWhatItCanAndStopsAtWhatItMustNot) {
    ConfigurationSet set;
    resetToNewSet(set);
    // Each file is read into a freshly reset set, so a field that no line touched still shows the
    // new set's default.
    EXPECT_EQ(read(GetParam().bytes, set), GetParam().code);
    if (GetParam().check)
        GetParam().check(set);
}

INSTANTIATE_TEST_SUITE_P(Files, TvcHostileTest, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& file) { return std::string(file.param.name); });

// A stream whose device fails after some bytes, as a file on a dying disk.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        // The whole text is in the get area from the start, so underflow is called only once it is
        // used up.
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    // The stream gets an exception instead of end of file, so reaching the end of the bytes looks
    // like a failing device.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string bytes_;
};

TEST(TvcReader, AReadFailureBeforeTheEndIs3024) {
    FailingBuffer buffer("VAT_RATE_1=5\r\nVAT_RA");
    std::istream in(&buffer);
    ConfigurationSet set;
    resetToNewSet(set);
    // The failure surfaces as 3024. The complete first line was already applied, and the broken
    // VAT_RA tail was not.
    EXPECT_EQ(readTvc(in, set), 3024);
    EXPECT_DOUBLE_EQ(set.vatRate[0], 5.0);
}

} // namespace
} // namespace parvel
