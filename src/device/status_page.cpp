#include "device/status_page.h"

#include "device/device_job_data.h"
#include "device/device_ui.h"
#include "device/status_meanings.h"
#include "link/job_engine.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace parvel {

using namespace status_page;

namespace {

constexpr int kStatusJob = 50;
const char* const kReadText = "Získať info z Tervo";
const char* const kCloseHelpText = "Zavrieť popis";

} // namespace

StatusPage::StatusPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    struct Row {
        int id;
        const char* label;
        int helpId; // 0: a value without coded meanings to explain
        StatusHelpTopic topic;
    };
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

    auto* grid = new QGridLayout(this);
    int help = 0;
    for (int i = 0; i < 7; ++i) {
        labels_[i] = new QLabel(QString::fromUtf8(rows[i].label), this);
        values_[i] = withId(new QLineEdit(this), rows[i].id);
        values_[i]->setReadOnly(true);
        labels_[i]->setBuddy(values_[i]);
        grid->addWidget(labels_[i], i, 0);
        grid->addWidget(values_[i], i, 1);
        if (rows[i].helpId != 0) {
            QPushButton* button =
                withId(new QPushButton(QStringLiteral("?"), this), rows[i].helpId);
            button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("??")) +
                                  16);
            const StatusHelpTopic topic = rows[i].topic;
            connect(button, &QPushButton::clicked, this, [this, topic] { showHelp(topic); });
            grid->addWidget(button, i, 2);
            helpButtons_[help++] = button;
        }
    }

    helpText_ = withId(new QPlainTextEdit(this), kHelpText);
    helpText_->setReadOnly(true);
    helpText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    helpText_->setFont(mono);
    grid->addWidget(helpText_, 0, 0, 7, 3);
    helpText_->hide();

    readButton_ = withId(new QPushButton(QString::fromUtf8(kReadText), this), kReadButton);
    connect(readButton_, &QPushButton::clicked, this, &StatusPage::readPressed);
    grid->addWidget(readButton_, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);
}

void StatusPage::readPressed() {
    if (helpShown_)
        showValues(true);
    else
        readStatus();
}

void StatusPage::readStatus() {
    JobState& state = GetJobState();
    state.jobCode = kStatusJob;
    RunJob(this);
    StatusData& status = jobDataAs<StatusData>(state);
    appendStatusMeanings(status);
    // A failed or cancelled read, or one that never reached the printer,
    // keeps what the page showed before.
    if (!jobSucceeded())
        return;
    const char* fields[7] = {status.printerState,     status.fiscalState,
                             status.dayOpened,        status.fiscalReceiptType,
                             status.formatProfile,    status.remainingFiscalMemory,
                             status.mediumCoverOpened};
    for (int i = 0; i < 7; ++i)
        values_[i]->setText(
            fromCp(std::string_view(fields[i], strnlen(fields[i], kStatusFieldSize))));
}

void StatusPage::showHelp(StatusHelpTopic topic) {
    helpText_->setPlainText(fromCp(statusHelpText(topic)));
    showValues(false);
}

void StatusPage::showValues(bool shown) {
    helpShown_ = !shown;
    for (int i = 0; i < 7; ++i) {
        labels_[i]->setVisible(shown);
        values_[i]->setVisible(shown);
    }
    for (QPushButton* button : helpButtons_)
        button->setVisible(shown);
    helpText_->setVisible(!shown);
    readButton_->setText(QString::fromUtf8(shown ? kReadText : kCloseHelpText));
}

QWidget* createStatusPage(QWidget* parent) {
    return new StatusPage(parent);
}

} // namespace parvel
