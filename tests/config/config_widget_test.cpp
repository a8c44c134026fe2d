// Page 300, the fiscal summary and the tvc file dialogs driven as a technician
// would: against tervo-sim, against the scripted fake printer where a failure
// must be staged, and with real files. Everything runs under a Slovak locale,
// whose decimal separator is a comma (config_widget_main.cpp).

#include "config_widget_support.h"
#include "job_test_support.h"

#include "app/page_links_ui.h"
#include "config/config_layouts.h"
#include "config/fiscal_settings_page.h"
#include "config/fiscal_summary.h"
#include "config/fiscal_summary_dialog.h"
#include "config/tvc_file.h"
#include "config/tvc_file_ui.h"
#include "cp1250.h"
#include "fake_printer.h"
#include "jobs/messages.h"
#include "modal_steps.h"
#include "scripted_file_dialogs.h"
#include "sim_process.h"

#include "app/slovak_locale_ui.h"

#include <tervocomm.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <clocale>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::child;
using test::click;
using test::cp;
using test::FakePrinter;
using test::JobHarness;
using test::readAll;
using test::ScriptedFileDialogs;
using test::sendDirect;
using test::SimProcess;
namespace page_ids = fiscal_settings_page;
namespace summary_ids = fiscal_summary_dialog;

// Acts on the modal dialog named `name` whenever one is up, and remembers
// that it was.
class ModalWatcher {
public:
    // A 10 ms timer polls for the active modal widget. The timer keeps firing inside a modal
    // dialog's own event loop, so it can act on dialogs opened by a synchronous click.
    ModalWatcher(const char* name, std::function<void(QWidget*)> act)
        : name_(name), act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Comparing against last_ makes each dialog instance count once, even though it stays
            // active across many ticks.
            if (modal == nullptr || modal->objectName() != name_ || modal == last_)
                return;
            last_ = modal;
            ++seen_;
            act_(modal);
        });
        timer_.start(10);
    }
    int seen() const { return seen_; }

private:
    QString name_;
    std::function<void(QWidget*)> act_;
    QTimer timer_;
    QWidget* last_ = nullptr;
    int seen_ = 0;
};

// The summary dialog pressed with `button` as soon as it shows.
std::unique_ptr<ModalWatcher> answerSummary(int button) {
    // The click is deferred with a zero-delay single shot so it runs after the timer slot returns.
    // Because the dialog is the context object, the call is dropped if the dialog is destroyed
    // first.
    return std::make_unique<ModalWatcher>("402", [button](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog, button] { click(dialog, button); });
    });
}

// Each test gets its own tervo-sim process and a JobHarness aimed at that simulator's TCP address.
class SimPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Under a decimal comma, numbers must still go out with a point.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "the tests run under sk_SK.UTF-8 (scripts/deps.sh makes it)";
    }
    // The harness is created only after the simulator has started, because it needs the
    // simulator's address.
    void startSim(const std::vector<std::string>& args = {}) {
        sim = std::make_unique<SimProcess>();
        sim->start(args);
        harness = std::make_unique<JobHarness>(sim->tcpAddress());
    }
    // This talks to the simulator past the page, so printer state is checked independently of what
    // the page shows.
    std::string direct(const std::vector<std::pair<const char*, std::string>>& commands) {
        return sendDirect(sim->tcpAddress(), commands);
    }
    // These are the titles of the messages the harness captured, in the order they were raised.
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const auto& message : harness->messages())
            all.push_back(message.title);
        return all;
    }

    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<JobHarness> harness;
};

TEST_F(SimPageTest, PageWritesAndReadsBothIdentifiers) {
    startSim();
    FiscalSettingsPage page;
    auto* dkp = child<QLineEdit>(&page, page_ids::kDkpEdit);
    auto* vatId = child<QLineEdit>(&page, page_ids::kVatIdEdit);
    EXPECT_EQ(dkp->text(), "");
    EXPECT_EQ(dkp->placeholderText(), "DKP:");

    dkp->setText(QStringLiteral("88812345678901234"));
    vatId->setText(QString::fromUtf8("SK 2020 Žilina\t1")); // a pasted TAB must not split it
    click(&page, page_ids::kWriteDkp);
    click(&page, page_ids::kWriteVatId);
    dkp->clear();
    vatId->clear();
    click(&page, page_ids::kReadDkp);
    click(&page, page_ids::kReadVatId);
    EXPECT_EQ(dkp->text(), "88812345678901234");
    // The pasted TAB comes back as a space, so the identifier stays a single field.
    EXPECT_EQ(vatId->text(), QString::fromUtf8("SK 2020 Žilina 1"));
    // No message was raised by either write or either read.
    EXPECT_TRUE(harness->messages().empty());

    // An empty DKP is not sent.
    dkp->clear();
    click(&page, page_ids::kWriteDkp);
    // Only warning 3315 appears, and sU still ran just once, which was the earlier write.
    EXPECT_EQ(titles(), std::vector<std::string>{"Upozornenie 3315"});
    EXPECT_EQ(sim->executedCount("sU"), 1);
}

TEST_F(SimPageTest, VatSummaryPrintingIsSwitched) {
    startSim();
    FiscalSettingsPage page;
    click(&page, page_ids::kVatSummaryOff);
    // A parameter read answers with the parameter number, a TAB and the value. Off stores 0 and On
    // stores 1.
    EXPECT_EQ(direct({{"gP", "34"}}), "34\t0");
    click(&page, page_ids::kVatSummaryOn);
    EXPECT_EQ(direct({{"gP", "34"}}), "34\t1");
}

TEST_F(SimPageTest, UdalostiOpensTheServiceEvents) {
    startSim();
    FiscalSettingsPage page;
    linkFiscalSettingsPage(&page); // as the main window's tab control does
    QString title;
    // The events dialog is closed with a deferred close after its title is recorded, so the click
    // that opened it can return.
    ModalWatcher events("service_events", [&](QWidget* dialog) {
        title = dialog->windowTitle();
        QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    });
    click(&page, page_ids::kServiceEvents);
    EXPECT_EQ(events.seen(), 1);
    EXPECT_EQ(title.toStdString(), "Servisné udalosti");
}

TEST_F(SimPageTest, ConsentToTheSummaryFiscalizesAFreshPrinter) {
    startSim();
    // The DKP and the first header line are written directly, with the header in CP1250. An empty
    // answer means each write was accepted.
    ASSERT_EQ(direct({{"sU", "88812345678901234"}, {"sHL", cp("Potraviny Tatra")}}), "");
    FiscalSettingsPage page;
    QStringList shown;
    bool closeHidden = false;
    // The list and the Close button are read while the dialog is up. In this mode Close is hidden,
    // leaving only consent or refusal.
    ModalWatcher agree("402", [&](QWidget* dialog) {
        for (int i = 0; i < child<QListWidget>(dialog, summary_ids::kList)->count(); ++i)
            shown << child<QListWidget>(dialog, summary_ids::kList)->item(i)->text();
        closeHidden = !child<QPushButton>(dialog, summary_ids::kClose)->isVisible();
        QTimer::singleShot(0, dialog, [dialog] { click(dialog, summary_ids::kAgree); });
    });
    click(&page, page_ids::kFiscalize);
    EXPECT_EQ(agree.seen(), 1);
    EXPECT_TRUE(closeHidden);
    EXPECT_TRUE(shown.contains(QStringLiteral("DKP : 88812345678901234")));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("1. daňová hladina : 20.00% ( Normálna )")));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("1. riadok hlavičky : Potraviny Tatra")));
    EXPECT_EQ(sim->executedCount("sFM"), 1);
    // Parameter 2 reads 1 on a fresh printer (see the tests below) and 2 after fiscalization.
    EXPECT_EQ(direct({{"gP", "2"}}), "2\t2");
    // The final question is asked as 3317, and notice 3316 follows the fiscalization.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Otazka 3317", "Upozornenie 3316"}));
}

// After "Súhlasím" the page asks once more, saying that fiscalization cannot
// be undone, with "Nie" as the default; "Nie" fiscalizes nothing.
TEST_F(SimPageTest, NoToTheLastQuestionFiscalizesNothing) {
    startSim();
    ASSERT_EQ(direct({{"sU", "88812345678901234"}}), "");
    FiscalSettingsPage page;
    auto agree = answerSummary(summary_ids::kAgree);
    std::vector<std::pair<std::string, unsigned>> asked;
    // A presenter answering No replaces the current one and is put back right after the click, so
    // later tests see the normal presenter.
    const MessagePresenter previous =
        setMessagePresenter([&asked](WindowHandle, const std::string& title,
                                     const std::string& text, unsigned style) {
            asked.emplace_back(cp1250ToUtf8(title) + ": " + cp1250ToUtf8(text), style);
            return int{kIdNo};
        });
    click(&page, page_ids::kFiscalize);
    setMessagePresenter(previous);
    EXPECT_EQ(agree->seen(), 1);
    ASSERT_EQ(asked.size(), 1u);
    // rfind with position 0 tests only whether the text starts with the prefix.
    EXPECT_EQ(asked[0].first.rfind("Otazka 3317: Fiškalizácia sa nedá vrátiť späť", 0), 0u)
        << asked[0].first;
    // The last question is a yes/no question whose second button, No, is the default.
    EXPECT_EQ(asked[0].second, unsigned{kMbYesNo | kMbIconQuestion | kMbDefaultButton2});
    EXPECT_EQ(sim->executedCount("sFM"), 0);
    EXPECT_EQ(direct({{"gP", "2"}}), "2\t1");
}

TEST_F(SimPageTest, RefusingTheSummaryFiscalizesNothing) {
    startSim();
    ASSERT_EQ(direct({{"sU", "1"}}), "");
    FiscalSettingsPage page;
    auto refuse = answerSummary(summary_ids::kDisagree);
    click(&page, page_ids::kFiscalize);
    EXPECT_EQ(refuse->seen(), 1);
    EXPECT_EQ(sim->executedCount("sFM"), 0);
    EXPECT_EQ(direct({{"gP", "2"}}), "2\t1");
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(SimPageTest, AReadFailingWithTheConsentCodeIsNoConsent) {
    // The simulator fails every gVE read with code 1234. The page reports that code as an error,
    // and no summary is shown.
    startSim({"--fail", "gVE=1234"});
    ASSERT_EQ(direct({{"sU", "1"}}), "");
    FiscalSettingsPage page;
    auto agree = answerSummary(summary_ids::kAgree);
    click(&page, page_ids::kFiscalize);
    EXPECT_EQ(agree->seen(), 0) << "no summary after a failed read";
    EXPECT_EQ(sim->executedCount("sFM"), 0);
    EXPECT_EQ(titles(), std::vector<std::string>{"Chyba 1234"});
}

TEST_F(SimPageTest, TheSummaryIsPrintedOnThePrintersPaper) {
    startSim();
    // Rate 2 is written directly in the index;flag;rate layout so that the printed summary has a
    // second rate.
    ASSERT_EQ(direct({{"sVT", "2;3;10.50"}}), "");
    // Printing and closing happen in one deferred call, so Close is pressed only after the print
    // click has returned.
    auto print = std::make_unique<ModalWatcher>("402", [](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog] {
            click(dialog, summary_ids::kPrintOnPrinter);
            click(dialog, summary_ids::kClose);
        });
    });
    // In View mode the dialog ends with result 0 and without consent.
    const FiscalSummaryResult result = showFiscalSummary(nullptr, SummaryMode::View);
    EXPECT_EQ(result.result, 0);
    EXPECT_FALSE(result.consented);
    const std::string paper = sim->paperText();
    EXPECT_NE(paper.find(cp("Sumarizácia fiskalizačných dát:")), std::string::npos);
    // Rates are printed under letters, with A for rate 1 and B for rate 2.
    EXPECT_NE(paper.find(cp("A            20.00%       Normálna")), std::string::npos);
    EXPECT_NE(paper.find(cp("B            10.50%       Vrátne obaly")), std::string::npos);
    EXPECT_EQ(sim->executedCount("eNF"), 1);
    EXPECT_TRUE(harness->messages().empty());
}

TEST_F(SimPageTest, RatesGoToThePrinterWithAPoint) {
    startSim();
    // Job 28 writes the set's rates to the printer, and job 27 reads them back into the same set.
    JobState& state = GetJobState();
    auto& set = jobDataAs<ConfigurationSet>(state);
    set.vatCount = 2;
    set.vatRate[0] = 21.5;
    set.vatFlag[0] = kVatNormal;
    set.vatRate[1] = 19.999;
    set.vatFlag[1] = kVatInvoice;
    state.jobCode = 28;
    RunJob(nullptr);
    EXPECT_TRUE(harness->messages().empty());
    EXPECT_EQ(direct({{"gVE", "1"}}), "1\t1\t21.50");
    // 19.999 goes out rounded to 20.00, and kVatInvoice appears on the wire as flag 5.
    EXPECT_EQ(direct({{"gVE", "2"}}), "2\t5\t20.00");
    GetJobState().jobCode = 27;
    RunJob(nullptr);
    EXPECT_DOUBLE_EQ(set.vatRate[0], 21.5);
}

// A cancelled read shows no summary and allows no consent.
TEST(SummaryAgainstTheFakePrinter, ACancelledReadShowsNothing) {
    // FakePrinter answers the gP reads from a script, and holdNext blocks the next gVE so that the
    // progress dialog "401" stays up.
    FakePrinter printer;
    JobHarness harness;
    printer.on("gP", "20", {0, "20\t2"});
    printer.on("gP", "18", {0, "18\t1"});
    printer.on("gP", "19", {0, "19\t1"});
    printer.holdNext("gVE");
    ModalWatcher cancel("401", [&](QWidget* progress) {
        // The test waits until the read is actually held, clicks control 1051, and only then
        // releases it. This way the click lands before the held request can finish.
        QTimer::singleShot(0, progress, [&printer, progress] {
            if (printer.waitUntilHeld()) {
                click(progress, 1051);
                printer.release();
            }
        });
    });
    auto agree = answerSummary(summary_ids::kAgree);
    FiscalSettingsPage page;
    click(&page, page_ids::kFiscalize);
    EXPECT_EQ(cancel.seen(), 1);
    EXPECT_EQ(agree->seen(), 0);
    // No command sent to the fake printer may be sFM.
    for (const std::string& sent : printer.sent())
        EXPECT_NE(sent, "sFM");
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Upozornenie 3009");
}

// A set with every rate and line, with diacritics.
ConfigurationSet fullSet() {
    // resetToNewSet supplies the defaults, and then every date, identifier and all kMaxTextLines
    // header and trailer lines are filled, with text in CP1250.
    ConfigurationSet set;
    resetToNewSet(set);
    copyField(set.pcDate, "07-12-2026");
    copyField(set.pcTime, "09:05:03");
    copyField(set.deviceDate, "07-12-2026");
    copyField(set.deviceTime, "09:06:00");
    copyField(set.dkp, "88812345678901234");
    copyField(set.vatId, cp("SK2020 Žilina"));
    copyField(set.serialNumber, "TV2000147");
    for (int i = 0; i < kMaxTextLines; ++i) {
        copyField(set.headerLine[i], cp("Hlavička č. ") + std::to_string(i + 1));
        copyField(set.trailerLine[i], cp("Pätička ďakuje ") + std::to_string(i + 1));
    }
    set.vatRate[0] = 20.0;
    set.vatFlag[0] = kVatNormal;
    return set;
}

// One page is extracted with its layout kept. An empty string results on timeout, on failure, or
// when the page is past the end, which the third-page check relies on.
QString pdfText(const QString& pdf, int page) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                   QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    // pdftotext joins "fi" into one ligature.
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xFB01), "fi");
}

// Neither Escape nor close() hides the dialog. Only the Close button ends it, with result 0, and
// View mode hides Agree.
TEST(SummaryDialog, OnlyItsButtonsEndIt) {
    FiscalSummaryDialog dialog(nullptr, SummaryMode::View, fullSet());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(child<QPushButton>(&dialog, summary_ids::kAgree)->isVisible());
    click(&dialog, summary_ids::kClose);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST(SummaryDialog, PrintsEveryLineOnPcPagesInOrder) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("summary.pdf");
    ScriptedFileDialogs dialogs;
    // The scripted print setup accepts and points the printer at a PDF in the temporary folder.
    dialogs.answerPrint(PrintSetup::Accepted, [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    JobHarness harness;
    FiscalSummaryDialog dialog(nullptr, SummaryMode::Confirm, fullSet());
    click(&dialog, summary_ids::kPrintOnPc);
    EXPECT_TRUE(harness.messages().empty());

    const QString first = pdfText(pdf, 1);
    const QString second = pdfText(pdf, 2);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty()) << "30 rates and 40 lines take a second page";
    EXPECT_TRUE(pdfText(pdf, 3).isEmpty());
    // Every line of the summary, in order, each once, and nothing else.
    QStringList expected;
    for (const SummaryPrintLine& line : fiscalSummaryPrintLines(fullSet()))
        expected << QString::fromStdString(cp1250ToUtf8(line.text));
    // Lines are trimmed and blank ones dropped, so layout padding and page margins don't affect
    // the comparison.
    auto printed = [](const QString& text) {
        QStringList lines;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        return lines;
    };
    const QStringList onFirst = printed(first);
    const QStringList onSecond = printed(second);
    // Matching the joined pages against the full list proves the order, a single copy of each
    // line, and nothing extra.
    EXPECT_EQ(onFirst + onSecond, expected);
    EXPECT_TRUE(first.contains(QString::fromUtf8("1. daňová hladina : 20.00% ( Normálna )")));
    EXPECT_TRUE(second.contains(QString::fromUtf8("20. riadok pätičky : Pätička ďakuje 20")));
}

// Qt's print dialog itself, in Slovak, on a machine without printers: the
// PDF file is chosen, under a name in the documents folder.
TEST(SummaryDialog, RealPrintDialogMakesAPdf) {
    // RealFileDialogs uses Qt's own print dialog, which ModalSteps drives through its one step.
    ASSERT_TRUE(useSlovakLocale());
    test::RealFileDialogs real;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("zhrnutie.pdf");
    JobHarness harness;
    FiscalSummaryDialog dialog(nullptr, SummaryMode::View, fullSet());
    QString offered;
    QString okText;
    test::ModalSteps steps;
    steps.then([&](QWidget* print) {
        // "filename" is the object name of the file name field in Qt's print dialog.
        auto* fileName = print->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(fileName, nullptr);
        offered = fileName->text();
        fileName->setText(pdf);
        auto* buttons = print->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        okText = buttons->button(QDialogButtonBox::Ok)->text();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    click(&dialog, summary_ids::kPrintOnPc);
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(harness.messages().empty());
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/Zhrnutie z Tervo.pdf"))) << offered.toStdString();
    EXPECT_EQ(okText, QCoreApplication::translate("QPrintDialog", "&Print"));
    // The OK text equals the Slovak translation and differs from the English one, so the
    // translation was really loaded.
    EXPECT_NE(okText, QStringLiteral("&Print"));
    const QString text = pdfText(pdf, 1);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Sumarizácia fiskalizačných dát:")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("1. daňová hladina : 20.00% ( Normálna )")));
}

// The three answers are used in order. A cancel is silent, a failed setup gives 3047, and an
// accepted printer that cannot write its file gives 3314.
TEST(SummaryDialog, PrintFailuresAreReportedAndACancelIsSilent) {
    ScriptedFileDialogs dialogs;
    dialogs.answerPrint(PrintSetup::Cancelled);
    dialogs.answerPrint(PrintSetup::Failed);
    // A printer that cannot take the document: a PDF in a folder that is not there.
    dialogs.answerPrint(PrintSetup::Accepted, [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/summary.pdf"));
    });
    JobHarness harness;
    FiscalSummaryDialog dialog(nullptr, SummaryMode::View, fullSet());
    for (int i = 0; i < 3; ++i)
        click(&dialog, summary_ids::kPrintOnPc);
    std::vector<std::string> titles;
    for (const auto& message : harness.messages())
        titles.push_back(message.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Chyba 3047", "Chyba 3314"}));
}

// set() is the job's own ConfigurationSet, reset before each test so imports start from the
// defaults.
class TvcDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        resetToNewSet(set());
    }
    ConfigurationSet& set() { return jobDataAs<ConfigurationSet>(jobState()); }
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const auto& message : harness.messages())
            all.push_back(message.title);
        return all;
    }
    QTemporaryDir dir;
    ScriptedFileDialogs dialogs;
    JobHarness harness;
};

TEST_F(TvcDialogTest, ExportWritesTheFileAndImportReadsItBack) {
    copyField(set().dkp, "88812345678901234");
    set().vatRate[4] = 19.5;
    copyField(set().headerLine[0], cp("Potraviny Tatra Žilina"));
    const QString path = dir.filePath("printer.tvc");
    dialogs.answerSave(path);
    exportConfiguration(nullptr);
    EXPECT_TRUE(harness.messages().empty());
    EXPECT_EQ(dialogs.asked().at(0).request.defaultSuffix, "tvc");
    const std::string bytes = readAll(path);
    // Lines end in CRLF, and the 0-based vatRate[4] is written as VAT_RATE_5 with a point.
    EXPECT_NE(bytes.find("\r\nVAT_RATE_5=19.50\r\n"), std::string::npos);

    resetToNewSet(set());
    dialogs.answerOpen(path);
    EXPECT_EQ(importConfiguration(nullptr), 0);
    EXPECT_EQ(fieldView(set().dkp), "88812345678901234");
    EXPECT_DOUBLE_EQ(set().vatRate[4], 19.5);
    EXPECT_EQ(fieldView(set().headerLine[0]), cp("Potraviny Tatra Žilina"));
    // Only the exported file remains, with no leftover temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"printer.tvc"});
}

TEST_F(TvcDialogTest, AFailedExportKeepsThePreviousFile) {
    const QString path = dir.filePath("kept.tvc");
    {
        std::ofstream old(path.toStdString(), std::ios::binary);
        old << "VAT_RATE_1=5\r\n";
    }
    // A file size limit makes the write fail, as a full disk would.
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.answerSave(path);
    exportConfiguration(nullptr);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(titles(), std::vector<std::string>{"Chyba 3033"});
    // The earlier content survives untouched, and no other file is left in the folder.
    EXPECT_EQ(readAll(path), "VAT_RATE_1=5\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.tvc"});
}

TEST_F(TvcDialogTest, ExportToAFolderCannotCreateTheFile) {
    const QString folder = dir.filePath("folder.tvc");
    ASSERT_TRUE(QDir().mkdir(folder));
    dialogs.answerSave(folder);
    exportConfiguration(nullptr);
    // A path naming a folder gives 3032, and the folder is left as it was.
    EXPECT_EQ(titles(), std::vector<std::string>{"Chyba 3032"});
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(TvcDialogTest, ImportRefusesWhatIsNoFileAndStopsAtAFaultyLine) {
    const QString folder = dir.filePath("folder.tvc");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath("fifo.tvc");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString faulty = dir.filePath("faulty.tvc");
    {
        std::ofstream out(faulty.toStdString(), std::ios::binary);
        out << "VAT_RATE_1=7\r\nVAT_FLAG_2=x\r\nVAT_RATE_3=9\r\n";
    }
    dialogs.answerOpen(folder);
    dialogs.answerOpen(fifo);
    dialogs.answerOpen(faulty);
    // Both the folder and the FIFO are refused with 3023. The faulty file gives 3028 at its second
    // line.
    EXPECT_EQ(importConfiguration(nullptr), 3023);
    EXPECT_EQ(importConfiguration(nullptr), 3023);
    EXPECT_EQ(importConfiguration(nullptr), 3028);
    EXPECT_DOUBLE_EQ(set().vatRate[0], 7.0);
    // VAT_RATE_1 was applied before the faulty line, but VAT_RATE_3 after it was not, so rate 3
    // keeps its default of 100.
    EXPECT_DOUBLE_EQ(set().vatRate[2], 100.0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Chyba 3023", "Chyba 3023", "Chyba 3028"}));
    EXPECT_EQ(harness.messages()[2].text, cp("Chyba pri načítavaní konfiguračného súboru"));

    // A cancelled dialog changes nothing and is no error.
    EXPECT_EQ(importConfiguration(nullptr), 0);
    // The rate applied by the faulty import stays, since the cancelled dialog touches nothing.
    EXPECT_DOUBLE_EQ(set().vatRate[0], 7.0);
}

TEST_F(TvcDialogTest, ImportAppliesNothingFromAFileBeyondTheLimit) {
    const QString huge = dir.filePath("huge.tvc");
    {
        std::ofstream out(huge.toStdString(), std::ios::binary);
        // The valid first line is followed by kTvcFileLimit filler bytes, which pushes the file
        // past the limit.
        out << "VAT_RATE_1=7\r\n" << std::string(kTvcFileLimit, '#') << "\r\n";
    }
    dialogs.answerOpen(huge);
    EXPECT_EQ(importConfiguration(nullptr), 3024);
    // Even the valid first line is not applied, so rate 1 keeps its default of 100.
    EXPECT_DOUBLE_EQ(set().vatRate[0], 100.0);
}

} // namespace
} // namespace parvel
