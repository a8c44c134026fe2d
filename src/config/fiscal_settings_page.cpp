/*
 * Builds the fiscal settings page and turns its buttons into printer jobs. Each handler writes its
 * input into the shared job data, sets GetJobState().jobCode and calls RunJob. The reading
 * handlers then take the answer from the same data, viewed as IdentifierTexts, and remember it in
 * dkpRead_ or vatIdRead_ so forgetPrinterData can tell printer answers from typed text.
 * Fiscalization needs consent in showFiscalSummary's confirm mode and a second yes before job 30
 * runs.
 */
#include "config/fiscal_settings_page.h"

#include "config/config_layouts.h"
#include "config/configuration_set.h"
#include "config/fiscal_summary_dialog.h"
#include "config/vat_editor_dialog.h"
#include "cp1250.h"
#include "device/device_job_data.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

using namespace fiscal_settings_page;

namespace {

// Codes placed in jobCode to choose the worker that RunJob starts.
enum Job {
    kReadVatIdJob = 13,
    kWriteVatIdJob = 14,
    kReadDkpJob = 15,
    kWriteDkpJob = 16,
    kFiscalizeJob = 30,
    kVatSummaryJob = 49,
};

// One less than kIdentifierSize, so an accepted identifier always fits its field together with the
// NUL.
constexpr int kIdentifierLength = 29;

// Used where an answer must be read back; the write handlers call RunJob themselves and read
// nothing afterwards.
bool runJob(QWidget* page, int job) {
    GetJobState().jobCode = job;
    RunJob(page);
    return jobSucceeded();
}

// What the edit holds, as the printer takes it: CP1250, at most 29
// characters, and no control character that would split its arguments.
std::string identifierText(const QLineEdit* edit) {
    std::string text = toCp(edit->text());
    // A TAB or newline inside an identifier would split the command's arguments, so every byte
    // below 0x20 becomes a blank.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    // The cut comes after the conversion, so the limit counts CP1250 bytes, which is what the
    // 30-byte job fields hold.
    text.resize(std::min<std::size_t>(text.size(), kIdentifierLength));
    return text;
}

} // namespace

FiscalSettingsPage::FiscalSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildIdentifier(" DKP ", kDkpEdit, kReadDkp, kWriteDkp, dkp_,
                                    &FiscalSettingsPage::readDkp, &FiscalSettingsPage::writeDkp),
                    0, 0);
    grid->addWidget(buildIdentifier(" IČ DPH / DIČ ", kVatIdEdit, kReadVatId, kWriteVatId, vatId_,
                                    &FiscalSettingsPage::readVatId,
                                    &FiscalSettingsPage::writeVatId),
                    1, 0);
    // A placeholder, not a text: "DKP:" must never be written as the DKP.
    dkp_->setPlaceholderText(QStringLiteral("DKP:"));

    auto* right = new QVBoxLayout;
    right->addWidget(buildButtons(" Programovanie daní ", {{kVatRates, "Daňové hladiny"}}));
    right->addWidget(buildButtons(" Tlač daňového sumáru ",
                                  {{kVatSummaryOn, "Zapnúť"}, {kVatSummaryOff, "Vypnúť"}}));
    right->addWidget(buildButtons(" Servisné udalosti ", {{kServiceEvents, "Udalosti"}}));
    right->addWidget(buildButtons(
        " FISKALIZÁCIA ", {{kShowSummary, "Zobraz fis. údaje"}, {kFiscalize, "FISKALIZÁCIA"}}));
    // The groups share the page's height: a maximised window has no empty half.
    grid->addLayout(right, 0, 1, 2, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Each button is looked up by the object name QString::number(id), which this lookup expects
    // withId to have given it.
    auto connectButton = [this](int id, auto slot) {
        connect(findChild<QPushButton*>(QString::number(id)), &QPushButton::clicked, this, slot);
    };
    connectButton(kVatRates, [this] { openVatEditor(this, false); });
    connectButton(kVatSummaryOn, [this] { switchVatSummary(true); });
    connectButton(kVatSummaryOff, [this] { switchVatSummary(false); });
    connectButton(kShowSummary, [this] { showSummary(); });
    connectButton(kFiscalize, [this] { fiscalize(); });
    connectButton(kServiceEvents, [this] { emit serviceEventsRequested(); });
}

QWidget* FiscalSettingsPage::buildIdentifier(const char* title, int editId, int readId, int writeId,
                                             QLineEdit*& edit, void (FiscalSettingsPage::*read)(),
                                             void (FiscalSettingsPage::*write)()) {
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    auto* layout = new QVBoxLayout(group);
    // edit refers to dkp_ or vatId_, so this assignment sets the constructor's member.
    edit = withId(new QLineEdit(group), editId);
    edit->setMaxLength(kIdentifierLength);
    auto* readButton = withId(new QPushButton(QString::fromUtf8("Čítanie z Tervo"), group), readId);
    auto* writeButton =
        withId(new QPushButton(QString::fromUtf8("Zápis do Tervo"), group), writeId);
    connect(readButton, &QPushButton::clicked, this, read);
    connect(writeButton, &QPushButton::clicked, this, write);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(readButton);
    buttons->addWidget(writeButton);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    return group;
}

QWidget*
FiscalSettingsPage::buildButtons(const char* title,
                                 std::initializer_list<std::pair<int, const char*>> buttons) {
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    auto* layout = new QHBoxLayout(group);
    for (const auto& [id, text] : buttons)
        layout->addWidget(withId(new QPushButton(QString::fromUtf8(text), group), id));
    return group;
}

void FiscalSettingsPage::readDkp() {
    if (runJob(this, kReadDkpJob)) {
        // The answer is also kept so forgetPrinterData can later tell it from typed text.
        dkpRead_ = fromCp(fieldView(jobDataAs<IdentifierTexts>(jobState()).dkpText));
        dkp_->setText(dkpRead_);
    }
}

void FiscalSettingsPage::forgetPrinterData() {
    // An edit is cleared only while it still shows a non-empty printer answer. For example, an
    // edit that was read as "ABC" and left alone empties, but one changed to "ABD" stays. The
    // remembered answer is dropped in both cases.
    for (auto [edit, read] : {std::pair{dkp_, &dkpRead_}, std::pair{vatId_, &vatIdRead_}}) {
        if (!read->isEmpty() && edit->text() == *read)
            edit->clear();
        read->clear();
    }
}

void FiscalSettingsPage::writeDkp() {
    const std::string dkp = identifierText(dkp_);
    // An empty DKP is refused before any job runs; writeVatId has no such test and sends whatever
    // identifierText gives, an empty text included.
    if (dkp.empty()) {
        ShowMessage(this, cpText("Upozornenie"), cpText("Zadajte DKP."), kMsgDkpEmpty,
                    kMbIconInformation);
        return;
    }
    JobState& state = GetJobState();
    // The text goes into the job data before jobCode is set and RunJob starts the worker that
    // reads it.
    copyField(jobDataAs<IdentifierTexts>(state).dkpText, dkp);
    state.jobCode = kWriteDkpJob;
    RunJob(this);
}

void FiscalSettingsPage::readVatId() {
    if (runJob(this, kReadVatIdJob)) {
        vatIdRead_ = fromCp(fieldView(jobDataAs<IdentifierTexts>(jobState()).vatIdText));
        vatId_->setText(vatIdRead_);
    }
}

void FiscalSettingsPage::writeVatId() {
    JobState& state = GetJobState();
    copyField(jobDataAs<IdentifierTexts>(state).vatIdText, identifierText(vatId_));
    state.jobCode = kWriteVatIdJob;
    RunJob(this);
}

void FiscalSettingsPage::switchVatSummary(bool on) {
    JobState& state = GetJobState();
    // The same job data is viewed as VatSummarySwitch here, with 1 for on and 0 for off.
    jobDataAs<VatSummarySwitch>(state).on = on ? 1 : 0;
    state.jobCode = kVatSummaryJob;
    RunJob(this);
}

void FiscalSettingsPage::showSummary() {
    showFiscalSummary(this, SummaryMode::View);
}

// Fiscalization cannot be undone: it runs only after the technician has
// agreed to the summary just read from the printer.
void FiscalSettingsPage::fiscalize() {
    // consented is true only in confirm mode after "Súhlasím"; any other way out of the dialog, or
    // a failed read of the summary, stops here.
    if (!showFiscalSummary(this, SummaryMode::Confirm).consented)
        return;
    // The consent is to the data; this is to the step itself, which no
    // command takes back. "Nie" is the default.
    if (ShowMessage(this, cpText("Otazka"),
                    cpText("Fiškalizácia sa nedá vrátiť späť: údaje zo súhrnu sa natrvalo "
                           "zapíšu do fiskálnej pamäte a Tervo ostane fiškalizované.\n\n"
                           "Naozaj chcete Tervo fiškalizovať?"),
                    kMsgFiscalizeForGood, kMbYesNo | kMbIconQuestion | kMbDefaultButton2) !=
        kIdYes)
        return;
    // Success is announced only when job 30 itself succeeds.
    if (runJob(this, kFiscalizeJob))
        ShowMessage(this, cpText("Upozornenie"), cpText("Fiškalizácia prebehla úspešne."),
                    kMsgFiscalized, kMbIconInformation);
}

} // namespace parvel
