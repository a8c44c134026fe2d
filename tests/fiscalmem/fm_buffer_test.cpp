// The fiscal-memory catalogue, the record buffer's bytes and queries, what the
// read job takes from the printer's answers, and the viewer's widths.

#include "fm_reference_scan.h"

#include "cp1250.h"
#include "fiscalmem/fm_answers.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_viewer_layout.h"
#include "fiscalmem/log_records.h"
#include "jobs/job_engine.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::ReferenceScan;

// One item as appended: the separator byte and the text written after it.
struct Item {
    unsigned char separator;
    std::string text;
};

// Appends the items in order and expects each append to succeed; a refused item fails the test but
// the rest are still appended.
FmRecordBuffer bufferOf(const std::vector<Item>& items) {
    FmRecordBuffer buffer;
    for (const Item& item : items)
        EXPECT_TRUE(buffer.append(item.separator, item.text));
    return buffer;
}

// Copies the raw bytes with their length, so the embedded NUL terminators take part in
// comparisons.
std::string bytesOf(const FmRecordBuffer& buffer) {
    return {reinterpret_cast<const char*>(buffer.bytes().data()), buffer.bytes().size()};
}

std::string textOr(const char* text) {
    return text != nullptr ? text : "<none>";
}

// FS opens a table by its key, GS adds a column key, RS starts a record and US adds a field value
// to it.
constexpr unsigned char FS = 0x1C, GS = 0x1D, RS = 0x1E, US = 0x1F;

TEST(FmRecordBufferTest, ItemsKeepTheirExactByteFormat) {
    const FmRecordBuffer buffer =
        bufferOf({{FS, "T1"}, {GS, "K1"}, {GS, ""}, {RS, "ignored"}, {US, "v1"}, {US, ""}});
    // 17 bytes: FS "T1" NUL is 4, GS "K1" NUL is 4, a bare GS NUL is 2, RS is written alone with
    // its text dropped for 1, US "v1" NUL is 4, and a bare US NUL is 2.
    EXPECT_EQ(bytesOf(buffer), std::string("\x1CT1\0\x1DK1\0\x1D\0\x1E\x1Fv1\0\x1F\0", 17));
    EXPECT_EQ(buffer.length(), 17);

    FmRecordBuffer other;
    // 0x1B lies just below FS, so it is refused and nothing is written.
    EXPECT_FALSE(other.append(0x1B, "x")); // not a separator
    EXPECT_TRUE(other.empty());
    other.append(RS);
    // After release the buffer is empty again, and a count for any table is 0.
    other.release();
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other.recordCount("T1"), 0);
}

TEST(FmRecordBufferTest, SeparatorBytesInsideATextCannotShiftTheColumns) {
    const FmRecordBuffer buffer = bufferOf({{FS, "T"},
                                            {GS, "A"},
                                            {GS, "B"},
                                            {RS, ""},
                                            {US, std::string("x\x1C\x1Dy\x1E\x1Fz")},
                                            {US, "after"}});
    // Each separator byte inside the text becomes '?', so the value keeps its 7 characters and the
    // next US still starts field 2.
    EXPECT_EQ(textOr(buffer.value("T", 1, 1)), "x??y??z");
    EXPECT_EQ(textOr(buffer.value("T", 1, 2)), "after");
    EXPECT_EQ(buffer.recordCount("T"), 1);
    // A NUL ends a text: what follows never was part of it.
    FmRecordBuffer cut;
    cut.append(FS, std::string("T\0junk", 6));
    // Only FS, 'T' and the NUL are kept: 3 bytes instead of 8.
    EXPECT_EQ(cut.length(), 3);
}

TEST(FmRecordBufferTest, TableWithoutRecordsKeepsItsOwnHeader) {
    // A scan for header fields that ran on to the first record would hand
    // the next table's keys to an empty table (and to its file).
    const FmRecordBuffer buffer =
        bufferOf({{FS, "EMPTY"}, {GS, "k1"}, {FS, "NEXT"}, {GS, "x1"}, {GS, "x2"}, {RS, ""}});
    EXPECT_STREQ(buffer.columnKey("EMPTY", 1), "k1");
    // The GS items after FS "NEXT" belong to that table, so EMPTY has one column key only.
    EXPECT_EQ(buffer.columnKey("EMPTY", 2), nullptr);
    EXPECT_EQ(buffer.recordCount("EMPTY"), 0);
    EXPECT_STREQ(buffer.columnKey("NEXT", 2), "x2");
}

// Buffers whose items are out of the usual order: the queries must still
// answer as the scan of the bytes does.
struct ScanCase {
    // Used as the suffix of the instantiated test's name.
    const char* name;
    std::vector<Item> items;
};

class FmQueriesMatchTheScan : public testing::TestWithParam<ScanCase> {};

// Compares every query with a ReferenceScan over the same bytes. Index 0 and indexes past the end
// are included, so the null answers must agree as well as the texts.
void expectSameAnswers(const FmRecordBuffer& buffer, const std::vector<std::string>& keys) {
    const ReferenceScan scan(buffer.bytes());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(buffer.recordCount(key), scan.recordCount(key));
        for (int column = 0; column <= 5; ++column)
            EXPECT_EQ(textOr(buffer.columnKey(key, column)), textOr(scan.columnKey(key, column)))
                << "column " << column;
        for (int record = 0; record <= 4; ++record)
            for (int field = 0; field <= 4; ++field)
                EXPECT_EQ(textOr(buffer.value(key, record, field)),
                          textOr(scan.value(key, record, field)))
                    << "record " << record << " field " << field;
    }
}

TEST_P(FmQueriesMatchTheScan, ForEveryTableRecordAndField) {
    // "" and "C" are queried too, although most layouts have no table by those keys.
    expectSameAnswers(bufferOf(GetParam().items), {"A", "B", "", "C"});
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FmQueriesMatchTheScan,
    testing::Values(
        ScanCase{"TwoTables",
                 {{FS, "A"},
                  {GS, "k1"},
                  {GS, "k2"},
                  {RS, ""},
                  {US, "v1"},
                  {US, "v2"},
                  {RS, ""},
                  {US, "w1"},
                  {FS, "B"},
                  {GS, "x"},
                  {RS, ""},
                  {RS, ""},
                  {US, "y"}}},
        ScanCase{"HeaderFieldAfterARecord",
                 {{FS, "A"}, {GS, "k1"}, {RS, ""}, {GS, "late"}, {US, "v1"}, {US, "v2"}}},
        ScanCase{"SameKeyTwice",
                 {{FS, "A"},
                  {GS, "k1"},
                  {RS, ""},
                  {US, "1"},
                  {FS, "A"},
                  {GS, "k2"},
                  {RS, ""},
                  {US, "2"},
                  {RS, ""}}},
        ScanCase{"ItemsOutsideAnyTable",
                 {{RS, ""}, {US, "o"}, {GS, "g"}, {FS, "A"}, {US, "early"}, {RS, ""}, {US, "v"}}},
        ScanCase{"EmptyTexts", {{FS, ""}, {GS, ""}, {RS, ""}, {US, ""}, {FS, "B"}}},
        ScanCase{"NoRecords", {{FS, "A"}, {GS, "k1"}, {GS, "k2"}, {FS, "B"}, {RS, ""}}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(FmRecordBufferTest, RandomBuffersAnswerAsTheScan) {
    // The fixed seed makes each run build the same 200 buffers.
    std::mt19937 random(20151208);
    const std::string keys[] = {"A", "B", "C"};
    for (int round = 0; round < 200; ++round) {
        FmRecordBuffer buffer;
        // 0 to 39 items per buffer, so empty buffers occur as well.
        const int items = static_cast<int>(random() % 40);
        for (int i = 0; i < items; ++i) {
            // Picks one of the four separators, FS through US.
            const auto separator = static_cast<unsigned char>(FS + random() % 4);
            const std::string text =
                separator == FS ? keys[random() % 3] : std::string(random() % 3, 'a' + i % 26);
            buffer.append(separator, text);
        }
        SCOPED_TRACE(round);
        expectSameAnswers(buffer, {"A", "B", "C"});
    }
}

TEST(FmRecordBufferTest, ProgramBufferIsMirroredInTheJobState) {
    // Empties the program-wide buffer first, so earlier tests leave nothing behind.
    fmRelease();
    // With no table given, column 0 answers "NUM" and column 1 answers null.
    EXPECT_EQ(std::string(fmColumnKey(nullptr, 0)), "NUM");
    EXPECT_EQ(fmColumnKey(nullptr, 1), nullptr);
    EXPECT_EQ(fmRecordCount("FP_FMTI_VAT"), 0);
    EXPECT_TRUE(fmAppend(FS, "FP_FMTI_RESET"));
    EXPECT_TRUE(fmAppend(GS, "FM_MR_DATE"));
    EXPECT_TRUE(fmAppend(RS, nullptr));
    EXPECT_TRUE(fmAppend(US, "01.02.2024"));
    // FS plus 13 characters plus NUL is 15, GS plus 10 plus NUL is 12, the bare RS is 1, and US
    // plus 10 plus NUL is 12: 40 in all.
    EXPECT_EQ(jobState().fmLength, 15 + 12 + 1 + 12);
    // Skipping the FS byte leaves the NUL-terminated table key.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(jobState().fmBytes) + 1), "FP_FMTI_RESET");
    EXPECT_EQ(std::string(fmValue("FP_FMTI_RESET", 1, 1)), "01.02.2024");
    EXPECT_EQ(fmRecordCount("FP_FMTI_VAT"), 0); // a table that was not read
    fmRelease();
    EXPECT_EQ(jobState().fmBytes, nullptr);
    EXPECT_EQ(jobState().fmLength, 0);
}

TEST(FmCatalogueTest, TenTablesWithTheirColumnsAndLabels) {
    ASSERT_EQ(fmTableCount(), 10);
    // Column counts of the ten tables, in catalogue order.
    const int columns[] = {4, 18, 4, 18, 33, 7, 6, 6, 6, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fmColumnCount(i), columns[i]) << kFmTables[i].key;
    EXPECT_STREQ(kFmTables[4].key, "FP_FMTI_Z_REPORT");
    // Titles are held in CP1250, so the expected text is converted from UTF-8.
    EXPECT_EQ(fmTableTitle(4), utf8ToCp1250("Tabuľka pre záznamy denných uzávierok"));
    EXPECT_EQ(fmTableAt(10), nullptr);
    EXPECT_EQ(fmColumnWidth(4, 0), 35);
    EXPECT_EQ(fmColumnWidth(4, 32), 210);

    EXPECT_EQ(fmFieldLabel("NUM"), utf8ToCp1250("P.č."));
    EXPECT_EQ(fmFieldLabel("FM_FMDSC_UNPLGTIME"), utf8ToCp1250("Čas odpojenia"));
    EXPECT_EQ(fmFieldLabel("FM_ZRPT_VAT_NUM"),
              utf8ToCp1250("Číslo posledného záznamu daň.skupiny"));
    // A key without a label comes back unchanged. Lookup is case-sensitive, and a null key gives
    // an empty string.
    EXPECT_STREQ(fmFieldLabel("FM_NEW_FIELD"), "FM_NEW_FIELD");
    EXPECT_STREQ(fmFieldLabel("fm_zrpt_date"), "fm_zrpt_date"); // exact case only
    EXPECT_STREQ(fmFieldLabel(nullptr), "");
}

TEST(FmAnswersTest, ItemsOfTheSecondFieldOneEachForEverySemicolonAndOne) {
    FmRecordBuffer buffer;
    buffer.append(FS, "T");
    // Only the second tab field is used. "A;;B" splits into A, an empty item and B, and the third
    // field is dropped.
    ASSERT_TRUE(appendFmItems(buffer, GS, "1\tA;;B\tignored"));
    EXPECT_EQ(buffer.headerCount(0), 3);
    EXPECT_STREQ(buffer.columnKey(0, 2), "");
    buffer.append(RS);
    // With no second field, a single empty value is appended, so field 2 is null.
    ASSERT_TRUE(appendFmItems(buffer, US, "no second field"));
    EXPECT_STREQ(buffer.value(0, 1, 1), "");
    EXPECT_EQ(buffer.value(0, 1, 2), nullptr);
    buffer.append(RS);
    ASSERT_TRUE(appendFmItems(buffer, US, "1\t" + std::string(9000, 'x') + ";y"));
    // The 9000-character item is cut to kFmItemSize - 1 characters, and the text after the
    // semicolon still becomes its own item.
    EXPECT_EQ(std::strlen(buffer.value(0, 2, 1)), kFmItemSize - 1);
    EXPECT_STREQ(buffer.value(0, 2, 2), "y");
}

TEST(FmAnswersTest, RecordCountIsAWholeNumberFromZeroUp) {
    // Only plain digits are accepted, optionally followed by a tab and more text. A sign, a
    // leading space, an empty answer or a value past the int64 range gives no count.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12", 12},
        {"0", 0},
        {"12\tmore", 12},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"-1", std::nullopt},
        {" 12", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1000000000000", 1000000000000},
    };
    for (const auto& [answer, count] : cases)
        EXPECT_EQ(parseFmRecordCount(answer), count) << answer;

    FmRecordBuffer buffer;
    buffer.append(FS, "T");
    EXPECT_TRUE(fmRecordsFit(buffer, 5));
    EXPECT_FALSE(fmRecordsFit(buffer, 1000000000000));
    // A count one higher than the bytes left in the buffer is refused, as is a negative count.
    EXPECT_FALSE(fmRecordsFit(buffer, FmRecordBuffer::kMaxLength - buffer.length() + 1));
    EXPECT_FALSE(fmRecordsFit(buffer, -1));
}

TEST(LogRecordsTest, AnswerBecomesOneLineWithItsNumberAsReceived) {
    // The number is kept as received, so -1 stays -1. The line is the number, a dot, the
    // tab-joined fields and CRLF.
    const LogAnswer last = parseLogAnswer("-1\t12.05.2024 10:00:00\tZAPNUTIE\tZapnutie");
    EXPECT_EQ(last.number, -1);
    EXPECT_EQ(logLine(last), "-1.\t12.05.2024 10:00:00\tZAPNUTIE\tZapnutie\r\n");
    EXPECT_EQ(parseLogAnswer("007\ta").number, 7);
    // Missing fields become empty, so a bare number still gives three tabs.
    EXPECT_EQ(logLine(parseLogAnswer("7")), "7.\t\t\t\r\n");
    // A number field that is not numeric, or an empty answer, gives 0.
    EXPECT_EQ(parseLogAnswer("abc\tx\ty\tz").number, 0);
    EXPECT_EQ(parseLogAnswer("").number, 0);
    const LogAnswer longOne = parseLogAnswer("5\t" + std::string(600, 'x'));
    EXPECT_EQ(longOne.fields[1].size(), kLogFieldSize - 1);
}

TEST(FmViewerLayoutTest, NarrowTablesGetTheSpareWidthWideOnesStopAt800) {
    // The 205 spare pixels up to 500 go to the three later columns as 67, 67 and 66. The first
    // column stays at 35.
    const FmViewerLayout first = fmViewerLayout(0); // 35 + 65 + 45 + 150 = 295
    EXPECT_EQ(first.listWidth, 500);
    EXPECT_EQ(first.columnWidths, (std::vector<int>{35, 132, 112, 216}));

    const FmViewerLayout zReports = fmViewerLayout(4);
    // The catalogue widths of table 4 add up to more than 800, so the list is capped at 800.
    EXPECT_EQ(zReports.listWidth, 800);
    ASSERT_EQ(zReports.columnWidths.size(), 33u);
    int catalogue = 0;
    for (int i = 0; i < 33; ++i)
        catalogue += fmColumnWidth(4, i);
    EXPECT_GT(catalogue, 800);
    // The columns are not scaled down to fit: their widths add up to the catalogue total less 5.
    EXPECT_EQ(std::accumulate(zReports.columnWidths.begin(), zReports.columnWidths.end(), 0),
              catalogue - 5);
    EXPECT_EQ(zReports.columnWidths[0], 35);
}

} // namespace
} // namespace parvel
