// The logo page and its bitmap conversion as a technician meets them: bitmaps
// built in the test at every usual colour depth, hostile files through the
// file dialog, and a logo written, programmed and test-printed on tervo-sim.

#include "bmp_builder.h"
#include "job_test_support.h"
#include "modal_steps.h"
#include "ordinary_user.h"
#include "service_test_support.h"

#include "app/page_links_ui.h"
#include "cp1250.h"
#include "fake_printer.h"
#include "scripted_file_dialogs.h"
#include "service/logo_bitmap_ui.h"
#include "service/logo_page.h"
#include "service/logo_preview_dialog.h"
#include "service/logo_rows.h"
#include "sim_process.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::BmpLayout;
using test::buildBmp;
using test::click;
using test::child;
using test::FakePrinter;
using test::JobHarness;
using test::Rgb;
using test::ScriptedFileDialogs;
using test::SimProcess;
namespace ids = logo_page;

// Colours with what they must print as: brightness below 128 is black.
struct Ink {
    Rgb colour;
    bool black;
};
const std::vector<Ink> kInks = {
    {{255, 255, 255}, false}, {{0, 0, 0}, true},         {{255, 0, 0}, true},
    {{255, 255, 0}, false},   {{0, 255, 0}, true},       {{0, 255, 8}, false},
    {{0, 0, 255}, true},      {{128, 128, 128}, false},  {{127, 127, 127}, true},
};

std::vector<Rgb> inkColours() {
    std::vector<Rgb> colours;
    for (const Ink& ink : kInks)
        colours.push_back(ink.colour);
    return colours;
}

// A pattern that puts every ink at every bit position of a byte.
int inkAt(int x, int y) {
    return (x + 3 * y) % static_cast<int>(kInks.size());
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The row texts of a picture whose pixel (x, y) is black when `black(x, y)`.
std::vector<std::string> expectedRows(int logo, int width, int height,
                                      const std::function<bool(int, int)>& black) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row = std::to_string(logo) + "\t" + std::to_string(y + 1) + "\t";
        for (int x0 = 0; x0 < width; x0 += 8) {
            int byte = 0;
            for (int x = x0; x < x0 + 8 && x < width; ++x)
                byte |= black(x, y) ? 0x80 >> (x - x0) : 0;
            static const char kHex[] = "0123456789ABCDEF";
            row += kHex[byte >> 4];
            row += kHex[byte & 15];
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> encodedRows(const LogoPixels& pixels, int logo) {
    LogoRows rows;
    EXPECT_TRUE(rows.encode(pixels, logo));
    std::vector<std::string> texts;
    for (int i = 0; i < rows.count(); ++i)
        texts.emplace_back(rows.row(i));
    return texts;
}

BmpLayout smallPicture() {
    BmpLayout layout;
    layout.width = 16;
    layout.height = 8;
    layout.bits = 24;
    return layout;
}

std::string smallPictureFile() {
    return buildBmp(smallPicture(), {{0, 0, 0}, {255, 255, 255}},
                    [](int x, int y) { return (x + y) % 2; });
}

struct Depth {
    const char* name;
    int bits;
    bool topDown;
    bool invertedPalette; // 1 bit: index 0 is white
};
void PrintTo(const Depth& d, std::ostream* os) {
    *os << d.name;
}

// A 13 × 5 picture at depth `d` (rows padded in the file, a part byte in
// the printer's row); `black` says which pixels must print black.
std::string depthPicture(const Depth& d, std::function<bool(int, int)>& black) {
    BmpLayout layout;
    layout.width = 13;
    layout.height = 5;
    layout.bits = d.bits;
    layout.topDown = d.topDown;
    if (d.bits == 1) {
        // Only the colours count, never the palette index.
        layout.palette = d.invertedPalette ? std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}}
                                         : std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}};
        black = [](int x, int y) { return (x * y + x) % 3 == 0; };
        const int blackIndex = d.invertedPalette ? 1 : 0;
        auto isBlack = black;
        return buildBmp(layout, {}, [=](int x, int y) { return isBlack(x, y) ? blackIndex : 1 - blackIndex; });
    }
    if (d.bits <= 8) {
        // The inks at the end of a palette whose first entries are unused.
        layout.palette.assign(static_cast<std::size_t>(1 << d.bits) - kInks.size(), Rgb{0, 0, 0});
        for (const Ink& ink : kInks)
            layout.palette.push_back(ink.colour);
    }
    const int first = d.bits <= 8 ? (1 << d.bits) - static_cast<int>(kInks.size()) : 0;
    black = [](int x, int y) { return kInks[static_cast<std::size_t>(inkAt(x, y))].black; };
    return buildBmp(layout, inkColours(), [&](int x, int y) { return first + inkAt(x, y); });
}

const Depth kDepths[] = {
    {"OneBit", 1, false, false},         {"OneBitInverted", 1, false, true},
    {"OneBitTopDown", 1, true, true},    {"FourBits", 4, false, false},
    {"EightBits", 8, false, false},      {"EightBitsTopDown", 8, true, false},
    {"TwentyFourBits", 24, false, false}, {"TwentyFourBitsTopDown", 24, true, false},
    {"ThirtyTwoBits", 32, false, false},  {"ThirtyTwoBitsTopDown", 32, true, false}};

class BitmapDepths : public testing::TestWithParam<Depth> {};

TEST_P(BitmapDepths, EveryPixelPrintsByItsBrightness) {
    QTemporaryDir dir;
    std::function<bool(int, int)> black;
    const std::string file = depthPicture(GetParam(), black);
    const LoadedLogo loaded = loadLogoBitmap(writeFile(dir, "logo.bmp", file), 384);
    ASSERT_EQ(loaded.code, 0);
    EXPECT_EQ(encodedRows(loaded.pixels, 2), expectedRows(2, 13, 5, black));
}

INSTANTIATE_TEST_SUITE_P(Files, BitmapDepths, testing::ValuesIn(kDepths),
                         [](const auto& d) { return std::string(d.param.name); });

TEST(BitmapEdges, TheMaximumWidthAndHeightAreTakenOneMoreIsNot) {
    QTemporaryDir dir;
    auto load = [&](int width, int height) {
        BmpLayout layout;
        layout.width = width;
        layout.height = height;
        layout.bits = 1;
        layout.palette = {{0, 0, 0}, {255, 255, 255}};
        return loadLogoBitmap(
            writeFile(dir, "edge.bmp", buildBmp(layout, {}, [](int x, int) { return x % 2; })), 384);
    };
    const LoadedLogo widest = load(384, 512);
    ASSERT_EQ(widest.code, 0);
    EXPECT_EQ(widest.pixels.width, 384);
    EXPECT_EQ(widest.pixels.height, 512);
    std::string alternate;
    for (int i = 0; i < 48; ++i)
        alternate += "AA";
    EXPECT_EQ(encodedRows(widest.pixels, 1).back(), "1\t512\t" + alternate);
    EXPECT_EQ(load(1, 1).code, 0) << "a file shorter than the largest headers";
    EXPECT_EQ(load(385, 1).code, logo_bitmap::kTooLarge);
    EXPECT_EQ(load(1, 513).code, logo_bitmap::kTooLarge);
}

TEST(BitmapEdges, AFileTheTechnicianMayNotReadIsRefused) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = writeFile(dir, "locked.bmp", smallPictureFile());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(test::runAsOrdinaryUser([&] {
                  return loadLogoBitmap(path, 384).code == logo_bitmap::kLoadFailed ? 0 : 1;
              }),
              0);
}

// A page on a printer that reports its logo memory, with the file dialog
// answered by the test and the messages recorded.
class LogoPageFake : public ::testing::Test {
protected:
    void SetUp() override {
        printer.on("gP", "30", {0, "30\t32768"});
        printer.on("gP", "31", {0, "31\t32768"});
    }
    // The maximum width figures the printer answers, one per read, the last one from then on.
    void widths(std::initializer_list<const char*> figures) {
        for (const char* figure : figures)
            printer.on("gP", "32", {0, std::string("32\t") + figure});
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const auto& message : harness.messages())
            all.push_back(message.title);
        return all;
    }
    int logoCommands() const {
        int n = 0;
        for (const std::string& sent : printer.sent())
            n += sent.rfind("sB", 0) == 0 ? 1 : 0;
        return n;
    }

    FakePrinter printer;
    JobHarness harness;
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
    LogoPage page;
};

struct Hostile {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    const char* title;
};
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

const Hostile kHostile[] = {
    {"ClaimsHundredThousandSquared",
     [](const QTemporaryDir& dir) {
         BmpLayout layout = smallPicture();
         layout.claimedWidth = 100000;
         layout.claimedHeight = 100000;
         return writeFile(dir, "huge.bmp", buildBmp(layout, {{0, 0, 0}}, [](int, int) { return 0; }));
     },
     "Chyba 3014"},
    {"TruncatedPixels",
     [](const QTemporaryDir& dir) {
         const std::string whole = smallPictureFile();
         return writeFile(dir, "cut.bmp", whole.substr(0, whole.size() - 10));
     },
     "Chyba 3013"},
    {"PngRenamedBmp",
     [](const QTemporaryDir& dir) {
         QImage image(16, 8, QImage::Format_RGB32);
         image.fill(Qt::black);
         const QString path = dir.filePath("picture.bmp");
         image.save(path, "PNG");
         return path;
     },
     "Chyba 3013"},
    {"Fifo",
     [](const QTemporaryDir& dir) {
         const QString path = dir.filePath("pipe.bmp");
         ::mkfifo(QFile::encodeName(path).constData(), 0600);
         return path;
     },
     "Chyba 3013"},
    {"Folder", [](const QTemporaryDir& dir) { return dir.path(); }, "Chyba 3013"},
    {"Missing", [](const QTemporaryDir& dir) { return dir.filePath("none.bmp"); }, "Chyba 3013"},
    {"Empty", [](const QTemporaryDir& dir) { return writeFile(dir, "empty.bmp", ""); },
     "Chyba 3013"},
};

class HostileFiles : public LogoPageFake, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileFiles, GiveTheirMessageAndSendNothing) {
    widths({"384"});
    dialogs.answerOpen(GetParam().make(dir));
    click(&page, ids::kWriteLogo);
    EXPECT_EQ(titles(), std::vector<std::string>{GetParam().title});
    EXPECT_EQ(logoCommands(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, testing::ValuesIn(kHostile),
                         [](const auto& h) { return std::string(h.param.name); });

TEST_F(LogoPageFake, AnUnbelievableWidthStopsBeforeTheFileDialog) {
    // Too wide, negative, no number at all, a number with more behind it.
    widths({"10001", "-1", "abc", "384px", "384"});
    for (int i = 0; i < 4; ++i)
        click(&page, ids::kWriteLogo);
    EXPECT_EQ(titles(), (std::vector<std::string>(4, "Chyba 3012")));
    EXPECT_TRUE(dialogs.asked().empty());

    // A cancelled file dialog: no message, nothing sent.
    click(&page, ids::kWriteLogo);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].request.defaultSuffix, "bmp");
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_EQ(logoCommands(), 0);
}

std::unique_ptr<char[]> noRow(std::size_t) {
    return nullptr;
}

TEST_F(LogoPageFake, ARowThatCannotBeAllocatedIsReportedAndNothingIsSent) {
    widths({"384"});
    dialogs.answerOpen(writeFile(dir, "logo.bmp", smallPictureFile()));
    const RowAllocator previous = setRowAllocator(&noRow);
    click(&page, ids::kWriteLogo);
    setRowAllocator(previous);
    EXPECT_EQ(titles(), std::vector<std::string>{"Chyba 3013"});
    EXPECT_EQ(logoCommands(), 0);
}

// The rows of "sB" after the logo's header, as the printer got them.
std::vector<std::string> rowsSent(const FakePrinter& printer) {
    std::vector<std::string> rows;
    for (const std::string& sent : printer.sent())
        if (sent.rfind("sB ", 0) == 0 && sent.find("\t0\t") == std::string::npos)
            rows.push_back(sent.substr(3));
    return rows;
}

void clickNamed(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class PreviewOfDepths : public LogoPageFake, public testing::WithParamInterface<Depth> {};

TEST_P(PreviewOfDepths, ShowsDotForDotTheRowsThatAreSent) {
    widths({"384"});
    std::function<bool(int, int)> black;
    dialogs.answerOpen(writeFile(dir, "logo.bmp", depthPicture(GetParam(), black)));
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(1);
    test::ModalSteps steps;
    QImage shown;
    QString memory;
    steps.then([&](QWidget* dialog) {
        auto* preview = qobject_cast<LogoPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr);
        shown = preview->picture();
        memory = dialog->findChild<QLabel*>(QString::fromLatin1(logo_preview::kMemory))->text();
        clickNamed(dialog, logo_preview::kWrite);
    });
    click(&page, ids::kWriteLogo);
    ASSERT_TRUE(steps.done());
    ASSERT_EQ(shown.size(), QSize(13, 5));
    const auto shownBlack = [&](int x, int y) { return shown.pixel(x, y) == qRgb(0, 0, 0); };
    EXPECT_EQ(rowsSent(printer), expectedRows(2, 13, 5, shownBlack));
    EXPECT_EQ(rowsSent(printer), expectedRows(2, 13, 5, black));
    EXPECT_EQ(memory, QString::fromUtf8("Potrebná pamäť: 10 B, voľná pamäť: %1 B")
                          .arg(QLocale().toString(32768)));
    EXPECT_TRUE(harness.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, PreviewOfDepths, testing::ValuesIn(kDepths),
                         [](const auto& d) { return std::string(d.param.name); });

TEST_F(LogoPageFake, CancelledPreviewSendsNothingAndWarnsOfALogoTooBig) {
    printer.on("gP", "30", {0, "30\t9"}); // 16 × 8 takes 16 bytes
    widths({"384"});
    click(&page, ids::kReadMemory); // the fixture's first figures
    dialogs.answerOpen(writeFile(dir, "logo.bmp", smallPictureFile()));
    test::ModalSteps steps;
    bool warned = false;
    QString memory;
    steps.then([&](QWidget* dialog) {
        warned = dialog->findChild<QLabel*>(QString::fromLatin1(logo_preview::kMemoryWarning))
                     ->isVisibleTo(dialog);
        memory = dialog->findChild<QLabel*>(QString::fromLatin1(logo_preview::kMemory))->text();
        clickNamed(dialog, logo_preview::kCancel);
    });
    const auto before = printer.sent().size();
    click(&page, ids::kWriteLogo);
    ASSERT_TRUE(steps.done());
    EXPECT_TRUE(warned) << memory.toStdString();
    EXPECT_EQ(logoCommands(), 0);
    // The memory figures were read; after the preview nothing more went out.
    EXPECT_EQ(printer.sent().size(), before + 3);
    EXPECT_TRUE(harness.messages().empty());
}

// The picture a PBM file of the printer holds: "1" for black.
std::vector<std::string> pbmPixels(const std::string& pbm, int& width, int& height) {
    std::istringstream in(pbm);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "P1");
    std::string text;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (line.empty() || line[0] != '#')
            text += line + "\n";
    std::istringstream body(text);
    body >> width >> height;
    std::vector<std::string> rows(static_cast<std::size_t>(height));
    char c = 0;
    for (auto& row : rows)
        while (static_cast<int>(row.size()) < width && body >> c)
            row += c;
    return rows;
}

TEST(LogoPageSim, ALogoIsWrittenProgrammedAndTestPrinted) {
    SimProcess sim;
    sim.start();
    JobHarness harness(sim.tcpAddress());
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
    LogoPage page;
    linkLogoPage(&page); // as the main window's tab control does

    // 40 × 20 in colours, the middle of each row black.
    BmpLayout layout;
    layout.width = 40;
    layout.height = 20;
    layout.bits = 24;
    auto ink = [](int x, int y) { return x > y && x < 40 - y ? 1 : (x % 5 == 0 ? 2 : 0); };
    const std::vector<Rgb> colours = {{250, 250, 200}, {20, 20, 120}, {200, 40, 40}};
    dialogs.answerOpen(writeFile(dir, "logo.bmp", buildBmp(layout, colours, ink)));
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(2);

    {
        test::ModalSteps preview;
        preview.then([](QWidget* dialog) { clickNamed(dialog, logo_preview::kWrite); });
        click(&page, ids::kWriteLogo);
        ASSERT_TRUE(preview.done());
    }
    EXPECT_EQ(child<QLineEdit>(&page, ids::kMaxWidth)->text(), "384");
    EXPECT_EQ(sim.executedCount("sB"), 21);
    auto* programmed = page.findChild<QLabel*>(QString::fromLatin1(ids::kProgrammedPicture));
    ASSERT_NE(programmed, nullptr);
    EXPECT_TRUE(programmed->pixmap().isNull()) << "written, not yet programmed";
    click(&page, ids::kProgramLogos);
    const QImage written = programmed->pixmap().toImage();
    ASSERT_EQ(written.size(), QSize(40, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(written.pixel(x, y) == qRgb(0, 0, 0), ink(x, y) != 0) << x << "," << y;
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(0);
    EXPECT_TRUE(programmed->pixmap().isNull()) << "slot 1 was not written";
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(2);
    click(&page, ids::kReadMemory);
    EXPECT_EQ(child<QLineEdit>(&page, ids::kFreeMemory)->text(), QString::number(32768 - 5 * 20));
    click(&page, ids::kTestPrint);
    EXPECT_TRUE(harness.messages().empty());

    // The text logos open the line editor on the printer's lines.
    test::ModalSteps steps;
    QString title;
    bool fourLines = false;
    steps.then([&](QWidget* editor) {
        title = editor->windowTitle();
        fourLines = editor->findChild<QLineEdit*>(QStringLiteral("2003")) != nullptr &&
                    editor->findChild<QLineEdit*>(QStringLiteral("2004")) == nullptr;
        editor->close();
    });
    click(&page, ids::kTrailerLines);
    EXPECT_EQ(title, QString::fromUtf8("Dolné textové logo"));
    EXPECT_TRUE(fourLines);

    const std::string paper = sim.paperText();
    EXPECT_NE(paper.find("[LOGO 3 40x20]\n"), std::string::npos) << paper;
    EXPECT_NE(paper.find(utf8ToCp1250("        Test tlače grafického loga")), std::string::npos);
    int width = 0;
    int height = 0;
    const auto pixels = pbmPixels(sim.readFile("logo3.pbm"), width, height);
    ASSERT_EQ(width, 40);
    ASSERT_EQ(height, 20);
    for (int y = 0; y < height; ++y) {
        std::string expected;
        for (int x = 0; x < width; ++x)
            expected += ink(x, y) == 0 ? '0' : '1';
        EXPECT_EQ(pixels[static_cast<std::size_t>(y)], expected) << "row " << y;
    }
}

} // namespace
} // namespace parvel
