/*
 * Implements the status page, which shows seven read-only values read by job 50 together with
 * their appended meanings. Four of the values have "?" buttons that swap the values area for a
 * help text. A single button both reads and closes help. readPressed either restores the values or
 * calls readStatus. readStatus runs the job, appends the meanings with appendStatusMeanings, and
 * fills the edits only when the job succeeded. showHelp and showValues toggle between the two
 * views, and helpShown_ records which view is currently showing.
 */
#include "device/status_page.h"

#include "device/device_job_data.h"
#include "device/status_meanings.h"
#include "jobs/job_engine.h"
#include "widgets/fixed_pitch_font_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace parvel {

using namespace status_page;

namespace {

// The job code handed to RunJob through the shared job state.
constexpr int kStatusJob = 50;
// UTF-8 button labels. The first is shown while the values are visible, the second while help is
// shown.
const char* const kReadText = "Získať info z Tervo";
const char* const kCloseHelpText = "Zavrieť popis";

} // namespace

StatusPage::StatusPage(QWidget* parent) : QWidget(parent) {
    // The page's object name is its resource number written as text.
    setObjectName(QString::number(kResource));
    struct Row {
        int id;
        const char* label;
        int helpId; // 0: a value without coded meanings to explain
        StatusHelpTopic topic;
    };
    // The row order matches the field order in StatusData, which readStatus relies on when it
    // fills values_[i]. The numbers in the labels are the parameters statusJob reads. Rows without
    // help leave the topic value-initialised, and it is never used.
    const Row rows[7] = {
        {kPrinterState, "PrinterState (1):", kPrinterStateHelp, StatusHelpTopic::PrinterState},
        {kFiscalState, "FiscalState (2):", kFiscalStateHelp, StatusHelpTopic::FiscalState},
        {kDayOpened, "DayOpened (3):", 0, {}},
        {kReceiptType, "FiscalReceiptType (5):", kReceiptTypeHelp,
         StatusHelpTopic::FiscalReceiptType},
        {kFormatProfile, "FormatProfile (22):", kFormatProfileHelp, StatusHelpTopic::FormatProfile},
        {kRemainingMemory, "RemainingFiscalMemory (26):", 0, {}},
        {kCardCover, "SDCardCoverOpen (50):", 0, {}},
    };

    valueArea_ = new QWidget(this);
    auto* grid = new QGridLayout(valueArea_);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromUtf8(rows[i].label), valueArea_);
        // The edits are read-only because the values only ever come from the printer.
        values_[i] = withId(new QLineEdit(valueArea_), rows[i].id);
        values_[i]->setReadOnly(true);
        label->setBuddy(values_[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(values_[i], i, 1);
        // Only four rows get a "?" button: PrinterState, FiscalState, FiscalReceiptType and
        // FormatProfile.
        if (rows[i].helpId != 0) {
            QPushButton* button =
                withId(new QPushButton(QStringLiteral("?"), valueArea_), rows[i].helpId);
            button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("??")) +
                                  16);
            // The topic is copied into the lambda by value, so each button opens its own text even
            // after rows goes out of scope.
            const StatusHelpTopic topic = rows[i].topic;
            connect(button, &QPushButton::clicked, this, [this, topic] { showHelp(topic); });
            grid->addWidget(button, i, 2);
        }
    }

    // The help takes the place of the values and all the room down to the
    // button; lines longer than the page wrap at a blank (the no-break spaces
    // of the texts keep the short words with the next one), so nothing
    // scrolls sideways.
    helpText_ = withId(new QPlainTextEdit(this), kHelpText);
    helpText_->setReadOnly(true);
    helpText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    helpText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    helpText_->setFont(fixedPitchFont());
    // The page opens on the values, with the help hidden.
    helpText_->hide();

    readButton_ = withId(new QPushButton(QString::fromUtf8(kReadText), this), kReadButton);
    connect(readButton_, &QPushButton::clicked, this, &StatusPage::readPressed);

    auto* layout = new QVBoxLayout(this);
    // The values, or the help in their place, take the page's height.
    layout->addWidget(valueArea_, 1);
    layout->addWidget(helpText_, 1);
    layout->addWidget(readButton_);
    belowButton_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addItem(belowButton_);
}

void StatusPage::readPressed() {
    // While help is showing, the button only closes it and does not read.
    if (helpShown_)
        showValues(true);
    else
        readStatus();
}

void StatusPage::readStatus() {
    JobState& state = GetJobState();
    // The job code must be set before RunJob, because the job takes its work from this state.
    state.jobCode = kStatusJob;
    RunJob(this);
    // The status data is taken from the same job state as soon as RunJob returns.
    StatusData& status = jobDataAs<StatusData>(state);
    // The meanings are appended before the success check, so a failed read also gets suffixes.
    // Those fields are never shown, though.
    appendStatusMeanings(status);
    // A failed or cancelled read, or one that never reached the printer,
    // keeps what the page showed before.
    if (!jobSucceeded())
        return;
    const char* fields[7] = {status.printerState,     status.fiscalState,
                             status.dayOpened,        status.fiscalReceiptType,
                             status.formatProfile,    status.remainingFiscalMemory,
                             status.mediumCoverOpened};
    // strnlen keeps the read inside each field, and fromCp converts the CP1250 text for the edit.
    for (int i = 0; i < 7; ++i)
        values_[i]->setText(
            fromCp(std::string_view(fields[i], strnlen(fields[i], kStatusFieldSize))));
}

void StatusPage::showHelp(StatusHelpTopic topic) {
    // The text is set before the views are swapped, so the help edit never appears with the
    // previous topic's text.
    helpText_->setPlainText(fromCp(statusHelpText(topic)));
    showValues(false);
}

void StatusPage::showValues(bool shown) {
    // helpShown_ is the inverse of shown, and readPressed relies on it to choose between closing
    // the help and reading.
    helpShown_ = !shown;
    valueArea_->setVisible(shown);
    helpText_->setVisible(!shown);
    // Invalidating the layout makes it recompute now that one stretched widget replaces the other.
    layout()->invalidate();
    readButton_->setText(QString::fromUtf8(shown ? kReadText : kCloseHelpText));
}

// Returns a page with no values until the first successful read.
QWidget* createStatusPage(QWidget* parent) {
    return new StatusPage(parent);
}

} // namespace parvel
