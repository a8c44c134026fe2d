// The line editor, the VAT editor and the settings wizard driven as a
// technician would: keys and clicks, against tervo-sim, against the scripted
// fake printer where a printer's fault must be staged, with real files, and
// under a Slovak locale whose decimal separator is a comma
// (config_widget_main.cpp).

#include "config_widget_support.h"
#include "job_test_support.h"
#include "modal_steps.h"

#include "config/config_layouts.h"
#include "config/configuration_set.h"
#include "config/fiscal_settings_page.h"
#include "config/fiscal_summary_dialog.h"
#include "config/line_editor_dialog.h"
#include "config/settings_wizard_dialog.h"
#include "config/vat_editor_dialog.h"
#include "cp1250.h"
#include "fake_printer.h"
#include "scripted_file_dialogs.h"
#include "sim_process.h"

#include <tervocomm.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::click;
using test::child;
using test::cp;
using test::FakePrinter;
using test::readAll;
using test::JobHarness;
using test::ModalSteps;
using test::ScriptedFileDialogs;
using test::SimProcess;
namespace wizard = settings_wizard;

// Puts `text` into an edit and presses Enter there: the focus never leaves it.
void typeAndEnter(QLineEdit* edit, const QString& text) {
    // Focus goes to the edit before the text is set and Enter is pressed on it, so the editor
    // handles Enter from that field and no other field's focus-out runs first.
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QLineEdit* line(QWidget* editor, int n) {
    return child<QLineEdit>(editor, line_editor::kFirstLineId + n - 1);
}
// Rate n and flag n are the nth entries after kFirstRateId and kFirstFlagId, numbered from 1 like
// line().
QLineEdit* rate(QWidget* editor, int n) {
    return child<QLineEdit>(editor, vat_editor::kFirstRateId + n - 1);
}
QComboBox* flag(QWidget* editor, int n) {
    return child<QComboBox>(editor, vat_editor::kFirstFlagId + n - 1);
}

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The check sits in SetUp, so a process not started under a comma locale fails each test
        // before its body runs and so never passes a locale test unseen.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "the tests run under sk_SK.UTF-8 (scripts/deps.sh makes it)";
    }
    // Each call replaces the simulator and the harness, and the harness is pointed at the new
    // simulator's TCP address, so the editors under test talk to that simulator.
    void startSim(const std::vector<std::string>& args = {}) {
        sim = std::make_unique<SimProcess>();
        sim->start(args);
        harness = std::make_unique<JobHarness>(sim->tcpAddress());
    }
    // Sends one command straight to the simulator, past the harness, and returns its reply text,
    // so the tests read back what the editors programmed.
    std::string ask(const char* command, const std::string& arguments) {
        return test::sendDirect(sim->tcpAddress(), {{command, arguments}});
    }
    // Message titles are kept as CP1250 bytes, and each is converted to UTF-8 so it compares with
    // the UTF-8 literals in the expectations.
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const auto& message : harness->messages())
            all.push_back(cp1250ToUtf8(message.title));
        return all;
    }

    // Tests that stage faults on FakePrinter leave this empty and build the harness with no
    // address.
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<JobHarness> harness;
    // Answers for the save and open dialogs are queued with answerSave and answerOpen; the test at
    // the end shows an open dialog with no answer queued acting as cancelled.
    ScriptedFileDialogs dialogs;
    // Parent widget for every dialog the tests open.
    QWidget owner;
};

TEST_F(EditorsTest, EnterInALineProgramsTheLinesAsThePrinterTakesThem) {
    startSim();
    ModalSteps steps;
    std::vector<QString> shown;
    steps.then([&](QWidget* editor) {
        EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("Horné textové logo"));
        // No edit named 2006 exists, so the header editor offers six lines.
        EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("2006")), nullptr) << "six lines";
        line(editor, 1)->setText(QStringLiteral("Potraviny Tatra"));
        // The TAB must be dropped, which joins the two words, as the readback below checks.
        line(editor, 3)->setText(QString::fromUtf8("Žilina\tcentrum")); // pasted with a TAB
        line(editor, 4)->setFocus();
        QTest::keyClicks(line(editor, 4), QString(80, QLatin1Char('x')));
        line(editor, 5)->setText(QStringLiteral(" "));
        QTest::keyClick(line(editor, 4), Qt::Key_Return);
        for (int n = 1; n <= 6; ++n)
            shown.push_back(line(editor, n)->text());
        click(editor, line_editor::kEnd);
    });
    openLineEditor(&owner, TextLogo::Header, false);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(shown, (std::vector<QString>{"Potraviny Tatra", " ", QString::fromUtf8("Žilinacentrum"),
                                           QString(68, QLatin1Char('x')), "", ""}));
    EXPECT_EQ(ask("gHL", "2"), "2\t ");
    EXPECT_EQ(ask("gHL", "3"), cp("3\tŽilinacentrum"));
    EXPECT_EQ(ask("gHL", "4"), "4\t" + std::string(68, 'x'));
    EXPECT_EQ(ask("gHL", "5"), "5\t");
    // Programming the lines raises no message box at all.
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(EditorsTest, EnterInARateSavesEveryRateNormalisedUnderADecimalComma) {
    startSim();
    FiscalSettingsPage page;
    ModalSteps steps;
    steps.then([&](QWidget* editor) {
        EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("Daňové hladiny"));
        EXPECT_EQ(rate(editor, 1)->text(), "20.00");
        EXPECT_EQ(flag(editor, 3)->currentText(), QString::fromUtf8("Nezdaniteľná"));
        // A comma is typed as the decimal separator, and it must still be read under the comma
        // locale.
        rate(editor, 1)->setText(QStringLiteral("12,5"));
        flag(editor, 4)->setCurrentIndex(kVatInvoice);
        // 150 is above the limit, so it is clamped to 100.00. Enter in rate 2 also normalises rate
        // 1, from 12,5 to 12.50, with a dot and two decimals.
        typeAndEnter(rate(editor, 2), QStringLiteral("150"));
        EXPECT_EQ(rate(editor, 1)->text(), "12.50");
        EXPECT_EQ(rate(editor, 2)->text(), "100.00");
        click(editor, vat_editor::kEnd);
    });
    click(&page, fiscal_settings_page::kVatRates);
    EXPECT_TRUE(steps.done());
    // Saving the rates asks exactly one question, which the harness answers, and shows no other
    // message.
    EXPECT_EQ(titles(), std::vector<std::string>{"Otazka"});
    EXPECT_EQ(ask("gVE", "1"), "1\t1\t12.50");
    EXPECT_EQ(ask("gVE", "2"), "2\t1\t100.00");
    // Rate 4's flag, set to kVatInvoice in the editor, reads back from the printer as 5 in the
    // second field.
    EXPECT_EQ(ask("gVE", "4"), "4\t5\t0.00");
}

TEST_F(EditorsTest, AFlagThePrinterCannotNameIsSentAsUnusedNeverAsNormal) {
    FakePrinter printer;
    harness = std::make_unique<JobHarness>();
    // The printer reports two rates, and rate 1 carries flag 9, which the combo cannot show, hence
    // index -1.
    printer.on("gP", "20", {0, "20\t2"});
    printer.on("gVE", "1", {0, "1\t9\t20.00"});
    printer.on("gVE", "2", {0, "2\t3\t5.00"});
    ModalSteps steps;
    steps.then([&](QWidget* editor) {
        EXPECT_EQ(flag(editor, 1)->currentIndex(), -1);
        // Save turns the unknown flag into Nepoužitá and sends it as 4 in the sVT entry 1;4;20.00.
        // The rate 2 entry keeps its flag 3 unchanged.
        click(editor, vat_editor::kSave);
        EXPECT_EQ(flag(editor, 1)->currentText(), QString::fromUtf8("Nepoužitá"));
        click(editor, vat_editor::kEnd);
    });
    openVatEditor(&owner, false);
    const auto sent = printer.sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "sVT 1;4;20.00\t2;3;5.00"), sent.end());
}

// Parameter for one refused read: the command and argument to stage, the printer's reply, whether
// the VAT editor or a line editor is opened, and the title of the error message expected.
struct Refusal {
    const char* name;
    const char* command;
    const char* arguments;
    test::FakePrinter::Reply reply;
    bool vat;
    const char* title;
};
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class OnlineEditorRefusals : public EditorsTest, public testing::WithParamInterface<Refusal> {};

TEST_P(OnlineEditorRefusals, ShowTheirCodeAndNoEditor) {
    FakePrinter printer;
    harness = std::make_unique<JobHarness>();
    // The staged answer first: answers queued later for the same command come after it.
    const Refusal& r = GetParam();
    // This answer is queued first, so for a gP argument that is also queued below, the refusal is
    // the reply the editor receives.
    printer.on(r.command, r.arguments, r.reply);
    printer.on("gP", "18", {0, "18\t2"});
    printer.on("gP", "19", {0, "19\t2"});
    printer.on("gP", "20", {0, "20\t2"});
    ModalSteps steps;
    // The trailer editor is opened when the refusal is on gTL or on gP 19, so the editor that is
    // opened is the one that sends the refused command.
    if (r.vat)
        openVatEditor(&owner, false);
    else
        openLineEditor(&owner, std::string(r.command) == "gTL" || std::string(r.arguments) == "19"
                                   ? TextLogo::Trailer
                                   : TextLogo::Header,
                       false);
    // Exactly one message is shown, and its title is the error code derived from the refusal, for
    // example Chyba 3005 for a line count of 25.
    EXPECT_EQ(titles(), std::vector<std::string>{r.title});
    // The refusal must stop before any modal editor is opened, so no step ever sees a window.
    EXPECT_TRUE(steps.seen().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Printers, OnlineEditorRefusals,
    testing::Values(Refusal{"TwentyFiveHeaderLines", "gP", "18", {0, "18\t25"}, false, "Chyba 3005"},
                    Refusal{"TrailerCountNoNumber", "gP", "19", {0, "19\tx"}, false, "Chyba 3005"},
                    Refusal{"ThirtyOneRates", "gP", "20", {0, "20\t31"}, true, "Chyba 3019"},
                    Refusal{"LineNotFound", "gTL", "2", {12, ""}, false, "Chyba 12"},
                    Refusal{"RateNotFound", "gVE", "1", {12, ""}, true, "Chyba 12"}),
    [](const auto& r) { return std::string(r.param.name); });

// The wizard's dialogs: 404, then 405, with the editors and the summary inside.
TEST_F(EditorsTest, WizardWritesANewSetEditedOffline) {
    startSim();
    ModalSteps steps;
    steps.then([](QWidget* start) {
        // The start page preselects reading from a file; the test switches to a new set instead.
        EXPECT_TRUE(child<QRadioButton>(start, wizard::kFromFile)->isChecked());
        click(start, wizard::kNewSet);
        click(start, wizard::kNext);
    });
    steps.then([&](QWidget* editor) {
        EXPECT_TRUE(child<QPlainTextEdit>(editor, wizard::kServiceInfo)
                        ->toPlainText()
                        .startsWith(QString::fromUtf8("SN Tervo: \nSN tlačiarne: \nModel: ")));
        child<QLineEdit>(editor, wizard::kDkpEdit)->setText(QStringLiteral("88812345678901234"));
        // The TAB inside the VAT ID is dropped when the set is written, as the check after kWrite
        // shows.
        child<QLineEdit>(editor, wizard::kVatIdEdit)->setText(QStringLiteral("SK2020\t123"));
        // The header and rate buttons open their editors modally, one after another, and these are
        // steps three and four. Write then runs and opens the summary, which is the last step.
        click(editor, wizard::kHeaderLines);
        click(editor, wizard::kVatRates);
        click(editor, wizard::kWrite);
        EXPECT_EQ(child<QLineEdit>(editor, wizard::kVatIdEdit)->text(), "SK2020123");
        click(editor, wizard::kExit);
    });
    steps.then([](QWidget* lines) {
        // No edit named 2009 exists, so offline there are nine header lines, three more than the
        // printer offered in the first test.
        EXPECT_EQ(lines->findChild<QLineEdit*>(QStringLiteral("2009")), nullptr) << "nine lines";
        line(lines, 1)->setText(QStringLiteral("Obchod"));
        typeAndEnter(line(lines, 3), QString::fromUtf8("Hlavná 1"));
    });
    steps.then([](QWidget* rates) {
        ASSERT_NE(rates->findChild<QLineEdit*>(QStringLiteral("2006")), nullptr);
        EXPECT_EQ(rates->findChild<QLineEdit*>(QStringLiteral("2007")), nullptr) << "seven rates";
        for (int n = 1; n <= 7; ++n) {
            // Each of the seven offline rates of a new set starts at 100.00 and Nepoužitá.
            EXPECT_EQ(rate(rates, n)->text(), "100.00");
            EXPECT_EQ(flag(rates, n)->currentText(), QString::fromUtf8("Nepoužitá"));
        }
        rate(rates, 1)->setText(QStringLiteral("20"));
        flag(rates, 1)->setCurrentIndex(kVatNormal);
        flag(rates, 2)->setCurrentIndex(kVatNormal);
        // Enter stores the rates; 20 becomes 20.00 and 10,5 becomes 10.50 in the readback below.
        typeAndEnter(rate(rates, 2), QStringLiteral("10,5"));
    });
    steps.then([](QWidget* summary) {
        EXPECT_EQ(summary->objectName(), "402");
        click(summary, fiscal_summary_dialog::kClose);
    });
    runSettingsWizard(&owner);
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(steps.unexpected().empty());
    // Writing asks one question and then shows one warning, in that order.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Otazka", "Upozornenie"}));
    EXPECT_EQ(ask("gD", "32\t0"), "88812345678901234");
    EXPECT_EQ(ask("gD", "33\t0"), "SK2020123");
    EXPECT_EQ(ask("gHL", "1"), "1\tObchod");
    EXPECT_EQ(ask("gHL", "2"), "2\t ");
    EXPECT_EQ(ask("gHL", "3"), cp("3\tHlavná 1"));
    EXPECT_EQ(ask("gHL", "4"), "4\t");
    EXPECT_EQ(ask("gVE", "1"), "1\t1\t20.00");
    EXPECT_EQ(ask("gVE", "2"), "2\t1\t10.50");
    // Rates left unused are written with 100.00 and flag 4.
    EXPECT_EQ(ask("gVE", "5"), "5\t4\t100.00");
}

// The fields a tvc file carries.
void expectSameFileFields(const ConfigurationSet& a, const ConfigurationSet& b) {
    for (int i = 0; i < kMaxVatRates; ++i) {
        EXPECT_EQ(formatRate(a.vatRate[i]), formatRate(b.vatRate[i])) << "rate " << i + 1;
        EXPECT_EQ(a.vatFlag[i], b.vatFlag[i]) << "flag " << i + 1;
    }
    for (int i = 0; i < kMaxTextLines; ++i) {
        EXPECT_EQ(fieldView(a.headerLine[i]), fieldView(b.headerLine[i])) << "header " << i + 1;
        EXPECT_EQ(fieldView(a.trailerLine[i]), fieldView(b.trailerLine[i])) << "trailer " << i + 1;
    }
    EXPECT_EQ(fieldView(a.vatId), fieldView(b.vatId));
    EXPECT_EQ(fieldView(a.dkp), fieldView(b.dkp));
    EXPECT_EQ(fieldView(a.serviceInfo), fieldView(b.serviceInfo));
}

TEST_F(EditorsTest, WizardReadsAPrinterExportsAndImportsTheSameSet) {
    startSim();
    ASSERT_EQ(test::sendDirect(sim->tcpAddress(), {{"sU", "88812345678901234"},
                            {"sSFI", "SK2020123456"},
                            {"sHL", cp("Potraviny Tatra\t\tŽilina")},
                            {"sTL", cp("Ďakujeme")},
                            {"sVT", "1;1;23.00\t3;5;7.50"}}),
              "");
    QTemporaryDir dir;
    const QString file = dir.filePath("tatra.tvc");
    // Both answers name the same file: the first run's Save writes it, and the second run's
    // default From file opens it.
    dialogs.answerSave(file);
    dialogs.answerOpen(file);
    ModalSteps steps;
    steps.then([](QWidget* start) {
        click(start, wizard::kFromDevice);
        click(start, wizard::kNext);
    });
    steps.then([](QWidget* editor) {
        EXPECT_EQ(child<QLineEdit>(editor, wizard::kDkpEdit)->text(), "88812345678901234");
        click(editor, wizard::kSave);
        click(editor, wizard::kExit);
    });
    runSettingsWizard(&owner);
    // The first run's set is copied now, because the second run overwrites the job state.
    const auto fromPrinter = std::make_unique<ConfigurationSet>(jobDataAs<ConfigurationSet>(jobState()));
    // The empty second header line keeps Žilina at index 2 rather than moving it up.
    EXPECT_EQ(fieldView(fromPrinter->headerLine[2]), cp("Žilina"));
    EXPECT_NE(readAll(file).find("VAT_RATE_3=7.50\r\nVAT_FLAG_3=4\r\n"), std::string::npos);

    // Queued only after the first run, so these two steps serve the second run, which starts from
    // the default From file and imports the saved file.
    steps.then([](QWidget* start) { click(start, wizard::kNext); });
    steps.then([](QWidget* editor) { click(editor, wizard::kExit); });
    runSettingsWizard(&owner);
    EXPECT_TRUE(steps.done());
    expectSameFileFields(*fromPrinter, jobDataAs<ConfigurationSet>(jobState()));
    EXPECT_TRUE(harness->messages().empty());
}

// A write that stops part-way has changed the printer for good: the message
// after 3034 names what reached the printer, what failed and what was not sent.
struct PartWrite {
    const char* name;
    const char* fault; // the virtual printer refuses this command
    const char* report;
};

void PrintTo(const PartWrite& write, std::ostream* out) {
    *out << write.name;
}

class WizardPartWrite : public EditorsTest, public ::testing::WithParamInterface<PartWrite> {};

TEST_P(WizardPartWrite, KeepsTheEditsAndSaysWhatReachedThePrinter) {
    // The simulator is started with one command set to fail, so the write stops part way.
    startSim({"--fail", GetParam().fault});
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.tvc");
    dialogs.answerSave(file);
    ModalSteps steps;
    steps.then([](QWidget* start) {
        click(start, wizard::kNewSet);
        click(start, wizard::kNext);
    });
    steps.then([](QWidget* editor) {
        child<QLineEdit>(editor, wizard::kDkpEdit)->setText(QStringLiteral("123"));
        click(editor, wizard::kHeaderLines);
        click(editor, wizard::kWrite);
        // Save runs after the failed Write and stores the technician's edited set, not what
        // reached the printer.
        click(editor, wizard::kSave);
        // Escape does not throw the prepared set away; the close box ends the wizard.
        QTest::keyClick(editor, Qt::Key_Escape);
        // Escape leaves the editor open; only close() ends the wizard here.
        EXPECT_TRUE(editor->isVisible());
        editor->close();
    });
    // Escape and close run inside the editor's step, but the header editor that was clicked open
    // earlier still runs next, and the summary follows it.
    steps.then([](QWidget* lines) { typeAndEnter(line(lines, 1), QStringLiteral("Moje")); });
    steps.then([](QWidget* summary) { click(summary, fiscal_summary_dialog::kClose); });
    runSettingsWizard(&owner);
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(steps.unexpected().empty());
    const std::vector<std::string> shown = titles();
    // A part-way write shows no Upozornenie, only the 3034 error.
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Upozornenie"), shown.end());
    const auto messages = harness->messages();
    const auto failed = std::find_if(messages.begin(), messages.end(), [](const auto& m) {
        // Raw titles are compared here; Chyba 3034 is plain ASCII, so it compares the same in
        // CP1250.
        return m.title == "Chyba 3034";
    });
    ASSERT_NE(failed, messages.end());
    EXPECT_EQ(cp1250ToUtf8(failed->text),
              std::string("Počas programovania vznikla jedna, alebo viacero chýb.\nVo vlastnom "
                          "zájme si skontrolujte naprogramované hodnoty\n\n") +
                  GetParam().report);
    // The summary read the printer's header; the file has the technician's.
    const std::string saved = readAll(file);
    EXPECT_NE(saved.find("UID=123\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("LOGO_LINE_1=Moje\r\n"), std::string::npos) << saved;
    // Rate 30 was never edited and keeps the new set's default of 100.00 with flag 3 in the file.
    EXPECT_NE(saved.find("VAT_RATE_30=100.00\r\nVAT_FLAG_30=3\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WizardPartWrite,
    ::testing::Values(
        PartWrite{"HeaderLines", "sHL=10",
                  "Do Tervo sa zapísali: daňové hladiny.\nZlyhal zápis: riadky hlavičky.\n"
                  "Nezapísané zostali: riadky pätičky, IČ DPH / DIČ, DKP."},
        PartWrite{"Dkp", "sU=7",
                  "Do Tervo sa zapísali: daňové hladiny, riadky hlavičky, riadky pätičky, "
                  "IČ DPH / DIČ.\nZlyhal zápis: DKP."}),
    [](const auto& p) { return std::string(p.param.name); });

// Every printer in the field is fiscalized: the wizard writes the set back
// with the DKP that the printer already holds.
TEST_F(EditorsTest, WizardWritesToAFiscalizedPrinterWithItsOwnDkp) {
    startSim();
    // sFM is sent last, after the identifiers and the rate are in place, and the empty reply shows
    // all four commands were accepted.
    ASSERT_EQ(test::sendDirect(sim->tcpAddress(), {{"sU", "88812345678901234"},
                                                   {"sSFI", "SK2020123456"},
                                                   {"sVT", "1;1;23.00"},
                                                   {"sFM", ""}}),
              "");
    ModalSteps steps;
    steps.then([](QWidget* start) {
        click(start, wizard::kFromDevice);
        click(start, wizard::kNext);
    });
    steps.then([](QWidget* editor) {
        // The DKP shown comes from the fiscalized printer, and Write must keep it, as the gD
        // readback confirms.
        EXPECT_EQ(child<QLineEdit>(editor, wizard::kDkpEdit)->text(), "88812345678901234");
        click(editor, wizard::kTrailerLines);
        click(editor, wizard::kWrite);
        click(editor, wizard::kExit);
    });
    steps.then([](QWidget* lines) { typeAndEnter(line(lines, 1), QString::fromUtf8("Ďakujeme")); });
    steps.then([](QWidget* summary) { click(summary, fiscal_summary_dialog::kClose); });
    runSettingsWizard(&owner);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Otazka", "Upozornenie"}));
    EXPECT_EQ(ask("gTL", "1"), cp("1\tĎakujeme"));
    EXPECT_EQ(ask("gD", "32\t0"), "88812345678901234");
}

TEST_F(EditorsTest, WizardOpensTheDefaultsWhenTheFileDialogIsCancelled) {
    // The harness is built with no address and no answer is queued, so the open dialog that From
    // file shows is cancelled.
    harness = std::make_unique<JobHarness>();
    ModalSteps steps;
    steps.then([](QWidget* start) { click(start, wizard::kNext); });
    steps.then([](QWidget* editor) {
        EXPECT_EQ(child<QLineEdit>(editor, wizard::kDkpEdit)->text(), "");
        EXPECT_EQ(child<QPlainTextEdit>(editor, wizard::kServiceInfo)->toPlainText(), "");
        click(editor, wizard::kTrailerLines);
        click(editor, wizard::kExit);
    });
    steps.then([](QWidget* lines) {
        EXPECT_EQ(lines->windowTitle(), QString::fromUtf8("Dolné textové logo"));
        line(lines, 1)->setText(QStringLiteral("Zahodené"));
        // Closing the line editor with the close box discards Zahodené, so the trailer line stays
        // empty in the job data.
        lines->close(); // the close box stores nothing
    });
    runSettingsWizard(&owner);
    EXPECT_TRUE(steps.done());
    // Exactly one file dialog was shown, and it was an Open.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, ScriptedFileDialogs::Kind::Open);
    EXPECT_EQ(fieldView(jobDataAs<ConfigurationSet>(jobState()).trailerLine[0]), "");
    EXPECT_TRUE(harness->messages().empty());

    // Cancelled at the start page: nothing else opens.
    steps.then([](QWidget* start) { click(start, wizard::kCancel); });
    runSettingsWizard(&owner);
    // The earlier run used three steps, and the cancelled start page is the fourth and last window
    // seen.
    EXPECT_EQ(steps.seen().size(), 4u);
}

} // namespace
} // namespace parvel
