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
#include "journal/journal_view_dialog.h"
#include "journal/records_page.h"
#include "widgets/page_helpers_ui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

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

void click(QWidget* parent, int id) {
    auto* button = child<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr);
    button->click();
}

class JournalPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.start({"--seed-days", "3"});
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }
    void TearDown() override {
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }
    bool checked(int id) { return child<QRadioButton>(&page, id)->isChecked(); }
    QString field(int id) { return child<QLineEdit>(&page, id)->text(); }
    // The last message the page showed, UTF-8.
    std::string lastMessage() const {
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
    dialogs.cancelNext(ScriptedFileDialogs::Kind::Folder);
    click(&page, ids::kJournalSave);
    EXPECT_EQ(sim.executedCount("gJSI"), 0);

    // A folder typed in that does not exist yet is made.
    const fs::path target = folder.path() / "novy";
    dialogs.answerFolder(QString::fromStdString(target.string()));
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(jobSucceeded()) << jobState().errorText;
    EXPECT_EQ(sim.executedCount("cJSC"), 1);
    EXPECT_EQ(test::namesIn(target).size(), 3u);
    EXPECT_NE(lastMessage().find("kontrolný súčet"), std::string::npos) << lastMessage();
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

TEST_F(JournalPageTest, DownloadThatNeverReachedThePrinterClaimsNothing) {
    EXPECT_EQ(sim.stop(), 0);
    dialogs.answerFolder(QString::fromStdString((folder.path() / "z").string()));
    click(&page, ids::kJournalSave);
    EXPECT_FALSE(jobSucceeded());
    for (const auto& message : harness->messages())
        EXPECT_EQ(cp1250ToUtf8(message.text).find("potvrdilo"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(folder.path() / "z"));
}

TEST_F(JournalPageTest, CardSaveAsksNothingAndEraseFollowsWithoutAQuestion) {
    click(&page, ids::kBinaryJournal);
    click(&page, ids::kToCard);
    click(&page, ids::kJournalSave);
    EXPECT_TRUE(dialogs.asked().empty());
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    const auto log = sim.commandsLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "eJ\t2"), log.end());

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
    EXPECT_EQ(field(ids::kTextSize), "67108864");
    EXPECT_EQ(field(ids::kBinarySize), "67108864");
    EXPECT_LT(field(ids::kTextFree).toLongLong(), 67108864);
    EXPECT_LT(field(ids::kBinaryFree).toLongLong(), 67108864);

    EXPECT_EQ(sim.stop(), 0);
    click(&page, ids::kJournalInfo);
    EXPECT_FALSE(jobSucceeded());
    for (int id : {ids::kTextFree, ids::kTextSize, ids::kBinaryFree, ids::kBinarySize})
        EXPECT_TRUE(field(id).isEmpty()) << id;
}

TEST_F(JournalPageTest, BrowserListsShowsAndPrintsADocument) {
    auto* list = child<QComboBox>(&page, ids::kDocumentList);
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("--- Vyberte zo zoznamu dokladov ---"));
    // Nothing chosen: a hint, no job.
    click(&page, ids::kDocumentShow);
    EXPECT_EQ(sim.executedCount("gJL"), 0);

    click(&page, ids::kDocumentLoad);
    ASSERT_TRUE(jobSucceeded()) << jobState().errorText;
    ASSERT_GT(list->count(), 3);
    list->setCurrentIndex(1);
    const auto range = journal::documentRange(toCp(list->currentText()));
    ASSERT_TRUE(range);

    std::vector<QString> shown;
    ModalDriver driver;
    driver.then([&](QWidget* view) {
        EXPECT_EQ(view->windowTitle(), QString::fromUtf8("Zobrazenie žurnálu"));
        auto* lines = child<QListWidget>(view, journal_view::kList);
        for (int i = 0; i < lines->count(); ++i)
            shown.push_back(lines->item(i)->text());
        click(view, journal_view::kPrint);
        click(view, journal_view::kClose);
    });
    click(&page, ids::kDocumentShow);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(static_cast<long long>(shown.size()), range->last - range->first + 1);
    EXPECT_EQ(sim.executedCount("pJC"), 1);
    // The copy is printed, so the paper ends with the document's last line.
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(sim.paperText().find(toCp(shown.back().mid(2))), std::string::npos);
}

TEST_F(JournalPageTest, LogEraseTellsToRestartOnlyAfterItWorked) {
    click(&page, ids::kLogErase);
    EXPECT_TRUE(jobSucceeded());
    EXPECT_EQ(sim.executedCount("rIR"), 1);
    EXPECT_EQ(lastMessage(), "Pre vymazanie logu je potrebné vypnúť a zapnúť Tervo.");

    EXPECT_EQ(sim.stop(), 0);
    const auto before = harness->messages().size();
    click(&page, ids::kLogErase);
    EXPECT_FALSE(jobSucceeded());
    for (std::size_t i = before; i < harness->messages().size(); ++i)
        EXPECT_EQ(cp1250ToUtf8(harness->messages()[i].text).find("vypnúť a zapnúť"),
                  std::string::npos);
}

} // namespace
} // namespace parvel
