/*
 * Builds the general page: device identification with a guarded serial-number write, the clock
 * setting and the mechanism tests. Every action stores a job code in GetJobState().jobCode and
 * calls RunJob, and inputs and results pass through the shared job data as IdentificationData or
 * ClockData. Setting the clock takes two jobs in order: job 54 reads the printer's clock into
 * ClockData, replaceClockTime puts the chosen time into it, and job 1 sends it back. The serial
 * number is written only on a second press of its button, after a question.
 */
#include "device/general_page.h"

#include "cp1250.h"
#include "device/device_job_data.h"
#include "jobs/job_engine.h"
#include "jobs/local_clock.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstring>

namespace parvel {

using namespace general_page;

namespace {

// Device job codes started here; they match the worker numbers in device_jobs.h.
enum Job {
    kSetClockJob = 1,
    kIdentificationJob = 2,
    kSerialNumberJob = 3,
    kTestPrintJob = 5,
    kDisplayTestJob = 6,
    kBeepJob = 7,
    kPaperCutJob = 8,
    kDrawer1Job = 9,
    kDrawer2Job = 32,
    kReadClockJob = 54,
    kIdentityPrintoutJob = 64,
};

// The identification edits take what the printer reports; the serial number
// edit also takes a new number, of at most 29 characters.
constexpr int kSerialNumberLength = 29;

// Runs `job`; true when it did its work on the printer.
bool runJob(QWidget* page, int job) {
    GetJobState().jobCode = job;
    RunJob(page);
    return jobSucceeded();
}

// Decodes a fixed-width field up to its NUL or its full size, so a field filled to the end without
// a terminator is still read within bounds.
QString fieldText(const char* field, std::size_t size) {
    return fromCp(std::string_view(field, strnlen(field, size)));
}

} // namespace

GeneralPage::GeneralPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    auto* layout = new QGridLayout(this);
    // Identification spans both rows of the left column; the clock and the tests stack on the
    // right.
    layout->addWidget(buildIdentification(), 0, 0, 2, 1);
    layout->addWidget(buildClock(), 0, 1);
    layout->addWidget(buildTests(), 1, 1);
    // The groups share the page's height: a maximised window has no empty half.
    layout->setRowStretch(0, 1);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // Starts in PC-time mode, so the time picker stays disabled until the entered-time radio is
    // clicked.
    setClockMode(ClockMode::PcTime);
}

QWidget* GeneralPage::buildIdentification() {
    auto* group = new QGroupBox(QString::fromUtf8(" Základné informácie o zariadení "), this);
    auto* form = new QFormLayout(group);
    const std::pair<int, const char*> rows[5] = {
        {kManufacturer, "Výrobca"},
        {kModelDescription, "Popis modelu"},
        {kProtocolVersion, "Verzia protokolu"},
        {kFirmwareVersion, "Verzia firmvéru"},
        {kSerialNumber, "Sériové číslo"},
    };
    // The edit order follows IdentificationData's fields. Index 4 is the serial number, which
    // writeSerialNumberPressed() and lockSerialNumber() use.
    for (int i = 0; i < 5; ++i) {
        identification_[i] = withId(new QLineEdit(group), rows[i].first);
        identification_[i]->setReadOnly(true);
        form->addRow(QString::fromUtf8(rows[i].second), identification_[i]);
    }
    auto* read = withId(new QPushButton(QString::fromUtf8("Získať data z Tervo"), group),
                        kReadIdentification);
    connect(read, &QPushButton::clicked, this, [this] { readIdentification(); });
    serialButton_ = withId(new QPushButton(QString::fromUtf8("Zapísať sériové číslo"), group),
                           kWriteSerialNumber);
    connect(serialButton_, &QPushButton::clicked, this, &GeneralPage::writeSerialNumberPressed);
    auto* print =
        withId(new QPushButton(QString::fromUtf8("Tlač info o zariadení"), group), kPrintIdentity);
    connect(print, &QPushButton::clicked, this, &GeneralPage::printIdentity);
    serialHint_ = new QLabel(
        QString::fromUtf8("Zadajte nové sériové číslo a stlačte „Zapísať sériové číslo“ znova."),
        group);
    serialHint_->setObjectName(QStringLiteral("serialNumberHint"));
    serialHint_->setWordWrap(true);
    // Hidden until the first press of the serial-number button unlocks the edit.
    serialHint_->hide();
    form->addRow(serialHint_);
    form->addRow(read);
    form->addRow(serialButton_);
    form->addRow(print);
    return group;
}

QWidget* GeneralPage::buildClock() {
    auto* group = new QGroupBox(QString::fromUtf8(" Nastavenie času "), this);
    auto* box = new QVBoxLayout(group);
    usePcTime_ =
        withId(new QRadioButton(QString::fromUtf8("Použiť aktuálny čas z PC"), group), kUsePcTime);
    useEnteredTime_ =
        withId(new QRadioButton(QString::fromUtf8("Použiť zadaný čas"), group), kUseEnteredTime);
    timePicker_ = withId(new QTimeEdit(group), kTimePicker);
    timePicker_->setDisplayFormat(QStringLiteral("H:mm"));
    const LocalDateTime now = localNow();
    timePicker_->setTime(QTime(now.hour, now.minute, 0));
    // Every change passes through zeroSeconds(), so the picker never keeps seconds or
    // milliseconds.
    connect(timePicker_, &QTimeEdit::timeChanged, this, &GeneralPage::zeroSeconds);
    connect(usePcTime_, &QRadioButton::clicked, this, [this] { setClockMode(ClockMode::PcTime); });
    connect(useEnteredTime_, &QRadioButton::clicked, this,
            [this] { setClockMode(ClockMode::EnteredTime); });
    auto* set = withId(new QPushButton(QString::fromUtf8("Naprogramovať čas"), group), kSetClock);
    connect(set, &QPushButton::clicked, this, &GeneralPage::setClock);
    box->addWidget(usePcTime_);
    box->addWidget(useEnteredTime_);
    box->addWidget(timePicker_);
    box->addWidget(set);
    return group;
}

QWidget* GeneralPage::buildTests() {
    auto* group = new QGroupBox(QString::fromUtf8(" Testovanie zariadenia "), this);
    auto* grid = new QGridLayout(group);
    struct Test {
        int id;
        const char* text;
        int job;
    };
    const Test tests[6] = {
        {kDisplayTest, "Test displeja", kDisplayTestJob},
        {kPrintTest, "Test tlače", kTestPrintJob},
        {kBeep, "Pípnutie", kBeepJob},
        {kPaperCut, "Strih papiera", kPaperCutJob},
        {kDrawer1, "Test zásuvky 1", kDrawer1Job},
        {kDrawer2, "Test zásuvky 2", kDrawer2Job},
    };
    for (int i = 0; i < 6; ++i) {
        auto* button =
            withId(new QPushButton(QString::fromUtf8(tests[i].text), group), tests[i].id);
        const int job = tests[i].job;
        // The outcome of these jobs is not shown on the page; runJob's result is dropped.
        connect(button, &QPushButton::clicked, this, [this, job] { runJob(this, job); });
        // Six buttons in three rows of two: i / 2 gives the row and i % 2 the column.
        grid->addWidget(button, i / 2, i % 2);
    }
    return group;
}

bool GeneralPage::readIdentification() {
    // On failure the edits keep their previous texts.
    if (!runJob(this, kIdentificationJob))
        return false;
    const auto& id = jobDataAs<IdentificationData>(jobState());
    identification_[0]->setText(fieldText(id.manufacturer, sizeof id.manufacturer));
    identification_[1]->setText(fieldText(id.modelDescription, sizeof id.modelDescription));
    identification_[2]->setText(fieldText(id.protocolVersion, sizeof id.protocolVersion));
    identification_[3]->setText(fieldText(id.firmwareVersion, sizeof id.firmwareVersion));
    identification_[4]->setText(fieldText(id.serialNumber, sizeof id.serialNumber));
    // Locks the serial edit again and drops any pending unlock, so the edit shows the number the
    // printer reported.
    lockSerialNumber();
    return true;
}

// A serial number can be written once, before fiscalization, so the edit
// opens only on request: the first press unlocks it, the second writes what it
// holds after a question.
void GeneralPage::writeSerialNumberPressed() {
    QLineEdit* edit = identification_[4];
    if (!serialUnlocked_) {
        serialUnlocked_ = true;
        edit->setReadOnly(false);
        edit->setMaxLength(kSerialNumberLength);
        // The press must show that something happened: the edit takes the
        // focus with its text selected, and the hint says what comes next.
        serialHint_->show();
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // Encoded first, then cut to 29 bytes, so the 30-byte serialNumber field keeps room for its
    // NUL.
    const std::string serial = toCp(edit->text()).substr(0, kSerialNumberLength);
    // An empty edit or a No answer returns with the edit still unlocked, so the user can correct
    // the number and press again.
    if (serial.empty()) {
        ShowMessage(this, cpText("Upozornenie"), cpText("Zadajte sériové číslo."), kMsgSerialEmpty,
                    kMbIconInformation);
        return;
    }
    const std::string question = utf8ToCp1250("Zapísať do tlačiarne sériové číslo ") + serial +
                                 utf8ToCp1250("?\nSériové číslo sa dá zapísať len pred "
                                              "fiskalizáciou.");
    if (ShowMessage(this, cpText("Otazka"), question.c_str(), kMsgSerialConfirm,
                    kMbYesNo | kMbIconQuestion) != kIdYes)
        return;
    JobState& state = GetJobState();
    auto& id = jobDataAs<IdentificationData>(state);
    // Only serialNumber is rewritten; the rest of IdentificationData in the job data is left as it
    // was.
    std::memset(id.serialNumber, 0, sizeof id.serialNumber);
    std::memcpy(id.serialNumber, serial.data(), serial.size());
    state.jobCode = kSerialNumberJob;
    RunJob(this);
    // Locked whatever the job's outcome; the edit keeps the typed text rather than a fresh
    // reading.
    lockSerialNumber();
}

void GeneralPage::lockSerialNumber() {
    serialUnlocked_ = false;
    identification_[4]->setReadOnly(true);
    serialHint_->hide();
}

void GeneralPage::printIdentity() {
    // The printout runs only when job 2 succeeded, and by then the edits show what that job read.
    if (readIdentification())
        runJob(this, kIdentityPrintoutJob);
}

void GeneralPage::setClockMode(ClockMode mode) {
    clockMode_ = mode;
    usePcTime_->setChecked(mode == ClockMode::PcTime);
    useEnteredTime_->setChecked(mode == ClockMode::EnteredTime);
    timePicker_->setEnabled(mode == ClockMode::EnteredTime);
    zeroSeconds();
}

// Writes only when seconds or milliseconds are nonzero. The setTime() call fires timeChanged
// again, and that second call finds nothing to change.
void GeneralPage::zeroSeconds() {
    const QTime time = timePicker_->time();
    if (time.second() != 0 || time.msec() != 0)
        timePicker_->setTime(QTime(time.hour(), time.minute(), 0));
}

void GeneralPage::setClock() {
    const QTime entered = timePicker_->time();
    // The time is fixed from the mode before the printer is read.
    const HourMinute time = timeToSet(clockMode_, {entered.hour(), entered.minute()});
    // A failed clock read stops here, before anything is written to the printer.
    if (!runJob(this, kReadClockJob))
        return;
    // replaceClockTime works on the ClockData that job 54 left; when it returns false, nothing is
    // sent and the user is warned.
    if (!replaceClockTime(jobDataAs<ClockData>(jobState()), time)) {
        ShowMessage(this, cpText("Chyba"),
                    cpText("Tlačiareň neposlala platný dátum, čas nebol nastavený."),
                    kMsgClockAnswer, kMbIconWarning);
        return;
    }
    // Job 1 sends ClockData's dateTime with "sD" and then resets the display.
    runJob(this, kSetClockJob);
}

QWidget* createGeneralPage(QWidget* parent) {
    return new GeneralPage(parent);
}

} // namespace parvel
