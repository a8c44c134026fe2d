// The journal groups of the records page and the document browser,
// offscreen, against tervo-sim as a technician uses them.

#include "app_test_support.h"
#include "job_test_support.h"
#include "journal_test_support.h"
#include "scripted_file_dialogs.h"
#include "sim_process.h"
#include "widget_ids.h"

#include "cp1250.h"
#include "journal/journal_answers.h"
#include "journal/journal_find.h"
#include "journal/journal_verify_dialog.h"
#include "journal/journal_view_dialog.h"
#include "journal/records_page.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace parvel {
namespace {

using test::child;

using test::JobHarness;
using test::ModalDriver;
using test::ScriptedFileDialogs;
using test::SimProcess;
using test::TempFolder;

namespace fs = std::filesystem;
namespace ids = records_page;

// Tests the journal groups of the records page and the document browser by clicking their widgets
// offscreen while a simulated printer process answers the page's jobs. Each fixture test starts
// the sim, connects a job harness to its TCP address, and then judges the page by the job state,
// the messages the harness caught and the commands the sim counted. Folder questions come from
// scripted answers or, where stated, from the real chooser driven through ModalDriver. The find
// tests at the end build view dialogs straight from lines and need no sim. Because click asserts
// inside a void helper, a missing button ends only the helper, and the test goes on to fail at its
// own checks.
void click(QWidget* parent, int id) {
    auto* button = child<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr);
    button->click();
}

// Every test gets a fresh sim, harness, temp folder, scripted dialogs and page. Members are
// destroyed in reverse order of declaration, so the page goes first and the sim last, after
// TearDown has already stopped it.
class JournalPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests below expect counts of three (downloaded files, compared blocks), which
        // they read against this seeding.
        sim.start({"--seed-days", "3"});
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }
    void TearDown() override {
        // Tests that stop the sim themselves have already checked its exit code, so it is checked
        // here only for a sim still running.
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }
    // The lookup is dereferenced unchecked, so the id must name a radio button (or, below, a line
    // edit) on the page.
    bool checked(int id) { return child<QRadioButton>(&page, id)->isChecked(); }
    QString field(int id) { return child<QLineEdit>(&page, id)->text(); }
    // The last message the page showed, UTF-8.
    std::string lastMessage() const {
        // With no message this gives an empty string, so a comparison fails instead of reading
        // past an empty list; the text is turned from CP1250 into UTF-8 so that it can be compared
        // with UTF-8 literals.
        const auto messages = harness->messages();
        return messages.empty() ? std::string() : cp1250ToUtf8(messages.back().text);
    }

    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
    TempFolder folder;
    ScriptedFileDialogs dialogs;
    RecordsPage page;
};

TEST_F(JournalPageTest, RadioPairsCheckTheClickedOneOnly) {
    // Each pair is the button clicked and its partner, which must end up unchecked; the order also
    // clicks each button right after its partner was checked.
    for (auto [clicked, other] : {std::pair{ids::kBinaryJournal, ids::kTextJournal},
                                  {ids::kBinaryJournal, ids::kTextJournal},
                                  {ids::kTextJournal, ids::kBinaryJournal},
                                  {ids::kToCard, ids::kToFile},
                                  {ids::kToFile, ids::kToCard}}) {
        click(&page, clicked);
        EXPECT_TRUE(checked(clicked)) << clicked;
        EXPECT_FALSE(checked(other)) << other;
    }
}

TEST_F(JournalPageTest, SaveToThePcAsksForAFolderAndDownloads) {
    // The first save is cancelled at the folder question, so no download may reach the sim.
    dialogs.cancelNext(ScriptedFileDialogs::Kind::Folder);
    click(&page, ids::kJournalSave);
    EXPECT_EQ(sim.executedCount("gJSI"), 0);

    // A folder typed in that does not exist yet is made.
    const fs::path target = folder.path() / "novy";
    // The second save names a folder under the temp folder that does not exist yet.
    dialogs.answerFolder(QString::fromStdString(target.string()));
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(sim.executedCount("cJSC"), 1);
    EXPECT_EQ(test::namesIn(target).size(), 3u);
    EXPECT_NE(lastMessage().find("kontrolný súčet"), std::string::npos) << lastMessage();
    // Both saves asked for a folder, the cancelled one included.
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

// The program's folder chooser itself: a new folder typed in and Enter.
TEST_F(JournalPageTest, RealFolderChooserTakesATypedNewFolder) {
    // From here on the program's own chooser is shown instead of scripted answers.
    test::RealFileDialogs real;
    const fs::path target = folder.path() / "nove-zurnaly";
    QString title;
    ModalDriver driver;
    // The callback runs against the chooser while it is open; done and unexpected are checked once
    // the click has returned.
    driver.then([&](QWidget* chooser) {
        title = chooser->windowTitle();
        auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("folderEdit"));
        ASSERT_NE(edit, nullptr);
        // Selecting all first makes the typed path replace whatever the edit was filled with.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(target.string()));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.unexpected().empty());
    EXPECT_EQ(title, QString::fromUtf8("Vyberte adresár"));
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(sim.executedCount("cJSC"), 1);
    EXPECT_EQ(test::namesIn(target).size(), 3u);

    // A name alone is a folder in the one selected in the tree.
    driver.then([&](QWidget* chooser) {
        auto* tree = chooser->findChild<QTreeView*>(QStringLiteral("folderTree"));
        ASSERT_NE(tree, nullptr);
        auto* model = static_cast<QFileSystemModel*>(tree->model());
        // Choosing a folder in the tree fills the edit with its path, as checked next; the bare
        // name typed after it must then resolve inside that folder.
        tree->setCurrentIndex(model->index(QString::fromStdString(folder.path().string())));
        auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("folderEdit"));
        EXPECT_EQ(edit->text(), QString::fromStdString(folder.path().string()));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("druhy"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(test::namesIn(folder.path() / "druhy").size(), 3u);

    // Cancelled: nothing runs.
    driver.then([](QWidget* chooser) { QTest::keyClick(chooser, Qt::Key_Escape); });
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(driver.done());
    // Only the two accepted saves sent the command; the cancelled third did not.
    EXPECT_EQ(sim.executedCount("gJSI"), 2);
}

TEST_F(JournalPageTest, DownloadThatNeverReachedThePrinterClaimsNothing) {
    // The sim is stopped before the click, so the download fails.
    EXPECT_EQ(sim.stop(), 0);
    dialogs.answerFolder(QString::fromStdString((folder.path() / "z").string()));
    click(&page, ids::kJournalSave);
    EXPECT_FALSE(jobSucceeded());
    for (const auto& message : harness->messages())
        EXPECT_EQ(cp1250ToUtf8(message.text).find("potvrdilo"), std::string::npos);
    // std::filesystem::is_empty throws for a path that does not exist, so this also requires the
    // chosen folder to have been made, and to hold nothing.
    EXPECT_TRUE(fs::is_empty(folder.path() / "z"));
}

TEST_F(JournalPageTest, CardSaveAsksNothingAndEraseFollowsWithoutAQuestion) {
    click(&page, ids::kBinaryJournal);
    click(&page, ids::kToCard);
    // A save of the binary journal to the card asks no folder question at all.
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(dialogs.asked().empty());
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    const auto log = sim.commandsLog();
    // The log must hold exactly this command text, tab included.
    EXPECT_NE(std::find(log.begin(), log.end(), "eJ\t2"), log.end());

    // Counting messages before the erase lets the next checks see only what the erase added.
    const auto before = harness->messages().size();
    click(&page, ids::kJournalErase);
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(sim.executedCount("cJ"), 1);
    // One notice after the erase, no question before it.
    EXPECT_EQ(harness->messages().size(), before + 1);
}

TEST_F(JournalPageTest, SpaceFieldsShowTheReadingAndEmptyWhenItFails) {
    click(&page, ids::kJournalInfo);
    ASSERT_TRUE(jobSucceeded());
    // After a good reading both size fields show the size the sim reports, and the free fields
    // show less than it.
    EXPECT_EQ(field(ids::kTextSize), "67108864");
    EXPECT_EQ(field(ids::kBinarySize), "67108864");
    EXPECT_LT(field(ids::kTextFree).toLongLong(), 67108864);
    EXPECT_LT(field(ids::kBinaryFree).toLongLong(), 67108864);

    // With the sim stopped, a failed reading must clear all four fields rather than leave the last
    // values standing.
    EXPECT_EQ(sim.stop(), 0);
    click(&page, ids::kJournalInfo);
    EXPECT_FALSE(jobSucceeded());
    for (int id : {ids::kTextFree, ids::kTextSize, ids::kBinaryFree, ids::kBinarySize})
        EXPECT_TRUE(field(id).isEmpty()) << id;
}

TEST_F(JournalPageTest, BrowserListsShowsAndPrintsADocument) {
    auto* list = child<QComboBox>(&page, ids::kDocumentList);
    // Index zero is the placeholder, not a document.
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("--- Vyberte zo zoznamu dokladov ---"));
    // Nothing chosen: a hint, no job.
    click(&page, ids::kDocumentShow);
    EXPECT_EQ(sim.executedCount("gJL"), 0);

    // Loading fills the list; more than three entries are required before the second item is
    // picked.
    click(&page, ids::kDocumentLoad);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    ASSERT_GT(list->count(), 3);
    list->setCurrentIndex(1);
    // The chosen item's text, turned into CP1250, is parsed into the document's first and last
    // line.
    const auto range = journal::documentRange(toCp(list->currentText()));
    ASSERT_TRUE(range);

    std::vector<QString> shown;
    ModalDriver driver;
    driver.then([&](QWidget* view) {
        EXPECT_EQ(view->windowTitle(), QString::fromUtf8("Zobrazenie žurnálu"));
        auto* lines = child<QListWidget>(view, journal_view::kList);
        for (int i = 0; i < lines->count(); ++i)
            shown.push_back(lines->item(i)->text());
        // Printing and closing happen inside the callback, since the view is modal and the show
        // click returns only once it is closed.
        click(view, journal_view::kPrint);
        click(view, journal_view::kClose);
    });
    click(&page, ids::kDocumentShow);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(static_cast<long long>(shown.size()), range->last - range->first + 1);
    EXPECT_EQ(sim.executedCount("pJC"), 1);
    // The copy is printed, so the paper ends with the document's last line.
    ASSERT_FALSE(shown.empty());
    // Only the text after the first two characters of the last shown line is looked for on the
    // sim's paper.
    EXPECT_NE(sim.paperText().find(toCp(shown.back().mid(2))), std::string::npos);
}

// After the text journal is erased, its documents are gone: the list does
// not offer them any more, and "Zobraziť" asks for a new list instead of
// asking the printer for lines it no longer has.
TEST(JournalView, SaysWhenADocumentIsCutToItsFirstLines) {
    const std::vector<std::string> lines(5000, "riadok");
    // 5000 lines given for a document whose range ends at 6000: the note must give both counts.
    JournalViewDialog cut(nullptr, lines, {1, 6000});
    EXPECT_EQ(child<QLabel>(&cut, journal_view::kCutNote)->text(),
              QString::fromUtf8("Doklad má 6000 riadkov; zobrazených je prvých 5000, ostatné sú "
                                "odrezané."));
    JournalViewDialog whole(nullptr, lines, {1, 5000});
    // When the range matches the line count no note label exists at all, looked up here by its id
    // as object name.
    EXPECT_EQ(whole.findChild<QLabel*>(QString::number(journal_view::kCutNote)), nullptr);
}

TEST_F(JournalPageTest, ErasedJournalLeavesNoDocumentsToShow) {
    auto* list = child<QComboBox>(&page, ids::kDocumentList);
    // The list is loaded before the erase, so it holds documents when the erase happens.
    click(&page, ids::kDocumentLoad);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    ASSERT_GT(list->count(), 1);
    click(&page, ids::kTextJournal);
    click(&page, ids::kToCard);
    click(&page, ids::kJournalSave);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    click(&page, ids::kJournalErase);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;

    // After the erase only the placeholder is left.
    EXPECT_EQ(list->count(), 1);
    list->setCurrentIndex(list->count() - 1);
    // Showing the placeholder sends no line request and tells the user to load the list and pick
    // from it.
    click(&page, ids::kDocumentShow);
    EXPECT_EQ(sim.executedCount("gJL"), 0);
    EXPECT_EQ(lastMessage(), "Najprv načítajte zoznam dokladov a vyberte z neho doklad.");
}

// " Log " -> "Vymazať" sits next to "Uložiť do PC": it asks first, with "Nie"
// as the default, and "Nie" erases nothing.
TEST_F(JournalPageTest, LogEraseAsksFirstAndNoErasesNothing) {
    std::vector<std::pair<std::string, unsigned>> asked;
    // The presenter is swapped for one that records the title, text and style of each question and
    // answers No; the previous one is put back right after the click, so later code gets it again.
    const MessagePresenter previous =
        setMessagePresenter([&asked](WindowHandle, const std::string& title,
                                     const std::string& text, unsigned style) {
            asked.emplace_back(cp1250ToUtf8(title) + ": " + cp1250ToUtf8(text), style);
            return int{kIdNo};
        });
    click(&page, ids::kLogErase);
    setMessagePresenter(previous);
    ASSERT_EQ(asked.size(), 1u);
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(asked[0].first.rfind("Otazka 3807: Log sa z Tervo vymaže", 0), 0u)
        << asked[0].first;
    // A yes/no question with the question icon and the second button, No, as the default.
    EXPECT_EQ(asked[0].second, unsigned{kMbYesNo | kMbIconQuestion | kMbDefaultButton2});
    EXPECT_EQ(sim.executedCount("rIR"), 0);
}

TEST_F(JournalPageTest, LogEraseTellsToRestartOnlyAfterItWorked) {
    click(&page, ids::kLogErase);
    // When the erase works the command is sent once and the restart notice is the last message.
    EXPECT_TRUE(jobSucceeded());
    EXPECT_EQ(sim.executedCount("rIR"), 1);
    EXPECT_EQ(lastMessage(), "Pre vymazanie logu je potrebné vypnúť a zapnúť Tervo.");

    EXPECT_EQ(sim.stop(), 0);
    // Only messages added after this point are checked, so the first run's restart notice does not
    // count against the failed one.
    const auto before = harness->messages().size();
    click(&page, ids::kLogErase);
    EXPECT_FALSE(jobSucceeded());
    for (std::size_t i = before; i < harness->messages().size(); ++i)
        EXPECT_EQ(cp1250ToUtf8(harness->messages()[i].text).find("vypnúť a zapnúť"),
                  std::string::npos);
}


// "Overiť": the archive folder asked for, table 6 read from the printer, and
// the report in a window of its own: the verdict with its icon and the number
// of blocks compared at the top, what fails first in the list.
TEST_F(JournalPageTest, VerifyShowsTheArchiveAgainstTheFiscalMemory) {
    const fs::path archive = folder.path() / "archiv";
    dialogs.answerFolder(QString::fromStdString(archive.string()));
    // A save into the archive folder first gives the verify real blocks to compare.
    click(&page, ids::kJournalSave);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;

    // What the verify window shows: its headline, whether its icon is the error icon, and each row
    // with its failing flag.
    struct Shown {
        QString headline;
        bool errorIcon = false;
        QStringList rows;
        std::vector<bool> fails;
    };
    // Answers the folder, runs the verify and reads the last verify window found under the page,
    // or returns an empty result when none opened. The icon counts as the error icon when its
    // image equals the style's critical icon drawn at the label's pixmap size; a missing pixmap
    // counts as no error. The window is deleted, so later calls and the empty checks below see
    // only new windows.
    auto report = [&] {
        dialogs.answerFolder(QString::fromStdString(archive.string()));
        click(&page, ids::kJournalVerify);
        Shown shown;
        const auto open = page.findChildren<JournalVerifyDialog*>();
        if (open.isEmpty())
            return shown;
        JournalVerifyDialog* dialog = open.back();
        shown.headline =
            dialog->findChild<QLabel*>(QString::fromLatin1(journal_verify_view::kHeadline))->text();
        const QPixmap icon =
            dialog->findChild<QLabel*>(QString::fromLatin1(journal_verify_view::kIcon))->pixmap();
        const QPixmap error =
            dialog->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(icon.size());
        shown.errorIcon = !icon.isNull() && icon.toImage() == error.toImage();
        auto* list = child<QListWidget>(dialog, journal_verify_view::kList);
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            shown.rows << list->item(i)->text();
            shown.fails.push_back(list->item(i)->data(journal_verify_view::kFailsRole).toBool());
        }
        delete dialog;
        return shown;
    };
    Shown shown = report();
    // namesIn returns a std::set, so the blocks are in name order and blocks[2] is the last by
    // name.
    const std::set<std::string> names = test::namesIn(archive);
    const std::vector<std::string> blocks(names.begin(), names.end());
    EXPECT_EQ(shown.headline, QString::fromUtf8("Archív žurnálov sa zhoduje s fiškálnou pamäťou "
                                                "(porovnané bloky žurnálov: 3)."));
    EXPECT_FALSE(shown.errorIcon);
    ASSERT_EQ(shown.rows.size(), 3) << shown.rows.join("|").toStdString();
    EXPECT_EQ(shown.rows[0], QString::fromStdString(blocks[0]) +
                                 QString::fromUtf8("/T_0001.txt: zhoduje sa s fiškálnou pamäťou"));
    // Only the digest table was read, and the page's choice of table stayed.
    EXPECT_EQ(sim.executedCount("gFTH"), 1);
    EXPECT_EQ(child<QComboBox>(&page, ids::kFmTable)->currentIndex(), 0);

    // A byte changed in the last block: unmistakable, and first in the list.
    const fs::path changed = archive / blocks[2] / "T_0001.txt";
    std::string bytes = test::readFile(changed);
    // Flipping one bit of the first byte changes the content but not the length.
    bytes[0] = static_cast<char>(bytes[0] ^ 0x20);
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << bytes;
    shown = report();
    EXPECT_EQ(shown.headline, QString::fromUtf8("Archív žurnálov sa nezhoduje s fiškálnou pamäťou "
                                                "(porovnané bloky žurnálov: 3, chyby: 1)."));
    EXPECT_TRUE(shown.errorIcon);
    ASSERT_EQ(shown.rows.size(), 3);
    EXPECT_EQ(shown.rows[0],
              QString::fromStdString(blocks[2]) +
                  QString::fromUtf8("/T_0001.txt: nezhoduje sa s fiškálnou pamäťou"));
    // The failing row is listed first, ahead of the two that still match.
    EXPECT_EQ(shown.fails, (std::vector<bool>{true, false, false}));

    // A folder that holds no block: said by the job, before the printer is asked.
    const int tableReads = sim.executedCount("gFTH");
    // The temp folder itself holds only the archive folder, not blocks, so the job stops with a
    // message and opens no window.
    dialogs.answerFolder(QString::fromStdString(folder.path().string()));
    click(&page, ids::kJournalVerify);
    EXPECT_TRUE(page.findChildren<JournalVerifyDialog*>().isEmpty());
    EXPECT_EQ(lastMessage(), "V adresári nie je žiadny blok žurnálu.");
    EXPECT_EQ(sim.executedCount("gFTH"), tableReads);
}

// "Prerušiť" while the files are hashed: the check stops, the cancel is
// reported, and no report is shown.
TEST_F(JournalPageTest, VerifyStopsOnPrerusit) {
    const fs::path archive = folder.path() / "archiv";
    // Eight block folders, one file each, sized by resize_file without writing data, so hashing
    // them takes long enough to be caught mid-way.
    for (int day = 1; day <= 8; ++day) {
        const fs::path block =
            archive / ("000" + std::to_string(day) + "2403.0" + std::to_string(day));
        fs::create_directories(block);
        std::ofstream(block / "T_0001.txt");
        fs::resize_file(block / "T_0001.txt", std::uintmax_t{64} << 20); // sparse
    }
    QTimer press;
    press.setInterval(2);
    // Every 2 ms the timer reads the counts under the job state lock; once hashing has begun it
    // clicks button 1051 in the visible top-level window named 401, once, and stops. The timer can
    // fire during the click only if the event loop keeps running while the job works.
    QObject::connect(&press, &QTimer::timeout, [&] {
        LockJobState();
        // The sim's three records are counted first, then the eight files.
        const bool hashing = jobState().countTotal == 8 && jobState().countDone >= 1;
        UnlockJobState();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (hashing && w->objectName() == "401" && w->isVisible()) {
                child<QAbstractButton>(w, 1051)->click();
                press.stop();
            }
    });
    press.start();
    dialogs.answerFolder(QString::fromStdString(archive.string()));
    click(&page, ids::kJournalVerify);
    // A timer still active means the press never happened.
    EXPECT_FALSE(press.isActive()) << "the hashing was never seen";
    EXPECT_EQ(jobState().cancelAcknowledged, 1);
    // Fewer files done than counted: the check stopped before the end.
    EXPECT_LT(jobState().countDone, jobState().countTotal);
    EXPECT_EQ(lastMessage(), "Operácia bola prerušená užívateľom");
    EXPECT_TRUE(page.findChildren<JournalVerifyDialog*>().isEmpty());
}

} // namespace
} // namespace parvel

namespace parvel {
namespace {

// What a person does: Ctrl+F, then types the text key by key (a character
// outside ASCII goes as the text of a key event).
void typeInto(QWidget* field, const QString& text) {
    // Key_unknown with the character as text lets characters with no key code, such as č, reach
    // the field.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, field, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

QString findStatus(QWidget* view) {
    // The status label is found by its object name and dereferenced unchecked, so the view must
    // have one.
    return view->findChild<QLabel*>(QString::fromLatin1(journal_view::kFindStatus))->text();
}

TEST(JournalViewFind, CtrlFFindsEveryMatchInTurnWrapsAndScrollsToIt) {
    std::vector<std::string> lines;
    // Two hundred plain lines, with three replaced below to hold the text searched for.
    for (int i = 1; i <= 200; ++i)
        lines.push_back(utf8ToCp1250("Položka " + std::to_string(i) + "   1,00"));
    // "č" sits at column 1 and again at column 8 of this line, counting from zero.
    lines[20] = utf8ToCp1250("Účtenka č. 42");
    lines[150] = utf8ToCp1250("ČÍSLO DKP 12345");
    lines[151] = utf8ToCp1250("cislo bez diakritiky");
    JournalViewDialog view(nullptr, lines, {});
    view.show();
    // The view is made the active window so that Ctrl+F goes to it.
    QApplication::setActiveWindow(&view);
    auto* list = child<QListWidget>(&view, journal_view::kList);
    auto* field = view.findChild<QLineEdit*>(QString::fromLatin1(journal_view::kFind));
    ASSERT_NE(field, nullptr);

    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());
    typeInto(field, QString::fromUtf8("č"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(view.currentMatch().has_value());
    EXPECT_EQ(view.currentMatch()->line, 20u);
    EXPECT_EQ(view.currentMatch()->column, 1u); // "Úč"
    EXPECT_EQ(list->currentRow(), 20);
    EXPECT_EQ(findStatus(&view), QString::fromUtf8("1 z 3"));

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(view.currentMatch()->column, 8u); // "č. 42"
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(list->currentRow(), 150); // the capital, not line 151's plain "c"
    EXPECT_EQ(findStatus(&view), QString::fromUtf8("3 z 3"));
    // Scrolled into view.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(150))));
    // A fourth Enter wraps from the last match back to the first.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(list->currentRow(), 20) << "wraps to the first";
    // Shift+Enter from the first match goes back over the top to the last.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(list->currentRow(), 150) << "and back over the top to the last";

    field->clear();
    typeInto(field, QStringLiteral("storno"));
    child<QAbstractButton>(&view, journal_view::kClose); // still there
    // "storno" is in no line; the find-next button is clicked instead of Enter, and the current
    // match must be cleared.
    view.findChild<QAbstractButton*>(QString::fromLatin1(journal_view::kFindNext))->click();
    EXPECT_FALSE(view.currentMatch().has_value());
    EXPECT_EQ(findStatus(&view), QString::fromUtf8("Nenájdené"));
    EXPECT_TRUE(view.isVisible()) << "Enter in the find field does not close the view";
}

// The find's own lower case of every CP1250 character is the one Qt knows.
TEST(JournalViewFind, LowerCaseOfEveryCp1250CharacterIsUnicodes) {
    // Byte 0 is skipped; for each other byte, the lowered byte decoded from CP1250 must equal the
    // decoded character lowered by Qt.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const char lower = static_cast<char>(journal::cp1250Lower(static_cast<unsigned char>(byte)));
        const QString character = fromCp(std::string(1, c));
        EXPECT_EQ(fromCp(std::string(1, lower)), character.toLower()) << "byte " << byte;
    }
}

} // namespace
} // namespace parvel
