// The dialog "Servisné udalosti" driven as a technician would: against
// tervo-sim, and against the scripted fake printer where a failure or a
// cancel must be staged.

#include "direct_command.h"
#include "job_test_support.h"
#include "service_test_support.h"

#include "cp1250.h"
#include "fake_printer.h"
#include "service/service_events_dialog.h"
#include "sim_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace parvel {
namespace {

using namespace service_events_dialog;
using test::child;
using test::click;
using test::FakePrinter;
using test::JobHarness;
using test::SimProcess;

// Returns false when no child has this id, so a widget the dialog lacks counts as disabled in the
// checks of expectEmptyState.
bool enabled(QWidget* dialog, int id) {
    QWidget* widget = child(dialog, id);
    return widget != nullptr && widget->isEnabled();
}

// Tries a QLineEdit whose object name is the id in decimal first and falls back to a
// QPlainTextEdit, so one helper reads both single-line fields and the multi-line description.
std::string text(QWidget* dialog, int id) {
    if (auto* line = dialog->findChild<QLineEdit*>(QString::number(id)))
        return line->text().toStdString();
    return child<QPlainTextEdit>(dialog, id)->toPlainText().toStdString();
}

// Chooses a row of the event list as a click in its drop-down does.
void choose(QWidget* dialog, int index) {
    auto* list = child<QComboBox>(dialog, kEventList);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user picks; the
    // signal is emitted by hand so the dialog reacts as if the technician chose the row.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The state with no event shown: no row selected, the placeholder visible, every group and action
// button disabled, every field blank and the limit field read-only.
void expectEmptyState(QWidget* dialog) {
    auto* list = child<QComboBox>(dialog, kEventList);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->placeholderText().toStdString(), "Vyberte udalosť...");
    for (int id : {kInfoGroup, kValuesGroup, kDeactivationGroup, kResetButton, kConfirmButton,
                   kPrintButton, kDescription, kState})
        EXPECT_FALSE(enabled(dialog, id)) << id;
    for (int id : {kDescription, kMessage, kCurrentValue, kLimitValue, kState, kFormat})
        EXPECT_EQ(text(dialog, id), "") << id;
    EXPECT_TRUE(child<QLineEdit>(dialog, kLimitValue)->isReadOnly());
}

class DialogSimTest : public ::testing::Test {
protected:
    // The harness is created only after the simulator has started, because it is built from the
    // simulator's TCP address.
    void SetUp() override {
        sim.start();
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
    }

    // Exact match against the simulator's command log, whose lines are the command, a TAB, then
    // the escaped arguments.
    bool logged(const std::string& line) const {
        const auto log = sim.commandsLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
};

TEST_F(DialogSimTest, EachEventShowsItsValuesAndWhatMayBeDoneWithIt) {
    ServiceEventsDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Servisné udalosti");
    expectEmptyState(&dialog);

    // Row 0 is a day-count event (limit 1825, read-only), row 1 a date event whose 12-digit
    // DDMMRRRRHHmm limit may be edited, and row 2 the fiscal memory event (limit 1770), which
    // cannot be reset.
    choose(&dialog, 0);
    EXPECT_EQ(text(&dialog, kCurrentValue), "0");
    EXPECT_EQ(text(&dialog, kLimitValue), "1825");
    EXPECT_EQ(text(&dialog, kFormat), "počet dní");
    EXPECT_EQ(text(&dialog, kState), "Neaktívna");
    EXPECT_NE(text(&dialog, kDescription).find("batérie"), std::string::npos);
    EXPECT_FALSE(text(&dialog, kMessage).empty());
    EXPECT_TRUE(enabled(&dialog, kResetButton));
    EXPECT_FALSE(enabled(&dialog, kConfirmButton));
    EXPECT_TRUE(enabled(&dialog, kPrintButton));
    EXPECT_TRUE(child<QLineEdit>(&dialog, kLimitValue)->isReadOnly());

    choose(&dialog, 1);
    EXPECT_EQ(text(&dialog, kFormat), "DDMMRRRRHHmm");
    EXPECT_EQ(text(&dialog, kLimitValue).size(), 12u);
    EXPECT_FALSE(child<QLineEdit>(&dialog, kLimitValue)->isReadOnly());

    // The fiscal memory's event cannot be reset.
    choose(&dialog, 2);
    EXPECT_EQ(text(&dialog, kLimitValue), "1770");
    EXPECT_FALSE(enabled(&dialog, kResetButton));
    EXPECT_TRUE(child<QLineEdit>(&dialog, kLimitValue)->isReadOnly());

    // Each choose sends one gIR whose argument is the row index plus one: rows 0, 1, 2 give ids 1,
    // 2, 3.
    EXPECT_TRUE(logged("gIR\t1") && logged("gIR\t2") && logged("gIR\t3"));
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(DialogSimTest, ActiveEventIsConfirmed) {
    // After this direct command, event 1 reads back with the current value 1900, above its limit
    // of 1825, and is shown as active.
    ASSERT_TRUE(test::sendDirect(sim.tcpAddress(), "SIMEVENT", "1\t1900"));
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 0);
    EXPECT_EQ(text(&dialog, kState), "Aktívna");
    EXPECT_EQ(text(&dialog, kCurrentValue), "1900");
    // Confirming sends aIR with the event id and reads the event again, so the state turns
    // inactive while row 0 stays selected.
    click(&dialog, kConfirmButton);
    EXPECT_TRUE(logged("aIR\t1"));
    EXPECT_EQ(text(&dialog, kState), "Neaktívna");
    EXPECT_FALSE(enabled(&dialog, kConfirmButton));
    EXPECT_EQ(child<QComboBox>(&dialog, kEventList)->currentIndex(), 0);
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(DialogSimTest, InspectionIsResetWithANewDateOrAYearAhead) {
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 1);
    // The default limit of the inspection event; only characters 2 to 7 (month and year, e.g.
    // "062099" of "150620991200") are compared later, since the day and time may differ.
    const std::string yearAhead = text(&dialog, kLimitValue);

    // Nonsense never reaches the printer.
    child<QLineEdit>(&dialog, kLimitValue)->setText("3113");
    // "3113" is not 12 digits, so the dialog refuses it locally: no rIR runs and a single warning
    // 3702 appears.
    click(&dialog, kResetButton);
    EXPECT_EQ(sim.executedCount("rIR"), 0);
    ASSERT_EQ(harness->messages().size(), 1u);
    EXPECT_EQ(harness->messages()[0].title, "Upozornenie 3702");

    child<QLineEdit>(&dialog, kLimitValue)->setText("150620991200");
    click(&dialog, kResetButton);
    // The "\\t" is the log's escape for the TAB that separates the event id from the new limit.
    EXPECT_TRUE(logged("rIR\t2\\t150620991200"));
    EXPECT_EQ(text(&dialog, kLimitValue), "150620991200");
    // A successful reset adds a second message: a warning that the change takes effect only after
    // the device is switched off and on.
    ASSERT_EQ(harness->messages().size(), 2u);
    EXPECT_EQ(harness->messages()[1].title, "Upozornenie");
    EXPECT_EQ(cp1250ToUtf8(harness->messages()[1].text),
              "Zmeny sa prejavia až po vypnutí/zapnutí zariadenia");

    // An empty field sends "0": a year ahead again.
    child<QLineEdit>(&dialog, kLimitValue)->clear();
    click(&dialog, kResetButton);
    EXPECT_TRUE(logged("rIR\t2\\t0"));
    // Sending "0" makes the printer choose the limit itself, and its month and year match the
    // default read earlier.
    EXPECT_EQ(text(&dialog, kLimitValue).substr(2, 6), yearAhead.substr(2, 6));

    // A date the printer refuses: its error, then the empty state.
    child<QLineEdit>(&dialog, kLimitValue)->setText("010120201200");
    click(&dialog, kResetButton);
    ASSERT_EQ(harness->messages().size(), 4u);
    // The fourth message, after the warnings of the two earlier resets, is the printer's own error
    // 2, and the dialog then falls back to the empty state.
    EXPECT_EQ(harness->messages()[3].title, "Chyba 2");
    expectEmptyState(&dialog);
}

TEST_F(DialogSimTest, PrintButtonPrintsTheEventOnShow) {
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 2);
    click(&dialog, kPrintButton);
    EXPECT_TRUE(harness->messages().empty());
    // The paper must show the centred title, the current value and the limit with their unit, and
    // the state, each on a line of its own, and the document must end with eNF 1.
    const std::string paper = cp1250ToUtf8(sim.paperText());
    EXPECT_NE(paper.find("              Zaplnenosť FM"), std::string::npos) << paper;
    EXPECT_NE(paper.find("\n0 uzávierok\n"), std::string::npos) << paper;
    EXPECT_NE(paper.find("\n1770 uzávierok\n"), std::string::npos) << paper;
    EXPECT_NE(paper.find("\nNeaktívna\n"), std::string::npos) << paper;
    EXPECT_TRUE(logged("eNF\t1"));
}

// A printer that takes its time: "Prerušiť" is pressed while the read runs.
TEST(DialogSlowSimTest, CancelledReadShowsTheEmptyStateAndTheNextReadWorks) {
    SimProcess sim;
    // Each command takes 300 ms, which leaves the timer time to find the progress dialog while the
    // read is still running.
    sim.start({"--delay-ms", "300"});
    JobHarness harness(sim.tcpAddress());
    ServiceEventsDialog dialog(nullptr);
    bool pressed = false;
    QTimer presser;
    // The timer can only fire while choose has not yet returned, inside the event loop of the
    // modal progress widget named "401"; pressed makes sure its button "1051" is clicked only
    // once.
    QObject::connect(&presser, &QTimer::timeout, [&] {
        QWidget* progress = QApplication::activeModalWidget();
        if (pressed || progress == nullptr || progress->objectName() != "401")
            return;
        if (auto* cancel = progress->findChild<QPushButton*>("1051")) {
            pressed = true;
            cancel->click();
        }
    });
    presser.start(5);
    choose(&dialog, 0);
    presser.stop();
    ASSERT_TRUE(pressed);
    expectEmptyState(&dialog);
    ASSERT_EQ(harness.messages().size(), 1u);
    // The cancel is reported once as warning 3009, and the next read succeeds without adding
    // another message.
    EXPECT_EQ(harness.messages()[0].title, "Upozornenie 3009");

    choose(&dialog, 0);
    EXPECT_EQ(text(&dialog, kLimitValue), "1825");
    EXPECT_EQ(text(&dialog, kState), "Neaktívna");
    EXPECT_EQ(harness.messages().size(), 1u);
}

class DialogFakeTest : public ::testing::Test {
protected:
    // The printer is declared before the harness, so it is constructed first and destroyed last.
    FakePrinter printer;
    JobHarness harness;
};

// Presses "Prerušiť" of the progress dialog while the printer holds a
// command back, then lets the printer answer.
class CancelWhileHeld {
public:
    explicit CancelWhileHeld(FakePrinter& printer) {
        // Clicks only after the printer reports a held command, checked with a zero wait so the
        // timer never blocks, and releases the command only after the click, so the answer arrives
        // after the cancel.
        QObject::connect(&timer_, &QTimer::timeout, [this, &printer] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (pressed_ || dialog == nullptr || dialog->objectName() != "401" ||
                !printer.waitUntilHeld(std::chrono::milliseconds(0)))
                return;
            if (auto* cancel = dialog->findChild<QPushButton*>("1051")) {
                pressed_ = true;
                cancel->click();
                printer.release();
            }
        });
        timer_.start(10);
    }
    bool pressed() const { return pressed_; }

private:
    QTimer timer_;
    bool pressed_ = false;
};

TEST_F(DialogFakeTest, CancelledReadShowsTheEmptyState) {
    // The sixth TAB field is the state; with "1" the event is shown as active, and without it the
    // answer is rejected, as the test at 279 shows.
    printer.on("gIR", {0, "1\t1900\t1825\tPopis\tSprava\t1"});
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 0);
    ASSERT_EQ(text(&dialog, kState), "Aktívna");

    printer.holdNext("gIR");
    CancelWhileHeld canceller(printer);
    choose(&dialog, 1);
    ASSERT_TRUE(canceller.pressed());
    expectEmptyState(&dialog);
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Upozornenie 3009");
    // A link count of 0 shows that the cancelled job still closed its connection to the printer.
    EXPECT_EQ(printer.openLinks(), 0) << "the cancel stopped the batch before its \"---\"";
}

// "Prerušiť" between the confirmation and the read that follows it in the
// same batch: the read is not sent, and the link is closed all the same.
TEST_F(DialogFakeTest, CancelledConfirmationSendsNoMoreAndClosesTheLink) {
    printer.on("gIR", {0, "1\t1900\t1825\tPopis\tSprava\t1"});
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 0);
    ASSERT_TRUE(enabled(&dialog, kConfirmButton));

    printer.holdNext("aIR");
    CancelWhileHeld canceller(printer);
    click(&dialog, kConfirmButton);
    ASSERT_TRUE(canceller.pressed());
    expectEmptyState(&dialog);
    // The last command sent is the held confirmation, so the read that would follow it in the same
    // batch was never sent.
    EXPECT_EQ(printer.sent().back(), "aIR 1");
    EXPECT_EQ(printer.openLinks(), 0);
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Upozornenie 3009");
}

TEST_F(DialogFakeTest, AnswerWithoutAStateShowsNoEvent) {
    printer.on("gIR", {0, "1\t1900\t1825\tPopis\tSprava"});
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 0);
    expectEmptyState(&dialog);
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Chyba 3701");
}

TEST_F(DialogFakeTest, FailedReadAfterConfirmReturnsToTheEmptyStateAndClosesTheLink) {
    printer.on("gIR", {0, "1\t1900\t1825\tPopis\tSprava\t1"});
    // Two answers are queued for gIR, and the test relies on their being used in order: the first
    // read succeeds, and the read after the confirmation fails with error 5.
    printer.on("gIR", {5, ""});
    ServiceEventsDialog dialog(nullptr);
    choose(&dialog, 0);
    ASSERT_TRUE(enabled(&dialog, kConfirmButton));
    click(&dialog, kConfirmButton);
    expectEmptyState(&dialog);
    EXPECT_EQ(printer.openLinks(), 0);
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Chyba 5");
}

TEST_F(DialogFakeTest, EscapeAndKoniecCloseTheDialog) {
    ServiceEventsDialog dialog(nullptr);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    click(&dialog, kCloseButton);
    EXPECT_FALSE(dialog.isVisible());
    // Nothing was chosen, so closing must not send any command to the printer.
    EXPECT_TRUE(printer.sent().empty());
}

} // namespace
} // namespace parvel
