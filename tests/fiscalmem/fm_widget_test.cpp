// The fiscal-memory viewer and the records page, offscreen, driven as a
// technician would: against tervo-sim, and against the scripted printer where
// a failure must be staged.

#include "app_test_support.h"
#include "fm_test_support.h"
#include "job_test_support.h"
#include "modal_steps.h"
#include "scripted_file_dialogs.h"
#include "sim_process.h"
#include "widget_ids.h"

#include "app/page_links_ui.h"
#include "cp1250.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_viewer_dialog.h"
#include "jobs/batch.h"
#include "journal/records_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace parvel {
namespace {

using test::child;

using test::FakePrinter;
using test::JobHarness;
using test::ModalDriver;
using test::ScriptedFileDialogs;
using test::SimProcess;
using test::TempFolder;

namespace fs = std::filesystem;

// Looks the button up by its id and clicks it; when no such button exists, the ASSERT ends only
// this helper with a test failure, and the calling test goes on.
void click(QWidget* parent, int id) {
    auto* button = child<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr);
    button->click();
}

// The expected Slovak texts are written as UTF-8 literals, so they are converted from UTF-8 to
// compare equal with the widgets' QStrings.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Widths in the model's column order, so comparing with a vector checks both the number of columns
// and each width.
std::vector<int> columnWidths(QTableView* list) {
    std::vector<int> widths;
    for (int i = 0; i < list->model()->columnCount(); ++i)
        widths.push_back(list->columnWidth(i));
    return widths;
}

// Puts table `position` of the catalogue into the buffer with `records`
// records of `values` values each ("r.c").
void bufferTable(int position, int records, int values, const std::vector<const char*>& keys) {
    // Appends, in order, one 0x1C entry with the catalogue key of the table, one 0x1D entry per
    // header key, then for each record a 0x1E entry followed by one 0x1F entry per value; with
    // records 2 and values 3 the values are "1.1", "1.2", "1.3", "2.1", "2.2", "2.3".
    fmAppend(0x1C, kFmTables[position].key);
    for (const char* key : keys)
        fmAppend(0x1D, key);
    for (int r = 1; r <= records; ++r) {
        fmAppend(0x1E, nullptr);
        for (int c = 1; c <= values; ++c)
            fmAppend(0x1F, (std::to_string(r) + "." + std::to_string(c)).c_str());
    }
}

// bufferTable fills a buffer that outlives each viewer, so fmRelease runs after every test to keep
// one test's records out of the next.
class ViewerTest : public ::testing::Test {
protected:
    void TearDown() override { fmRelease(); }
};

// With true the viewer shows one table: its title field is filled and disabled and no table choice
// is made. Three header keys give four columns, because column 0 is the "P.č." column that numbers
// rows as "1.", "2.".
TEST_F(ViewerTest, FirstTableIsWidenedTo500WithItsTitleAlone) {
    bufferTable(0, 2, 3, {"FM_PRN_ID_DATE", "FM_PRN_ID_TIME", "FM_PRN_ID"});
    FmViewerDialog viewer(nullptr, 0, true);
    viewer.show();
    auto* list = child<QTableView>(&viewer, fm_viewer::kList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), 500);
    EXPECT_EQ(viewer.size(), QSize(516, 395));
    EXPECT_EQ(columnWidths(list), (std::vector<int>{35, 132, 112, 216}));
    const QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), utf8("P.č."));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), utf8("Čas"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), "2.");
    // Row 1, column 3 is the third value of the second record, which bufferTable wrote as "2.3".
    EXPECT_EQ(model->index(1, 3).data().toString(), "2.3");

    auto* title = child<QLineEdit>(&viewer, fm_viewer::kTitle);
    EXPECT_EQ(title->text(), utf8("Tabuľka pre záznam DKP"));
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(viewer.findChild<QComboBox*>(QString::number(fm_viewer::kTableChoice)), nullptr);
    EXPECT_EQ(viewer.windowTitle(), utf8("Prehliadač obsahu FM"));
}

// Table 4 has 33 columns in the catalogue; the view keeps all 33 even though only two keys arrive.
// A key the catalogue knows gets its title ("Dátum"), an unknown one is shown as sent, and columns
// past the sent keys have an empty header and empty cells.
TEST_F(ViewerTest, ClosingsTableIs800WideAndScrolls) {
    // The printer sends a key the program does not know, and fewer keys
    // than the catalogue's columns; one record has fewer values.
    bufferTable(4, 3, 2, {"FM_ZRPT_DATE", "FM_ZRPT_NEW"});
    FmViewerDialog viewer(nullptr, 4, true);
    viewer.show();
    // Lets pending events run so the layout is done before widths and the scroll bar range are
    // read.
    QApplication::processEvents();
    auto* list = child<QTableView>(&viewer, fm_viewer::kList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), 800);
    const std::vector<int> widths = columnWidths(list);
    ASSERT_EQ(widths.size(), 33u);
    int catalogue = 0;
    for (int i = 0; i < 33; ++i)
        catalogue += fmColumnWidth(4, i);
    int shown = 0;
    for (int w : widths)
        shown += w;
    // The shown widths add up to 5 less than the catalogue's widths for the same 33 columns.
    EXPECT_EQ(shown, catalogue - 5);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);

    const QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), utf8("Dátum"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "FM_ZRPT_NEW");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model->index(2, 2).data().toString(), "3.2");
    EXPECT_EQ(model->index(2, 3).data().toString(), "");
}

// With false the viewer offers a choice of all 10 tables, starting at the table it was opened on.
// Each block ends its viewer before the next is made; Escape, the window's close and the close
// button all end with kViewerClosed.
TEST_F(ViewerTest, EscapeAndTheCloseBoxAreNotTheFirstTable) {
    bufferTable(2, 1, 3, {"FM_MR_DATE", "FM_MR_TIME", "FM_MR_ZRPT"});
    {
        FmViewerDialog viewer(nullptr, 2, false);
        viewer.show();
        auto* choice = child<QComboBox>(&viewer, fm_viewer::kTableChoice);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->count(), 10);
        EXPECT_EQ(choice->currentIndex(), 2);
        EXPECT_EQ(choice->itemText(9), utf8("Tabuľka pre záznamy oznámení potreby servisu"));
        QTest::keyClick(&viewer, Qt::Key_Escape);
        EXPECT_EQ(viewer.result(), fm_viewer::kViewerClosed);
    }
    {
        FmViewerDialog viewer(nullptr, 2, false);
        viewer.show();
        viewer.close();
        EXPECT_EQ(viewer.result(), fm_viewer::kViewerClosed);
    }
    {
        FmViewerDialog viewer(nullptr, 2, false);
        viewer.show();
        click(&viewer, fm_viewer::kClose);
        EXPECT_EQ(viewer.result(), fm_viewer::kViewerClosed);
    }
    FmViewerDialog viewer(nullptr, 2, false);
    viewer.show();
    // Picking table 0 hides the viewer with result 0, which the test name sets apart from
    // kViewerClosed.
    child<QComboBox>(&viewer, fm_viewer::kTableChoice)->setCurrentIndex(0);
    EXPECT_EQ(viewer.result(), 0);
    EXPECT_FALSE(viewer.isVisible());
}

// The page's table combo has 11 entries: entry 0 means all tables, and the rest line up with the
// viewer's 10 tables shifted by one, so page entry 5 is the daily closings shown as viewer table
// 4.
TEST(RecordsPageTest, OffersEveryTable) {
    RecordsPage page;
    linkRecordsPage(&page);
    auto* tables = child<QComboBox>(&page, records_page::kFmTable);
    ASSERT_NE(tables, nullptr);
    ASSERT_EQ(tables->count(), 11);
    EXPECT_EQ(tables->currentIndex(), 0);
    EXPECT_EQ(tables->itemText(0), utf8("--- Všetky tabuľky ---"));
    EXPECT_EQ(tables->itemText(5), utf8("Tabuľka pre záznamy denných uzávierok"));
    EXPECT_TRUE(child<QWidget>(&page, records_page::kLogSave)->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&page, records_page::kTextJournal)->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&page, records_page::kBinaryJournal)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&page, records_page::kToFile)->isChecked());
}

// The page against a printer with 30 days of history.
class RecordsPageSimTest : public ::testing::Test {
protected:
    // The simulator is seeded with 30 days, and the harness talks to it over its TCP address.
    void SetUp() override {
        sim.start({"--seed-days", "30"});
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }
    // The simulator must exit with status 0 once the test is over.
    void TearDown() override { EXPECT_EQ(sim.stop(), 0); }

    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
    TempFolder folder;
    ScriptedFileDialogs dialogs;
};

// The page starts on "all tables", so every table is read once up front: 10 gFTH requests. The
// first step moves the viewer's choice to table 4, which ends that viewer; the second step
// receives the viewer opened again on table 4 and its 30 closings. That switch reads nothing from
// the printer.
TEST_F(RecordsPageSimTest, ViewerSwitchesTablesWithoutReadingAgainAndSaves) {
    RecordsPage page;
    linkRecordsPage(&page);
    std::vector<int> rowsShown;
    ModalDriver driver;
    driver.then([&](QWidget* viewer) {
        rowsShown.push_back(child<QTableView>(viewer, fm_viewer::kList)->model()->rowCount());
        child<QComboBox>(viewer, fm_viewer::kTableChoice)->setCurrentIndex(4);
    });
    driver.then([&](QWidget* viewer) {
        rowsShown.push_back(child<QTableView>(viewer, fm_viewer::kList)->model()->rowCount());
        EXPECT_EQ(child<QComboBox>(viewer, fm_viewer::kTableChoice)->currentIndex(), 4);
        dialogs.answerFolder(QString::fromStdString(folder.path().string()));
        // The save asks for a folder, answered here by the scripted dialog, and creates inside it
        // one folder whose name starts with "FmDownload_", holding one file per table.
        click(viewer, fm_viewer::kSave); // runs job 46; the viewer stays
        EXPECT_TRUE(viewer->isVisible());
        click(viewer, fm_viewer::kClose);
    });
    click(&page, records_page::kFmView);

    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.unexpected().empty());
    EXPECT_EQ(rowsShown, (std::vector<int>{1, 30}));
    EXPECT_EQ(sim.executedCount("gFTH"), 10);
    // Fiscalization (tables 1 and 2), then closings and journal digests of 30 days.
    EXPECT_EQ(sim.executedCount("gFTR"), 62);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].request.title, utf8("Vyberte adresár"));
    const auto saved = test::namesIn(folder.path());
    ASSERT_EQ(saved.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks that the name begins with
    // "FmDownload_".
    EXPECT_EQ(saved.begin()->rfind("FmDownload_", 0), 0u);
    EXPECT_EQ(test::namesIn(folder.path() / *saved.begin()).size(), 10u);
    EXPECT_TRUE(fmBuffer().empty()); // released with the viewer
    // The technician learns which stamped folder was made.
    const auto messages = harness->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, cpText("Upozornenie 3046"));
    EXPECT_EQ(messages[0].text, cpText("Tabuľky fiskálnej pamäte boli uložené do adresára:\n") +
                                    (folder.path() / *saved.begin()).string());
}

// The program's folder chooser itself: a new folder typed in and Enter.
TEST_F(RecordsPageSimTest, RealFolderChooserTakesATypedNewFolder) {
    // The real chooser replaces the scripted one here, and ModalSteps drives the chooser that
    // opens from inside the viewer's own step.
    test::RealFileDialogs real;
    RecordsPage page;
    linkRecordsPage(&page);
    // Page entry 5 limits the read and the save to the daily closings, so the stamped folder holds
    // only FP_FMTI_Z_REPORT.txt.
    child<QComboBox>(&page, records_page::kFmTable)->setCurrentIndex(5);
    const fs::path target = folder.path() / "nova-fm";
    test::ModalSteps driver; // its steps may open the next modal dialog
    driver.then([&](QWidget* viewer) {
        click(viewer, fm_viewer::kSave); // the chooser, then job 46
        click(viewer, fm_viewer::kClose);
    });
    driver.then([&](QWidget* chooser) {
        auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("folderEdit"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(target.string()));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    click(&page, records_page::kFmView);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.unexpected().empty());
    const auto saved = test::namesIn(target);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.begin()->rfind("FmDownload_", 0), 0u);
    EXPECT_EQ(test::namesIn(target / *saved.begin()),
              std::set<std::string>{"FP_FMTI_Z_REPORT.txt"});
    // Only the word on where the tables went, naming the typed folder.
    const auto messages = harness->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, cpText("Upozornenie 3046"));
    EXPECT_EQ(messages[0].text, cpText("Tabuľky fiskálnej pamäte boli uložené do adresára:\n") +
                                    (target / *saved.begin()).string());
}

// No folder answer is scripted, so the chooser returns cancelled. Nothing is written, and since
// only one table was chosen, gFTH is sent once.
TEST_F(RecordsPageSimTest, OneTableShowsItsTitleAndCancelledSavesNothing) {
    RecordsPage page;
    linkRecordsPage(&page);
    child<QComboBox>(&page, records_page::kFmTable)->setCurrentIndex(5);
    ModalDriver driver;
    driver.then([&](QWidget* viewer) {
        EXPECT_EQ(child<QLineEdit>(viewer, fm_viewer::kTitle)->text(),
                  utf8("Tabuľka pre záznamy denných uzávierok"));
        click(viewer, fm_viewer::kSave); // the folder chooser is cancelled
        viewer->close();
    });
    click(&page, records_page::kFmView);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(sim.executedCount("gFTH"), 1);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(test::namesIn(folder.path()).empty());
}

TEST_F(RecordsPageSimTest, LogIsSavedToTheChosenFile) {
    RecordsPage page;
    linkRecordsPage(&page);
    // The first click's save dialog is cancelled, and the log is then not read at all: no gNLR
    // reaches the printer.
    dialogs.cancelNext(ScriptedFileDialogs::Kind::Save);
    click(&page, records_page::kLogSave);
    EXPECT_EQ(sim.executedCount("gNLR"), 0);

    const std::string file = folder.file("tervo.log");
    dialogs.answerSave(QString::fromStdString(file));
    click(&page, records_page::kLogSave);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    const FileDialogRequest& request = dialogs.asked()[1].request;
    EXPECT_EQ(request.filters, (QStringList{"Orvek Tervo Log (*.log)", "All Files (*.*)"}));
    EXPECT_EQ(request.defaultSuffix, "log");
    const std::string log = test::readFile(file);
    // The saved log has 62 lines, counted by their '\n' characters, and a file with the same name
    // plus "+" is left beside it.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 62);
    EXPECT_TRUE(fs::exists(file + "+"));
    EXPECT_TRUE(harness->messages().empty());
}

// Reads that must not open the viewer.
class ViewerLaunchTest : public ::testing::Test {
protected:
    void TearDown() override { fmRelease(); }
    FakePrinter printer;
    JobHarness harness;
};

TEST_F(ViewerLaunchTest, FailedReadIsReportedWithItsCodeAndNoViewer) {
    // The count reply for table 5 (the gD argument is 70 plus the table, as scriptTable builds it)
    // is this long number. The read then ends with "Chyba 3044": no viewer opens and the buffer is
    // left empty.
    printer.on("gD", "75\t", {0, "1000000000000"});
    RecordsPage page;
    linkRecordsPage(&page);
    child<QComboBox>(&page, records_page::kFmTable)->setCurrentIndex(5);
    ModalDriver driver;
    click(&page, records_page::kFmView);
    EXPECT_TRUE(driver.seen().empty());
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Chyba 3044");
    EXPECT_TRUE(fmBuffer().empty());
}

TEST_F(ViewerLaunchTest, CancelledReadOpensNoViewerOnWhatArrived) {
    test::scriptTable(printer, 5, "A", {"1", "2", "3"});
    // The technician presses "Prerušiť" while the first record comes.
    printer.setCallHook([](const FakePrinter::Call& call) {
        if (call.op == FakePrinter::Op::Send && call.command == "gFTR") {
            LockJobState();
            jobState().cancelRequested = 1;
            UnlockJobState();
        }
    });
    RecordsPage page;
    linkRecordsPage(&page);
    child<QComboBox>(&page, records_page::kFmTable)->setCurrentIndex(5);
    ModalDriver driver;
    click(&page, records_page::kFmView);
    // The hook is removed once the click has returned, so it cannot set the flag again later in
    // the test.
    printer.setCallHook(nullptr);
    EXPECT_TRUE(driver.seen().empty());
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    // A cancelled read reports "Upozornenie 3009", opens no viewer and drops the records that had
    // already arrived.
    EXPECT_EQ(messages[0].title, cpText("Upozornenie 3009"));
    EXPECT_TRUE(fmBuffer().empty());
}

} // namespace
} // namespace parvel
