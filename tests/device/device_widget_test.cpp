// The three device pages driven as a technician would: against tervo-sim,
// and against the scripted fake printer where a failure must be staged.

#include "job_test_support.h"
#include "widget_ids.h"

#include "cp1250.h"
#include "device/closings_page.h"
#include "device/general_page.h"
#include "device/status_help_texts.h"
#include "device/status_page.h"
#include "fake_printer.h"
#include "jobs/local_clock.h"
#include "sim_process.h"

#include <tervocomm.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::child;

using test::FakePrinter;
using test::JobHarness;
using test::SimProcess;

void click(QWidget* page, int id) {
    // An ASSERT in this void helper only returns from the helper; the calling test goes on with
    // the failure recorded.
    auto* button = child<QAbstractButton>(page, id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

std::string text(QWidget* page, int id) {
    // Assumes the line edit exists; a missing id would dereference null.
    return child<QLineEdit>(page, id)->text().toStdString();
}

bool logged(const SimProcess& sim, const std::string& line) {
    // Matches whole log lines. In the simulator's log the command is separated by a real tab, and
    // tabs inside the arguments appear as the text "\t".
    const auto log = sim.commandsLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Sends raw commands to the printer at `address`; false at the first failure.
bool sendDirect(const std::string& address,
                const std::vector<std::pair<const char*, const char*>>& commands) {
    // Opens its own link for the command batch and closes it even after a refusal. A failed open
    // returns false without a failure of its own, so callers ASSERT the result.
    TervoLink* link = tervo_open_ethernet(address.c_str());
    if (link == nullptr)
        return false;
    bool ok = true;
    for (const auto& [command, arguments] : commands) {
        // A non-zero return counts as a refusal and ends the batch.
        if (tervo_send_command(link, command, arguments) != 0) {
            ADD_FAILURE() << command << " refused";
            ok = false;
            break;
        }
    }
    tervo_close(link);
    return ok;
}

// Pages against the virtual printer.
class SimPageTest : public ::testing::Test {
protected:
    // Starts a fresh simulator with the given arguments and points a harness at its TCP address.
    // It must run before any page is used, since the harness is null until then.
    void startSim(const std::vector<std::string>& args = {}) {
        sim = std::make_unique<SimProcess>();
        sim->start(args);
        harness = std::make_unique<JobHarness>(sim->tcpAddress());
    }
    // A receipt on 6 December opens the business day; then the night passes.
    bool openTheDayYesterday() {
        // The sequence in order: set the clock to 6 December, a receipt with one item, then the
        // clock moved to the next morning.
        return sendDirect(sim->tcpAddress(), {{"SIMCLOCK", "061220261000"},
                                              {"bFR", "1"},
                                              {"pRI", "Chlieb\t1.00\t1\t1\t\t\t\t"},
                                              {"pRT", nullptr},
                                              {"eFR", "1"},
                                              {"SIMCLOCK", "071220260800"}});
    }
    // The simulator process, replaced on each startSim call.
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<JobHarness> harness;
};

TEST_F(SimPageTest, StatusPageShowsTheSevenValuesWithTheirMeanings) {
    startSim();
    StatusPage page;
    click(&page, status_page::kReadButton);
    // The read button fills each value with its meaning appended.
    EXPECT_EQ(text(&page, status_page::kPrinterState), "1 (FP_PS_MONITOR)");
    EXPECT_EQ(text(&page, status_page::kFiscalState), "1 (FP_FS_PREFISCAL)");
    EXPECT_EQ(text(&page, status_page::kDayOpened), "0 (Nie)");
    EXPECT_EQ(text(&page, status_page::kReceiptType), "1 (FP_RT_SALES)");
    EXPECT_EQ(text(&page, status_page::kFormatProfile), "1 (FP_FP_COMPRESSED)");
    EXPECT_EQ(text(&page, status_page::kRemainingMemory), "1800 (uzávierok)");
    EXPECT_EQ(text(&page, status_page::kCardCover), "0 (Nie)");
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(SimPageTest, StatusPageOfAPrinterWithoutParameterFiftyIsComplete) {
    // The simulator is started without parameter 50, so the cover value falls back to "?" and no
    // message is shown.
    startSim({"--without-param", "50"});
    StatusPage page;
    click(&page, status_page::kReadButton);
    EXPECT_EQ(text(&page, status_page::kPrinterState), "1 (FP_PS_MONITOR)");
    EXPECT_EQ(text(&page, status_page::kRemainingMemory), "1800 (uzávierok)");
    EXPECT_EQ(text(&page, status_page::kCardCover), "? (Nepodarilo sa zitiť stav)");
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(SimPageTest, GeneralPageReadsTheIdentification) {
    startSim();
    GeneralPage page;
    click(&page, general_page::kReadIdentification);
    EXPECT_EQ(text(&page, general_page::kManufacturer), "Tervo");
    EXPECT_EQ(text(&page, general_page::kModelDescription), "Tervo FP-200 fiškálna tlačiareň");
    EXPECT_EQ(text(&page, general_page::kProtocolVersion), "2.04");
    EXPECT_EQ(text(&page, general_page::kFirmwareVersion), "3.12.0");
    EXPECT_EQ(text(&page, general_page::kSerialNumber), "TV2000147");
}

TEST_F(SimPageTest, SettingTheClockKeepsThePrintersDateAndTakesThePcsHourAndMinute) {
    startSim();
    ASSERT_TRUE(sendDirect(sim->tcpAddress(), {{"SIMCLOCK", "071220260930"}}));
    // The PC clock reads 14:05:42; only hour and minute are used.
    setLocalClock([] { return LocalDateTime{2031, 5, 6, 14, 5, 42}; });
    GeneralPage page;
    click(&page, general_page::kSetClock);
    // Reset right after the click so later tests do not see the injected clock.
    setLocalClock({});
    EXPECT_TRUE(harness->messages().empty());
    // The printer's date, not the PC's, with the PC's hour and minute.
    EXPECT_TRUE(logged(*sim, "sD\t071220261405"));
    // The display reset follows the clock setting.
    EXPECT_TRUE(logged(*sim, "dTA\t0\\t0\\t"));
}

TEST_F(SimPageTest, GeneralPageTestButtonsReachThePrinter) {
    startSim();
    GeneralPage page;
    click(&page, general_page::kBeep);
    click(&page, general_page::kPrintTest);
    EXPECT_TRUE(harness->messages().empty());
    EXPECT_EQ(sim->executedCount("sI"), 1);
    // The test print sends ten print lines; its first line carries the digit run checked on paper.
    EXPECT_EQ(sim->executedCount("pN"), 10);
    EXPECT_NE(sim->paperText().find("0123456789012345678901234567890123456789"), std::string::npos);
}

TEST_F(SimPageTest, DisplayTestWritesEveryCellAndLeavesTheDisplayBlank) {
    startSim();
    GeneralPage page;
    click(&page, general_page::kDisplayTest);
    EXPECT_TRUE(harness->messages().empty());
    // 2 x 20: two row clearings, 40 full cells, 40 blanks, the reset.
    EXPECT_EQ(sim->executedCount("dTA"), 2 + 40 + 40 + 1);
    EXPECT_TRUE(logged(*sim, "dTA\t2\\t20\\t\\xFF"));
    // After the test both rows hold 20 spaces.
    EXPECT_EQ(sim->displayText(), std::string(20, ' ') + "\n" + std::string(20, ' ') + "\n");
}

TEST_F(SimPageTest, IdentityPrintoutLandsOnPaperWithThePrintersDate) {
    startSim();
    ASSERT_TRUE(sendDirect(sim->tcpAddress(), {{"SIMCLOCK", "071220261405"}}));
    GeneralPage page;
    click(&page, general_page::kPrintIdentity);
    EXPECT_TRUE(harness->messages().empty());
    const std::string paper = sim->paperText();
    EXPECT_NE(paper.find(utf8ToCp1250("      Základné informácie o zariadení")), std::string::npos);
    EXPECT_NE(paper.find("TV2000147"), std::string::npos);
    // The simulator's clock set just before supplies the printed date and time.
    EXPECT_NE(paper.find("07-12-2026 14:05"), std::string::npos);
    // The printout also fills the serial number on the page, as an identification read does.
    EXPECT_EQ(text(&page, general_page::kSerialNumber), "TV2000147");
}

TEST_F(SimPageTest, ReportByDatesIsPolledToTheEnd) {
    startSim();
    ClosingsPage page;
    click(&page, closings_page::kInterval);
    click(&page, closings_page::kByDate);
    child<QDateEdit>(&page, closings_page::kFirstDate)->setDate(QDate(2026, 3, 1));
    child<QDateEdit>(&page, closings_page::kLastDate)->setDate(QDate(2026, 3, 3));
    click(&page, closings_page::kPrint);
    // Interval by date sends kind code 2 with the day limits 00:00 and 23:59.
    EXPECT_TRUE(logged(*sim, "pR\t2\\t2\\t010320260000\\t030320262359"));
    EXPECT_GE(sim->executedCount("oP"), 1);
    // A report that ran to its end is never cancelled.
    EXPECT_EQ(sim->executedCount("cR"), 0);
    // A report nobody stopped is not reported as an error or a cancel.
    for (const auto& message : harness->messages())
        EXPECT_NE(message.title, "Upozornenie 3009");
}

TEST_F(SimPageTest, ReportCancelledWhilePollingIsCancelledOnThePrinter) {
    startSim();
    ClosingsPage page;
    click(&page, closings_page::kSummary);
    child<QLineEdit>(&page, closings_page::kFirstNumber)->setText("1");
    child<QLineEdit>(&page, closings_page::kLastNumber)->setText("25");
    // Presses "Prerušiť" once the printer has been polled.
    QTimer presser;
    // Ensures the cancel button is pressed only once.
    bool pressed = false;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // The timer fires while the print click is still running, so the progress dialog is found
        // as the active modal widget. It is pressed only after at least one poll has run.
        QWidget* dialog = QApplication::activeModalWidget();
        if (pressed || dialog == nullptr || dialog->objectName() != "401" ||
            sim->executedCount("oP") < 1)
            return;
        if (auto* cancel = dialog->findChild<QPushButton*>("1051")) {
            pressed = true;
            cancel->click();
        }
    });
    // Polls every 20 ms and is stopped once the click returns.
    presser.start(20);
    click(&page, closings_page::kPrint);
    presser.stop();
    // Without the press the cancel checks below would mean nothing.
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(logged(*sim, "pR\t1\\t3\\t1\\t25"));
    EXPECT_EQ(sim->executedCount("cR"), 1);
    const auto messages = harness->messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].title, "Upozornenie 3009");
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(SimPageTest, ClosingInformationWithAnOpenDayOfYesterday) {
    startSim();
    // The open day is 6 December and the simulator's clock stands on 7 December.
    ASSERT_TRUE(openTheDayYesterday());
    ClosingsPage page;
    click(&page, closings_page::kReadInfo);
    EXPECT_TRUE(harness->messages().empty());
    EXPECT_EQ(text(&page, closings_page::kBusinessDay), "06.12.2026");
    EXPECT_EQ(text(&page, closings_page::kCurrentDate), "07.12.2026");
    EXPECT_EQ(text(&page, closings_page::kDayOpen), "Áno");
    EXPECT_EQ(text(&page, closings_page::kClosingDue), "Áno");
}

TEST_F(SimPageTest, ADueClosingIsDoneFromThePage) {
    startSim();
    ASSERT_TRUE(openTheDayYesterday());
    ClosingsPage page;
    click(&page, closings_page::kReadInfo);
    ASSERT_EQ(text(&page, closings_page::kClosingDue), "Áno");
    click(&page, closings_page::kDaily);
    // Exactly one question, the one with the title 3205, is shown; afterwards one "pZR" has run,
    // and the next info read shows the day closed and no closing due.
    click(&page, closings_page::kPrint); // the harness answers the question with Yes
    click(&page, closings_page::kReadInfo);
    EXPECT_EQ(sim->executedCount("pZR"), 1);
    EXPECT_EQ(text(&page, closings_page::kDayOpen), "Nie");
    EXPECT_EQ(text(&page, closings_page::kClosingDue), "Nie");
    ASSERT_EQ(harness->messages().size(), 1u);
    EXPECT_EQ(harness->messages()[0].title, "Otazka 3205");
}

// Pages against the scripted printer, for the failures a test has to stage.
class FakePageTest : public ::testing::Test {
protected:
    FakePrinter printer;
    JobHarness harness;

    // Scripts one full successful status read; further replies for the same key queue after these.
    void scriptStatus() {
        printer.on("gP", "1", {0, "1\t2"});
        printer.on("gP", "2", {0, "2\t2"});
        printer.on("gP", "3", {0, "3\t1"});
        printer.on("gP", "5", {0, "5\t2"});
        printer.on("gP", "22", {0, "22\t3"});
        printer.on("gP", "26", {0, "26\t1500"});
        printer.on("gP", "50", {0, "50\t1"});
    }
};

TEST_F(FakePageTest, AStatusReadFailingMidwayKeepsThePreviousTexts) {
    // Replies for one key are used in order: the second read fails at 22.
    scriptStatus();
    // The second reply for parameter 1 is 5 and for parameter 22 a failure with code 2; both are
    // used by the second read.
    printer.on("gP", "1", {0, "1\t5"});
    printer.on("gP", "22", {2, ""});
    StatusPage page;
    click(&page, status_page::kReadButton);
    ASSERT_EQ(text(&page, status_page::kFormatProfile), "3 (FP_FP_OPTIMIZED)");
    click(&page, status_page::kReadButton);
    // After the failed second read the texts keep the first read's values, not the 5 read before
    // the failure.
    EXPECT_EQ(text(&page, status_page::kPrinterState), "2 (FP_PS_FISCAL_RECEIPT)");
    EXPECT_EQ(text(&page, status_page::kFormatProfile), "3 (FP_FP_OPTIMIZED)");
    EXPECT_EQ(text(&page, status_page::kCardCover), "1 (Áno)");
    ASSERT_EQ(harness.messages().size(), 1u);
    // The only message is the one for the failure.
    EXPECT_EQ(harness.messages()[0].title, "Chyba 2");
}

TEST_F(FakePageTest, HelpReplacesTheValuesUntilItIsClosedWithoutAReadOfTheStatus) {
    StatusPage page;
    // Shown so that isVisible reflects the page's own visibility changes.
    page.show();
    auto* read = child<QPushButton>(&page, status_page::kReadButton);
    auto* help = child<QPlainTextEdit>(&page, status_page::kHelpText);
    auto* value = child<QLineEdit>(&page, status_page::kPrinterState);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(read->text().toStdString(), "Získať info z Tervo");

    click(&page, status_page::kPrinterStateHelp);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(value->isVisible());
    EXPECT_FALSE(child<QWidget>(&page, status_page::kFormatProfileHelp)->isVisible());
    // While help is shown the read button's caption changes and it acts as close.
    EXPECT_EQ(read->text().toStdString(), "Zavrieť popis");
    // toPlainText would turn the no-break spaces into blanks.
    EXPECT_EQ(utf8ToCp1250(help->document()
                               ->toRawText()
                               .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                               .toStdString()),
              [] {
                  // The raw help text separates lines with CR LF, while the document's raw text,
                  // after its paragraph separators become LF, has LF only, so the CR bytes are
                  // removed.
                  std::string t = statusHelpText(StatusHelpTopic::PrinterState);
                  t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
                  return t;
              }());

    // A "?" while the help is shown: the other text, straight away.
    page.findChild<QPushButton*>("1155")->click();
    // The other "?" replaces the text at once, here with the format profile help.
    EXPECT_NE(help->toPlainText().indexOf(QStringLiteral("FP_FP_REDUCED")), -1);

    click(&page, status_page::kReadButton);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(read->text().toStdString(), "Získať info z Tervo");
    // Closing the help via the read button contacts no printer.
    EXPECT_TRUE(printer.sent().empty());
    EXPECT_EQ(printer.count(FakePrinter::Op::OpenEthernet), 0);

    click(&page, status_page::kReadButton);
    // Only the next press actually reads.
    EXPECT_EQ(printer.count(FakePrinter::Op::OpenEthernet), 1);
}

// The pages in the main window's size: the help fills the page down to the
// button without scrolling sideways, and the range rows line up.
TEST(PageLayout, HelpFillsTheStatusPageAndRangesLineUp) {
    StatusPage status;
    // The page size the test takes as the main window's page.
    status.resize(620, 400);
    status.show();
    click(&status, status_page::kPrinterStateHelp);
    // Lets the layout settle before geometries are read.
    QApplication::processEvents();
    auto* help = child<QPlainTextEdit>(&status, status_page::kHelpText);
    auto* button = child<QPushButton>(&status, status_page::kReadButton);
    // Help at least 300 of the 400 pixels high, starting within 20 pixels of the top, with the
    // button below it.
    EXPECT_GE(help->height(), status.height() * 3 / 4);
    EXPECT_LE(help->geometry().top(), 20);
    EXPECT_GE(button->geometry().top(), help->geometry().bottom());
    EXPECT_FALSE(help->horizontalScrollBar()->isVisible());
    // A scroll maximum of 0 means no line needs horizontal scrolling.
    EXPECT_EQ(help->horizontalScrollBar()->maximum(), 0);
    click(&status, status_page::kReadButton);
    QApplication::processEvents();
    // The values take the page's height, the button right under them.
    EXPECT_GE(button->geometry().bottom(), status.height() * 3 / 4) << "no empty lower half";

    ClosingsPage closings;
    closings.resize(620, 440);
    closings.show();
    click(&closings, closings_page::kInterval);
    QApplication::processEvents();
    const auto edge = [&](int id) { return child<QWidget>(&closings, id)->geometry(); };
    // Date edits start at the same x as the number edits, and the last ones also end at the same
    // x.
    EXPECT_EQ(edge(closings_page::kFirstDate).left(), edge(closings_page::kFirstNumber).left());
    EXPECT_EQ(edge(closings_page::kLastDate).left(), edge(closings_page::kLastNumber).left());
    EXPECT_EQ(edge(closings_page::kLastDate).right(), edge(closings_page::kLastNumber).right());
}

TEST_F(FakePageTest, ClockFromThePcAndFromTheEnteredTime) {
    printer.on("gDT", "4", {0, "4\t07122026093012"});
    setLocalClock([] { return LocalDateTime{2030, 1, 2, 14, 5, 59}; });
    GeneralPage page;
    auto* picker = child<QTimeEdit>(&page, general_page::kTimePicker);
    // In PC mode the picker is disabled and holds no seconds.
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(picker->time().second(), 0);
    click(&page, general_page::kSetClock);

    click(&page, general_page::kUseEnteredTime);
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(page.clockMode(), ClockMode::EnteredTime);
    picker->setTime(QTime(9, 30, 45));
    // The picker drops seconds: 9:30:45 becomes 9:30:00.
    EXPECT_EQ(picker->time(), QTime(9, 30, 0));
    click(&page, general_page::kSetClock);
    setLocalClock({});

    // Each click reads the clock, sets it and resets the display. Both keep the printer's date
    // 07122026: the first takes the PC's 14:05, the second the entered 09:30.
    const std::vector<std::string> expected = {"gDT 4", "sD 071220261405", "dTA 0\t0\t",
                                               "gDT 4", "sD 071220260930", "dTA 0\t0\t"};
    EXPECT_EQ(printer.sent(), expected);

    click(&page, general_page::kUsePcTime);
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(page.clockMode(), ClockMode::PcTime);
}

TEST_F(FakePageTest, TheClockIsNotSetWhenThePrintersClockCannotBeRead) {
    // The first read fails with code 3, and the second answers an empty date.
    printer.on("gDT", "4", {3, ""});
    printer.on("gDT", "4", {0, "4\t"});
    GeneralPage page;
    click(&page, general_page::kSetClock);
    click(&page, general_page::kSetClock);
    for (const std::string& line : printer.sent())
        EXPECT_NE(line.rfind("sD", 0), 0u) << line;
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 2u);
    // The empty date gives the second message, titled 3203.
    EXPECT_EQ(messages[1].title, "Chyba 3203");
}

// What a technician met: the closing information left the business day in
// the shared buffer, the settings had become unusable, and the connection
// settings dialog that the job opened was used to mend them.
TEST_F(FakePageTest, SettingTheClockAfterUnusableSettingsSendsNoStaleDate) {
    // Reading the closing info leaves the business-day answer in the shared response buffer.
    printer.on("gDT", "6", {0, "6\t06122026"});
    printer.on("gDT", "4", {0, "4\t07122026080000"});
    printer.on("gP", "3", {0, "3\t1"});
    ClosingsPage closings;
    click(&closings, closings_page::kReadInfo);
    ASSERT_EQ(text(&closings, closings_page::kBusinessDay), "06.12.2026");

    // After this the next job finds its settings unusable.
    ASSERT_TRUE(settings::setNetworkAddress(""));
    int mended = 0;
    // The launcher stands in for the settings dialog that the job opens; it restores an address
    // and returns 1.
    setSettingsDialogLauncher([&mended](WindowHandle) {
        ++mended;
        return settings::setNetworkAddress("fake-printer") ? 1 : 0;
    });
    GeneralPage page;
    click(&page, general_page::kSetClock);
    setSettingsDialogLauncher(nullptr);

    // The dialog was opened once. Still no "sD" is sent, so a stale business-day answer is never
    // taken as the clock, and the only message has the title 3010.
    EXPECT_EQ(mended, 1);
    for (const std::string& line : printer.sent())
        EXPECT_NE(line.rfind("sD", 0), 0u) << line;
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Upozornenie 3010");
}

TEST_F(FakePageTest, PagesShowNothingOfAJobThatNeverReachedThePrinter) {
    scriptStatus();
    // With the settings unusable, all three pages leave their fields empty and send nothing, with
    // one message per page.
    ASSERT_TRUE(settings::setNetworkAddress(""));
    StatusPage status;
    click(&status, status_page::kReadButton);
    for (int id : {status_page::kPrinterState, status_page::kFiscalState, status_page::kDayOpened,
                   status_page::kReceiptType, status_page::kFormatProfile,
                   status_page::kRemainingMemory, status_page::kCardCover})
        EXPECT_EQ(text(&status, id), "") << id;
    ClosingsPage closings;
    click(&closings, closings_page::kReadInfo);
    for (int id : {closings_page::kBusinessDay, closings_page::kCurrentDate,
                   closings_page::kDayOpen, closings_page::kClosingDue})
        EXPECT_EQ(text(&closings, id), "") << id;
    GeneralPage general;
    click(&general, general_page::kReadIdentification);
    EXPECT_EQ(text(&general, general_page::kManufacturer), "");
    EXPECT_TRUE(printer.sent().empty());
    EXPECT_EQ(harness.messages().size(), 3u);
}

TEST_F(FakePageTest, SerialNumberIsWrittenAfterUnlockingAndConfirming) {
    GeneralPage page;
    page.show();
    auto* serial = child<QLineEdit>(&page, general_page::kSerialNumber);
    auto* hint = page.findChild<QLabel*>(QStringLiteral("serialNumberHint"));
    ASSERT_NE(hint, nullptr);
    serial->setText(QStringLiteral("TV2000147"));
    EXPECT_TRUE(serial->isReadOnly());
    // The hint is hidden while the number is read-only.
    EXPECT_FALSE(hint->isVisible());
    // The first click only unlocks and sends nothing.
    click(&page, general_page::kWriteSerialNumber);
    EXPECT_FALSE(serial->isReadOnly());
    // The unlock shows: the hint says what to do, the old number is selected.
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(serial->selectedText(), QStringLiteral("TV2000147"));
    EXPECT_TRUE(printer.sent().empty());
    // 32 characters are typed; the command carries the first 29.
    serial->setText(QStringLiteral("TV123456789012345678901234567890"));
    click(&page, general_page::kWriteSerialNumber);
    EXPECT_EQ(printer.sent(),
              std::vector<std::string>{"SETSERIALNUM TV123456789012345678901234567"});
    // After writing, the edit locks again and the hint hides; the first message is the question
    // titled 3202.
    EXPECT_TRUE(serial->isReadOnly());
    EXPECT_FALSE(hint->isVisible());
    ASSERT_FALSE(harness.messages().empty());
    EXPECT_EQ(harness.messages()[0].title, "Otazka 3202");
}

TEST_F(FakePageTest, IdentityPrintoutFollowsASuccessfulIdentificationOnly) {
    printer.on("gP", "7", {0, "7\tTervo"});
    // The second reply for parameter 10 fails with code 5, so the second click's identification
    // fails.
    printer.on("gP", "10", {0, "10\tFP"});
    printer.on("gP", "10", {5, ""});
    printer.on("gDT", "4", {0, "4\t07122026140559"});
    GeneralPage page;
    click(&page, general_page::kPrintIdentity);
    const auto sent = printer.sent();
    // The first click prints once and closes the document.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "bNF"), 1);
    EXPECT_EQ(sent.back(), "eNF 1");
    EXPECT_EQ(text(&page, general_page::kManufacturer), "Tervo");

    click(&page, general_page::kPrintIdentity);
    const auto after = printer.sent();
    // A failed identification prints nothing: the count of "bNF" stays at 1.
    EXPECT_EQ(std::count(after.begin(), after.end(), "bNF"), 1);
}

TEST_F(FakePageTest, ClosingInformationWithAnOpenDayOfYesterday) {
    printer.on("gDT", "6", {0, "6\t06122026"});
    printer.on("gDT", "4", {0, "4\t07122026080000"});
    printer.on("gP", "3", {0, "3\t1"});
    // The second info read fails on parameter 3.
    printer.on("gP", "3", {4, ""});
    ClosingsPage page;
    click(&page, closings_page::kReadInfo);
    EXPECT_EQ(text(&page, closings_page::kBusinessDay), "06.12.2026");
    EXPECT_EQ(text(&page, closings_page::kCurrentDate), "07.12.2026");
    EXPECT_EQ(text(&page, closings_page::kDayOpen), "Áno");
    EXPECT_EQ(text(&page, closings_page::kClosingDue), "Áno");

    // A failed read leaves the four edits empty.
    click(&page, closings_page::kReadInfo);
    // Unlike the status page, a failed read here empties all four edits.
    for (int id : {closings_page::kBusinessDay, closings_page::kCurrentDate,
                   closings_page::kDayOpen, closings_page::kClosingDue})
        EXPECT_EQ(text(&page, id), "") << id;
}

TEST_F(FakePageTest, PrintingSendsTheSelectedReport) {
    ClosingsPage page;
    // The default overview selection sends only "pXR", without any poll.
    click(&page, closings_page::kPrint);
    EXPECT_EQ(printer.sent().back(), "pXR");

    // A poll answered 100 ends after one "oP".
    printer.on("oP", {0, "100"});
    click(&page, closings_page::kInterval);
    click(&page, closings_page::kDetailed);
    auto* first = child<QLineEdit>(&page, closings_page::kFirstNumber);
    QTest::keyClicks(first, "123456");
    // The first number edit takes at most four characters.
    EXPECT_EQ(first->text().toStdString(), "1234");
    // The letter is rejected, leaving "1256"; with detailed on, the kind code sent is 1.
    QTest::keyClicks(child<QLineEdit>(&page, closings_page::kLastNumber), "12a56");
    click(&page, closings_page::kPrint);
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"pXR", "pR 1\t1\t1234\t1256", "oP"}));

    click(&page, closings_page::kDetailed);
    click(&page, closings_page::kByDate);
    child<QDateEdit>(&page, closings_page::kFirstDate)->setDate(QDate(2026, 3, 1));
    child<QDateEdit>(&page, closings_page::kLastDate)->setDate(QDate(2026, 3, 3));
    click(&page, closings_page::kPrint);
    ASSERT_GE(printer.sent().size(), 4u);
    // Detailed is off and the limits are by date, so the kind code is 2.
    EXPECT_EQ(printer.sent()[3], "pR 2\t2\t010320260000\t030320262359");

    // Empty number limits are asked for before anything is sent.
    const std::size_t before = printer.sent().size();
    click(&page, closings_page::kByNumber);
    child<QLineEdit>(&page, closings_page::kLastNumber)->clear();
    click(&page, closings_page::kPrint);
    EXPECT_EQ(printer.sent().size(), before);
    // An empty last number stops the print before sending; the message has the title 3204.
    EXPECT_EQ(harness.messages().back().title, "Upozornenie 3204");
}

TEST_F(FakePageTest, TheDailyClosingIsAskedForFirstAndCanBeDeclined) {
    ClosingsPage page;
    click(&page, closings_page::kDaily);
    // Temporarily answers No, checking that the second button is the default. The previous
    // presenter is kept and put back afterwards.
    const MessagePresenter yes = setMessagePresenter(
        [](WindowHandle, const std::string&, const std::string&, unsigned style) {
            EXPECT_NE(style & kMbDefaultButton2, 0u) << "No is the default";
            return int{kIdNo};
        });
    click(&page, closings_page::kPrint);
    setMessagePresenter(yes);
    // Declining sends nothing.
    EXPECT_TRUE(printer.sent().empty());

    click(&page, closings_page::kPrint);
    // With the restored presenter the question is accepted and the closing sent; only this second
    // question shows up in the harness's messages.
    EXPECT_EQ(printer.sent(), std::vector<std::string>{"pZR"});
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Otazka 3205");
}

TEST_F(FakePageTest, AReversedRangeIsRefusedOnThePage) {
    ClosingsPage page;
    click(&page, closings_page::kSummary);
    child<QLineEdit>(&page, closings_page::kFirstNumber)->setText("25");
    child<QLineEdit>(&page, closings_page::kLastNumber)->setText("3");
    // A reversed number range gives the message titled 3206, and a reversed date range the one
    // titled 3207; nothing is sent.
    click(&page, closings_page::kPrint);
    click(&page, closings_page::kByDate);
    child<QDateEdit>(&page, closings_page::kFirstDate)->setDate(QDate(2026, 3, 2));
    child<QDateEdit>(&page, closings_page::kLastDate)->setDate(QDate(2026, 3, 1));
    click(&page, closings_page::kPrint);
    EXPECT_TRUE(printer.sent().empty());
    const auto messages = harness.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "Upozornenie 3206");
    EXPECT_EQ(messages[1].title, "Upozornenie 3207");

    // One day, or one closing, is a range too.
    printer.on("oP", {0, "100"});
    child<QDateEdit>(&page, closings_page::kFirstDate)->setDate(QDate(2026, 3, 1));
    click(&page, closings_page::kPrint);
    click(&page, closings_page::kByNumber);
    child<QLineEdit>(&page, closings_page::kFirstNumber)->setText("3");
    click(&page, closings_page::kPrint);
    // Equal limits are accepted: one day runs 00:00 to 23:59, and the number range is 3 to 3.
    EXPECT_EQ(printer.sent(), (std::vector<std::string>{"pR 2\t3\t010320260000\t010320262359",
                                                        "oP", "pR 1\t3\t3\t3", "oP"}));
    EXPECT_EQ(harness.messages().size(), 2u);
}

// The closings selection on the page: every click from every state.
struct SelectionState {
    // Which single selection is reached last: 0 the overview, 1 the daily closing, or -1 the
    // remembered range itself.
    int single; // 0 the overview, 1 the daily closing, -1 the remembered range
    int remembered; // 0x12, 0x14, 0x22, 0x24
};

// Clicks the kind and then the limit for the remembered range, then the overview or the daily
// closing if single asks for it.
void reach(ClosingsPage& page, SelectionState state) {
    click(&page,
          (state.remembered & 0xF0) == 0x10 ? closings_page::kInterval : closings_page::kSummary);
    click(&page,
          (state.remembered & 0x0F) == 0x02 ? closings_page::kByNumber : closings_page::kByDate);
    if (state.single == 0)
        click(&page, closings_page::kOverview);
    if (state.single == 1)
        click(&page, closings_page::kDaily);
}

struct Shown {
    bool overview, daily, interval, summary, byNumber, byDate;
    // limitsEnabled mirrors only the by-number radio; numbersEnabled and datesEnabled need both
    // edits of their pair enabled.
    bool limitsEnabled, numbersEnabled, datesEnabled, detailedEnabled;
    bool operator==(const Shown&) const = default;
};

Shown shownOn(ClosingsPage& page) {
    auto checked = [&](int id) { return child<QAbstractButton>(&page, id)->isChecked(); };
    auto enabled = [&](int id) { return child<QWidget>(&page, id)->isEnabled(); };
    return {checked(closings_page::kOverview),
            checked(closings_page::kDaily),
            checked(closings_page::kInterval),
            checked(closings_page::kSummary),
            checked(closings_page::kByNumber),
            checked(closings_page::kByDate),
            enabled(closings_page::kByNumber),
            enabled(closings_page::kFirstNumber) && enabled(closings_page::kLastNumber),
            enabled(closings_page::kFirstDate) && enabled(closings_page::kLastDate),
            enabled(closings_page::kDetailed)};
}

// Codes 0 and 1 show only their own radio checked and everything else off. A range code checks its
// kind and limit and enables the matching edits, and the detailed box only for interval.
Shown shownFor(int code) {
    if (code == 0 || code == 1)
        return {code == 0, code == 1, false, false, false, false, false, false, false, false};
    const bool interval = (code & 0xF0) == 0x10;
    const bool byNumber = (code & 0x0F) == 0x02;
    return {false, false, interval, !interval, byNumber, !byNumber,
            true,  byNumber, !byNumber, interval};
}

TEST(ClosingsPageSelection, EveryClickFromEveryState) {
    const int clicks[] = {closings_page::kOverview, closings_page::kDaily,
                          closings_page::kInterval, closings_page::kSummary,
                          closings_page::kByNumber, closings_page::kByDate};
    {
        ClosingsPage fresh;
        EXPECT_EQ(shownOn(fresh), shownFor(0));
        // A fresh page starts on the overview with 0x12 remembered.
        EXPECT_EQ(fresh.selection().lastRangeSelection(), 0x12);
    }
    for (int single : {0, 1, -1}) {
        for (int remembered : {0x12, 0x14, 0x22, 0x24}) {
            for (int id : clicks) {
                ClosingsPage page;
                reach(page, {single, remembered});
                click(&page, id);
                // By default the selection is the reached one; a single selection shows as code 0
                // or 1.
                int expected = single >= 0 ? single : remembered;
                if (id == closings_page::kOverview)
                    expected = 0;
                if (id == closings_page::kDaily)
                    expected = 1;
                // A kind click keeps the remembered limit, even from a single selection.
                if (id == closings_page::kInterval)
                    expected = 0x10 | (remembered & 0x0F);
                if (id == closings_page::kSummary)
                    expected = 0x20 | (remembered & 0x0F);
                // The limit radios are disabled while no range is selected.
                if (id == closings_page::kByNumber && single < 0)
                    expected = (remembered & 0xF0) | 0x02;
                // A click on a disabled radio does nothing, so from a single selection the limit
                // clicks keep it unchanged.
                if (id == closings_page::kByDate && single < 0)
                    expected = (remembered & 0xF0) | 0x04;
                SCOPED_TRACE(::testing::Message() << "single " << single << " remembered "
                                                  << remembered << " click " << id);
                EXPECT_EQ(page.selection().current(), expected);
                EXPECT_EQ(shownOn(page), shownFor(expected));
            }
        }
    }
}

} // namespace
} // namespace parvel
