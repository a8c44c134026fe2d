// The logo page as a technician meets it: hostile files through the file
// dialog with their messages, the preview (framed, enlarged, Enter writes),
// and a logo written, programmed and test-printed on tervo-sim with the
// memory figures read again after each change.

#include "bmp_corpus.h"
#include "job_test_support.h"
#include "modal_steps.h"
#include "service_test_support.h"
#include "sim_pbm.h"

#include "app/page_links_ui.h"
#include "cp1250.h"
#include "fake_printer.h"
#include "scripted_file_dialogs.h"
#include "service/logo_page.h"
#include "service/logo_preview_dialog.h"
#include "service/logo_rows.h"
#include "service/logo_view_widget.h"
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

using test::bmp24;
using test::child;
using test::click;
using test::FakePrinter;
using test::JobHarness;
using test::ScriptedFileDialogs;
using test::SimProcess;
namespace ids = logo_page;

// Writes the bytes raw in binary mode. The stream is closed when `out` is destroyed on return, so
// the file is complete before the caller opens it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A 16 × 8 chequer board.
std::string smallPictureFile() {
    // A pixel is black where x + y is even, so neighbouring pixels always differ.
    return bmp24(16, 8, [](int x, int y) {
        return (x + y) % 2 == 0 ? BmpColour{0, 0, 0, 255} : BmpColour{255, 255, 255, 255};
    });
}

// A page on a printer that reports its logo memory, with the file dialog
// answered by the test and the messages recorded.
class LogoPageFake : public ::testing::Test {
protected:
    // Reads of parameters 30 and 31 are answered with 32768. The preview test further down shows
    // this figure as the free memory, and the cancelled-preview test overrides 30 with 9.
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
    // rfind at position 0 acts as a prefix test, so this counts every command that starts with
    // "sB".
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

// `make` creates the file in the temporary folder and returns the path the dialog will answer
// with. `title` and `text` are the single message expected for that file.
struct Hostile {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    const char* title;
    const char* text; // UTF-8
};
// Lets gtest print a case by its name instead of trying to print the std::function inside it.
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

const char* const kNotABitmap = "Chyba pri načítavaní bitmapy";

const Hostile kHostile[] = {
    {"ClaimsHundredThousandSquared",
     [](const QTemporaryDir& dir) {
         std::string file = smallPictureFile();
         // Bytes 18 to 25 are the width and height fields in the bmp24 layout. They are
         // overwritten so the header claims the size the expected message names, while the pixel
         // data stays 16 × 8.
         file.replace(18, 8, std::string("\xA0\x86\x01\x00\xA0\x86\x01\x00", 8));
         return writeFile(dir, "huge.bmp", file);
     },
     "Chyba 3014", "Bitmapa je väčšia ako je dovolené (100000 × 100000 bodov, najviac 384 × 512)."},
    {"OneColumnTooWide",
     [](const QTemporaryDir& dir) {
         // One column over the 384 the printer reports at the start of the test. The message
         // quotes both the picture's size and the limit.
         return writeFile(dir, "wide.bmp", bmp24(385, 2, [](int, int) { return BmpColour{}; }));
     },
     "Chyba 3014", "Bitmapa je väčšia ako je dovolené (385 × 2 bodov, najviac 384 × 512)."},
    {"TruncatedPixels",
     [](const QTemporaryDir& dir) {
         const std::string whole = smallPictureFile();
         // Dropping the last 10 bytes leaves a valid header that claims more pixel bytes than the
         // file holds. That gives 3013 and not the size error 3014.
         return writeFile(dir, "cut.bmp", whole.substr(0, whole.size() - 10));
     },
     "Chyba 3013", kNotABitmap},
    {"PngRenamedBmp",
     [](const QTemporaryDir& dir) {
         // A real PNG saved under a .bmp name: the file's content decides the refusal, not its
         // suffix.
         QImage image(16, 8, QImage::Format_RGB32);
         image.fill(Qt::black);
         const QString path = dir.filePath("picture.bmp");
         image.save(path, "PNG");
         return path;
     },
     "Chyba 3013", kNotABitmap},
    {"Fifo",
     [](const QTemporaryDir& dir) {
         // A named pipe with no writer; it must be refused with 3013 like any other non-bitmap.
         const QString path = dir.filePath("pipe.bmp");
         ::mkfifo(QFile::encodeName(path).constData(), 0600);
         return path;
     },
     "Chyba 3013", kNotABitmap},
    {"Folder", [](const QTemporaryDir& dir) { return dir.path(); }, "Chyba 3013", kNotABitmap},
    {"Missing", [](const QTemporaryDir& dir) { return dir.filePath("none.bmp"); }, "Chyba 3013",
     kNotABitmap},
    {"Empty", [](const QTemporaryDir& dir) { return writeFile(dir, "empty.bmp", ""); },
     "Chyba 3013", kNotABitmap},
};

class HostileFiles : public LogoPageFake, public testing::WithParamInterface<Hostile> {};

// Width 384 lets the width check pass, so the dialog is reached. Exactly one message must follow,
// its text compared after conversion from CP1250 to UTF-8, and no "sB" may be sent.
TEST_P(HostileFiles, GiveTheirMessageAndSendNothing) {
    widths({"384"});
    dialogs.answerOpen(GetParam().make(dir));
    click(&page, ids::kWriteLogo);
    EXPECT_EQ(titles(), std::vector<std::string>{GetParam().title});
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(cp1250ToUtf8(harness.messages()[0].text), GetParam().text);
    EXPECT_EQ(logoCommands(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, testing::ValuesIn(kHostile),
                         [](const auto& h) { return std::string(h.param.name); });

TEST_F(LogoPageFake, AnUnbelievableWidthStopsBeforeTheFileDialog) {
    // Too wide, negative, no number at all, a number with more behind it.
    widths({"10001", "-1", "abc", "384px", "384"});
    // Each click takes the next queued width: 10001, -1, abc, 384px. Every one is refused with
    // 3012 before any file dialog opens.
    for (int i = 0; i < 4; ++i)
        click(&page, ids::kWriteLogo);
    EXPECT_EQ(titles(), (std::vector<std::string>(4, "Chyba 3012")));
    EXPECT_TRUE(dialogs.asked().empty());

    // A cancelled file dialog: no message, nothing sent.
    click(&page, ids::kWriteLogo);
    // The fifth click reads the last width, 384, and reaches the dialog. No answer is scripted for
    // it this time, so it ends cancelled.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].request.defaultSuffix, "bmp");
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_EQ(logoCommands(), 0);
}

// Fails every allocation, so even the first row cannot be made.
std::unique_ptr<char[]> noRow(std::size_t) {
    return nullptr;
}

TEST_F(LogoPageFake, ARowThatCannotBeAllocatedIsReportedAndNothingIsSent) {
    widths({"384"});
    dialogs.answerOpen(writeFile(dir, "logo.bmp", smallPictureFile()));
    const RowAllocator previous = setRowAllocator(&noRow);
    click(&page, ids::kWriteLogo);
    // Restored before the checks so the normal allocator is back for everything that follows.
    setRowAllocator(previous);
    EXPECT_EQ(titles(), std::vector<std::string>{"Chyba 3013"});
    EXPECT_EQ(logoCommands(), 0);
}

// The rows of "sB" after the logo's header, as the printer got them.
std::vector<std::string> rowsSent(const FakePrinter& printer) {
    // The header is the only "sB" with row number 0, so "\t0\t" picks it out. Row texts such as
    // "2\t10\t…" do not match, because a 1 stands before their 0. The "sB " prefix is then cut
    // off.
    std::vector<std::string> rows;
    for (const std::string& sent : printer.sent())
        if (sent.rfind("sB ", 0) == 0 && sent.find("\t0\t") == std::string::npos)
            rows.push_back(sent.substr(3));
    return rows;
}

// The ASSERT returns only from this helper, so a missing button still lets the caller's steps
// finish.
void clickNamed(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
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

// Whether `framed` is `width` × `height` dots enlarged `zoom` times inside the
// frame, black where `black(x, y)` and white elsewhere, the edges included.
::testing::AssertionResult framedPicture(const QImage& framed, int width, int height, int zoom,
                                         const std::function<bool(int, int)>& black) {
    // The image must be the picture scaled by `zoom` plus a frame of width f on every side. Each
    // inner dot maps back to its pixel by integer division: with zoom 8, dot f + 15 is pixel 1.
    const int f = logo_view::kFrameWidth;
    if (framed.size() != QSize(width * zoom + 2 * f, height * zoom + 2 * f))
        return ::testing::AssertionFailure() << "size " << framed.width() << "x" << framed.height();
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x) {
            const bool frame =
                x < f || y < f || x >= framed.width() - f || y >= framed.height() - f;
            const QRgb want = frame ? logo_view::kFrameColour
                                    : (black((x - f) / zoom, (y - f) / zoom) ? qRgb(0, 0, 0)
                                                                             : qRgb(255, 255, 255));
            if (framed.pixel(x, y) != want)
                return ::testing::AssertionFailure() << "dot " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

TEST_F(LogoPageFake, PreviewFramesTheLogoShowsItEnlargedBesideAndEnterWrites) {
    widths({"384"});
    // 13 × 5, white at every edge: only the frame shows where it ends.
    const auto black = [](int x, int y) {
        // The grey 30 is under the brightness threshold and 250 is above it, so the file's pixels
        // still end up pure black and white.
        return x > 1 && x < 11 && y > 0 && y < 4 && (x + y) % 3 != 0;
    };
    dialogs.answerOpen(writeFile(
        dir, "logo.bmp", bmp24(13, 5, [&](int x, int y) {
            return black(x, y) ? BmpColour{30, 30, 30, 255} : BmpColour{250, 250, 250, 255};
        })));
    // Index 1 is logo 2, the number the expected rows carry.
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(1);
    test::ModalSteps steps;
    QImage actual;
    QImage enlarged;
    bool beside = false;
    int zoom = 0;
    QString memory;
    bool closedByEnter = false;
    steps.then([&](QWidget* dialog) {
        auto* preview = qobject_cast<LogoPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr);
        zoom = preview->zoom();
        auto* actualLabel = dialog->findChild<QLabel*>(QString::fromLatin1(logo_view::kActualSize));
        auto* enlargedLabel = dialog->findChild<QLabel*>(QString::fromLatin1(logo_view::kEnlarged));
        ASSERT_NE(actualLabel, nullptr);
        ASSERT_NE(enlargedLabel, nullptr);
        actual = actualLabel->pixmap().toImage();
        enlarged = enlargedLabel->pixmap().toImage();
        beside = enlargedLabel->isVisibleTo(dialog) &&
                 enlargedLabel->geometry().left() > actualLabel->geometry().right() &&
                 enlargedLabel->geometry().top() == actualLabel->geometry().top();
        memory = dialog->findChild<QLabel*>(QString::fromLatin1(logo_preview::kMemory))->text();
        // Enter goes to the focused widget, or to the dialog if nothing has focus.
        QWidget* focus = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Return);
        closedByEnter = !dialog->isVisible();
        // If Enter did not close the dialog, Cancel ends the modal step so the test can still
        // finish and report.
        if (!closedByEnter)
            clickNamed(dialog, logo_preview::kCancel);
    });
    click(&page, ids::kWriteLogo);
    ASSERT_TRUE(steps.done());
    // A 13 × 5 logo is small enough to be shown enlarged 8 times beside its actual size.
    EXPECT_EQ(zoom, 8);
    EXPECT_TRUE(framedPicture(actual, 13, 5, 1, black));
    EXPECT_TRUE(framedPicture(enlarged, 13, 5, 8, black));
    EXPECT_TRUE(beside);
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(rowsSent(printer), expectedRows(2, 13, 5, black)) << "Enter wrote the logo";
    // 13 pixels take 2 bytes per row, and 5 rows make 10 bytes. The free figure, 32768, comes from
    // the fixture's answer to parameter 30.
    EXPECT_EQ(memory, QString::fromUtf8("Potrebná pamäť: 10 B, voľná pamäť: %1 B")
                          .arg(QLocale().toString(32768)));
    EXPECT_TRUE(harness.messages().empty());
}

// 384 × 512 is the largest accepted logo. It cannot be enlarged, so the zoom is 1 and the enlarged
// label stays hidden.
TEST(LogoView, ALogoTooLargeToEnlargeIsShownOnceAtItsSize) {
    LogoPixels widest;
    widest.width = 384;
    widest.height = 512;
    widest.black.assign(384 * 512, 0);
    LogoView view;
    view.setPicture(widest);
    view.show();
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_FALSE(view.findChild<QLabel*>(QString::fromLatin1(logo_view::kEnlarged))->isVisible());
    EXPECT_TRUE(framedPicture(
        view.findChild<QLabel*>(QString::fromLatin1(logo_view::kActualSize))->pixmap().toImage(),
        384, 512, 1, [](int, int) { return false; }));
}

TEST_F(LogoPageFake, CancelledPreviewSendsNothingAndWarnsOfALogoTooBig) {
    // This queues 9 after the fixture's 32768. A 16 × 8 logo needs 2 bytes × 8 rows, which is 16
    // and does not fit in 9.
    printer.on("gP", "30", {0, "30\t9"}); // 16 × 8 takes 16 bytes
    widths({"384"});
    // This read takes the fixture's 32768 from the queue, so the preview sees 9.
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

TEST(LogoPageSim, ALogoIsWrittenProgrammedAndTestPrinted) {
    SimProcess sim;
    sim.start();
    JobHarness harness(sim.tcpAddress());
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
    LogoPage page;
    linkLogoPage(&page); // as the main window's tab control does

    // 40 × 20 in colours, the middle of each row black.
    auto ink = [](int x, int y) { return x > y && x < 40 - y ? 1 : (x % 5 == 0 ? 2 : 0); };
    const BmpColour colours[] = {{250, 250, 200, 255}, {20, 20, 120, 255}, {200, 40, 40, 255}};
    dialogs.answerOpen(writeFile(dir, "logo.bmp",
                                 bmp24(40, 20, [&](int x, int y) { return colours[ink(x, y)]; })));
    // Index 2 is logo 3, which the paper shows as "[LOGO 3 40x20]" and the simulator stores as
    // logo3.pbm.
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(2);

    {
        test::ModalSteps preview;
        preview.then([](QWidget* dialog) { clickNamed(dialog, logo_preview::kWrite); });
        click(&page, ids::kWriteLogo);
        ASSERT_TRUE(preview.done());
    }
    EXPECT_EQ(child<QLineEdit>(&page, ids::kMaxWidth)->text(), "384");
    // One header and 20 rows.
    EXPECT_EQ(sim.executedCount("sB"), 21);
    // The figures were read before the file was chosen and again after the logo.
    EXPECT_EQ(sim.executedCount("gP"), 6);
    auto* programmed = page.findChild<QWidget*>(QString::fromLatin1(ids::kProgrammedPicture));
    ASSERT_NE(programmed, nullptr);
    EXPECT_FALSE(programmed->isVisibleTo(&page)) << "written, not yet programmed";
    click(&page, ids::kProgramLogos);
    // Programming takes memory: "Voľné" shows it without being asked.
    EXPECT_EQ(sim.executedCount("gP"), 9);
    // 40 pixels take 5 bytes per row, so 20 rows take 100 bytes of the 32768.
    EXPECT_EQ(child<QLineEdit>(&page, ids::kFreeMemory)->text(), QString::number(32768 - 5 * 20));
    EXPECT_TRUE(programmed->isVisibleTo(&page));
    auto picture = [&](const char* name) {
        return programmed->findChild<QLabel*>(QString::fromLatin1(name))->pixmap().toImage();
    };
    const auto black = [&](int x, int y) { return ink(x, y) != 0; };
    EXPECT_TRUE(framedPicture(picture(logo_view::kActualSize), 40, 20, 1, black));
    // Small enough to be shown enlarged beside it.
    EXPECT_TRUE(framedPicture(picture(logo_view::kEnlarged), 40, 20, 8, black));
    // Slot 1 was never written, so selecting it hides the programmed picture. Slot 3 is selected
    // again before the test print.
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(0);
    EXPECT_FALSE(programmed->isVisibleTo(&page)) << "slot 1 was not written";
    child<QComboBox>(&page, ids::kSlotList)->setCurrentIndex(2);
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
        // Closing the editor ends its modal step so the click below can return.
        editor->close();
    });
    click(&page, ids::kTrailerLines);
    EXPECT_EQ(title, QString::fromUtf8("Dolné textové logo"));
    EXPECT_TRUE(fourLines);

    const std::string paper = sim.paperText();
    EXPECT_NE(paper.find("[LOGO 3 40x20]\n"), std::string::npos) << paper;
    // The paper holds the printer's bytes, so the expected line is converted to CP1250 before it
    // is searched for.
    EXPECT_NE(paper.find(utf8ToCp1250("        Test tlače grafického loga")), std::string::npos);
    const test::PbmPicture pbm = test::readPbm(sim.readFile("logo3.pbm"));
    ASSERT_EQ(pbm.width, 40);
    ASSERT_EQ(pbm.height, 20);
    // Each PBM row is compared with '1' where the ink is non-zero and '0' elsewhere.
    for (int y = 0; y < pbm.height; ++y) {
        std::string expected;
        for (int x = 0; x < pbm.width; ++x)
            expected += ink(x, y) == 0 ? '0' : '1';
        EXPECT_EQ(pbm.rows[static_cast<std::size_t>(y)], expected) << "row " << y;
    }
}

} // namespace
} // namespace parvel
