/*
 * Prepares a configuration set in the job data through a start page and an editor.
 * runSettingsWizard takes the chosen source from WizardStartDialog, resets the set, and fills it
 * from a file, from a template, or from the printer with job 36; then it opens WizardEditorDialog.
 * The editor opens the offline line and VAT editors on that same set. Before writing with job 31
 * or saving to a file, it copies its three fields into the set. A write keeps a copy of the edited
 * set and restores it afterwards.
 */
#include "config/settings_wizard_dialog.h"

#include "config/config_editing.h"
#include "config/config_jobs.h"
#include "config/config_layouts.h"
#include "config/fiscal_summary_dialog.h"
#include "config/line_editor_dialog.h"
#include "config/tvc_file_ui.h"
#include "config/vat_editor_dialog.h"
#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"
#include "widgets/window_helpers_ui.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace parvel {

using namespace settings_wizard;

namespace {

constexpr int kWriteSetJob = 31;
constexpr int kReadSetJob = 36;

// Every step of the wizard works on this one object, and so do the line and VAT editors opened
// offline.
ConfigurationSet& theSet() {
    return jobDataAs<ConfigurationSet>(jobState());
}

QPushButton* button(QWidget* parent, const char* text, int id) {
    auto* b = withId(new QPushButton(QString::fromUtf8(text), parent), id);
    // Enter in a field presses nothing: every action here is deliberate.
    b->setAutoDefault(false);
    return b;
}

// Reads the set from the printer (job 36); false when it could not.
bool readSetFromPrinter(QWidget* owner) {
    // With quiet set, a cancel and unusable settings are reported by the progress dialog. Only a
    // nonzero result code gets a message here.
    JobState& state = GetJobState();
    state.jobCode = kReadSetJob;
    state.quiet = 1;
    RunJob(owner);
    if (jobSucceeded())
        return true;
    if (state.resultCode != 0)
        ShowMessage(owner, cpText("Chyba"), state.errorText, state.resultCode, kMbIconWarning);
    return false;
}

} // namespace

WizardStartDialog::WizardStartDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QString::number(kStartResource));
    setWindowTitle(QString::fromUtf8("Nastavenia Tervo-u"));
    auto* sources = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    // Each radio's id is also its id in the button group, so checkedId yields kFromFile, kNewSet
    // or kFromDevice.
    for (const auto& [id, text] : {std::pair{kFromFile, "Načítať zo súboru"},
                                   std::pair{kNewSet, "Vytvoriť nové nastavenia"},
                                   std::pair{kFromDevice, "Uložiť nastavenia zo zariadenia"}}) {
        auto* radio = withId(new QRadioButton(QString::fromUtf8(text), this), id);
        sources->addButton(radio, id);
        layout->addWidget(radio);
    }
    // One radio starts checked and the group is exclusive, so "Ďalej >>" always ends with one of
    // the three ids.
    sources->button(kFromFile)->setChecked(true);
    auto* cancel = withId(new QPushButton(QString::fromUtf8("Zrušiť"), this), kCancel);
    auto* next = withId(new QPushButton(QString::fromUtf8("Ďalej >>"), this), kNext);
    next->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // done ends the dialog with the chosen id. "Zrušiť" rejects, which gives 0, and
    // runSettingsWizard's default case returns on that.
    connect(next, &QPushButton::clicked, this, [this, sources] { done(sources->checkedId()); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(next);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

WizardEditorDialog::WizardEditorDialog(QWidget* owner)
    : QDialog(owner), dkp_(withId(new QLineEdit(this), kDkpEdit)),
      vatId_(withId(new QLineEdit(this), kVatIdEdit)),
      serviceInfo_(withId(new QPlainTextEdit(this), kServiceInfo)) {
    setObjectName(QString::number(kEditorResource));
    setWindowTitle(QString::fromUtf8("Upraviť nastavenie"));

    ConfigurationSet& set = theSet();
    // The limit keeps typing within what cleanEditText keeps when the fields are copied into the
    // set.
    dkp_->setMaxLength(static_cast<int>(kEditedIdentifierLength));
    vatId_->setMaxLength(static_cast<int>(kEditedIdentifierLength));
    dkp_->setText(fromCp(fieldView(set.dkp)));
    vatId_->setText(fromCp(fieldView(set.vatId)));
    serviceInfo_->setPlainText(fromCp(fieldView(set.serviceInfo)));
    // This changes the set's header lines as soon as the editor opens, before any button is
    // pressed.
    applyBlankLineRule(set.headerLine, set.headerCount);

    auto* device = new QGroupBox(QString::fromUtf8(" Vlastnosti zariadenia "), this);
    device->setObjectName(QStringLiteral("1050"));
    auto* fields = new QGridLayout(device);
    auto* dkpLabel = withId(new QLabel(QStringLiteral("DKP"), device), 1052);
    auto* vatIdLabel = withId(new QLabel(QString::fromUtf8("IČ DPH / DIČ"), device), 1054);
    fields->addWidget(dkpLabel, 0, 0);
    fields->addWidget(dkp_, 0, 1);
    fields->addWidget(vatIdLabel, 1, 0);
    fields->addWidget(vatId_, 1, 1);
    auto* header = button(device, "Horné textové logo", kHeaderLines);
    auto* trailer = button(device, "Dolné textové logo", kTrailerLines);
    auto* vat = button(device, "Daňové hladiny", kVatRates);
    fields->addWidget(header, 2, 0, 1, 2);
    fields->addWidget(trailer, 3, 0, 1, 2);
    fields->addWidget(vat, 4, 0, 1, 2);
    fields->setRowStretch(5, 1);

    auto* service = new QGroupBox(
        QString::fromUtf8(" Doplňujúce informácie servisnej organizácie "), this);
    service->setObjectName(QStringLiteral("1011"));
    auto* serviceLayout = new QVBoxLayout(service);
    serviceLayout->addWidget(serviceInfo_);
    // A typed TAB cannot enter the text this way. When a file is read, a TAB followed by a blank
    // in INFO becomes a line break.
    serviceInfo_->setTabChangesFocus(true);

    auto* write = button(this, "Zapísať do Tervo", kWrite);
    auto* save = button(this, "Uložiť do súboru", kSave);
    auto* exit = button(this, "Ukončiť", kExit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(write);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(exit);

    auto* top = new QHBoxLayout;
    top->addWidget(device, 2);
    top->addWidget(service, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(800, 300);

    // The true flag makes these editors work on the set in memory, without the printer.
    connect(header, &QPushButton::clicked, this,
            [this] { openLineEditor(this, TextLogo::Header, true); });
    connect(trailer, &QPushButton::clicked, this,
            [this] { openLineEditor(this, TextLogo::Trailer, true); });
    connect(vat, &QPushButton::clicked, this, [this] { openVatEditor(this, true); });
    connect(write, &QPushButton::clicked, this, &WizardEditorDialog::writeToPrinter);
    connect(save, &QPushButton::clicked, this, &WizardEditorDialog::saveToFile);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

void WizardEditorDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed, but other keys keep QDialog's handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WizardEditorDialog::copyFieldsIntoSet() {
    ConfigurationSet& set = theSet();
    // The cleaned values are written back into the fields, so the editor shows what the printer or
    // the file receives.
    const std::string dkp = cleanEditText(toCp(dkp_->text()), kEditedIdentifierLength);
    const std::string vatId = cleanEditText(toCp(vatId_->text()), kEditedIdentifierLength);
    dkp_->setText(fromCp(dkp));
    vatId_->setText(fromCp(vatId));
    copyField(set.dkp, dkp);
    copyField(set.vatId, vatId);
    QString info = serviceInfo_->toPlainText();
    // QPlainTextEdit separates lines with LF, while the set holds CR LF. writeTvc later turns each
    // CR LF pair into a single TAB and blank.
    info.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    copyField(set.serviceInfo, toCp(info));
}

void WizardEditorDialog::writeToPrinter() {
    copyFieldsIntoSet();
    // The fields are copied before the question. Answering No still leaves them in the set for a
    // later save.
    if (ShowMessage(this, cpText("Otazka"), cpText("Chcete nastavenia uložiť do fiskálnej pamäte?"),
                    0, kMbYesNo | kMbIconQuestion) != kIdYes)
        return;
    // The write replaces the counts with the printer's, and the summary reads
    // the printer's set over it: the technician's set is kept aside and put
    // back, so that neither a failed write nor the summary costs an edit.
    const auto edited = std::make_unique<ConfigurationSet>(theSet());
    JobState& state = GetJobState();
    state.jobCode = kWriteSetJob;
    RunJob(this);
    // settingsInvalid is read now, before the summary's job reuses the job state.
    const bool reachedPrinter = state.settingsInvalid == 0;
    if (jobSucceeded())
        ShowMessage(this, cpText("Upozornenie"),
                    cpText("Programovanie prebehlo bez chýb.\nVo vlastnom zájme si skontrolujte "
                           "naprogramované hodnoty"),
                    0, kMbIconInformation);
    else
        ShowMessage(this, cpText("Chyba"),
                    (cpText("Počas programovania vznikla jedna, alebo viacero chýb.\nVo vlastnom "
                            "zájme si skontrolujte naprogramované hodnoty\n\n") +
                     setWriteReport(jobDataAs<SetWriteJobData>(state)))
                        .c_str(),
                    kWriteFailed, kMbIconWarning);
    // The summary also shows after a failed write when the printer was reached, so the technician
    // sees what the printer now holds. Its result is not used.
    if (reachedPrinter)
        showFiscalSummary(this, SummaryMode::View);
    // Restoring also drops whatever the write job and the summary left in the set.
    theSet() = *edited;
}

void WizardEditorDialog::saveToFile() {
    copyFieldsIntoSet();
    exportConfiguration(this);
}

void runSettingsWizard(QWidget* owner) {
    // Anything but the three source ids, including 0 for "Zrušiť", ends the wizard at the default
    // case.
    const int source = launchDialog(owner, kStartFailed, [](QWidget* parent) {
        return std::make_unique<WizardStartDialog>(parent);
    });
    ConfigurationSet& set = theSet();
    switch (source) {
    case kFromFile:
        // Each source starts from a reset set, so nothing from an earlier run is carried over.
        resetToNewSet(set);
        if (importConfiguration(owner) != 0)
            return;
        break;
    case kNewSet:
        resetToNewSet(set);
        // A new set gets the service template as its starting service text.
        copyField(set.serviceInfo, newSetServiceTemplate());
        break;
    case kFromDevice:
        resetToNewSet(set);
        if (!readSetFromPrinter(owner))
            return;
        break;
    default:
        return;
    }
    // The editor's result is not used. The edited set stays in the job data after the wizard ends.
    launchDialog(owner, kEditorFailed, [](QWidget* parent) {
        return std::make_unique<WizardEditorDialog>(parent);
    });
}

} // namespace parvel
