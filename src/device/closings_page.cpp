/*
 * Builds the closings page and turns its controls into device jobs. Radio clicks go through
 * select(), which takes the view from ClosingSelection and applies it to the widgets. print()
 * reads the current selection and picks job 23 or 24, or fills the ReportRequest in the shared job
 * data for job 25 or 26, then starts the job with RunJob. readInfo() runs job 48 and shows its
 * ClosingInfoData in four read-only edits.
 */
#include "device/closings_page.h"

#include "cp1250.h"
#include "device/closing_reports.h"
#include "device/device_job_data.h"
#include "jobs/job_engine.h"
#include "jobs/local_clock.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstring>

namespace parvel {

using namespace closings_page;

namespace {

// Device job codes written into jobCode; they match the worker numbers in device_jobs.h.
enum Job {
    kOverviewJob = 23,
    kZReportJob = 24,
    kReportByDateJob = 25,
    kReportByNumberJob = 26,
    kClosingInfoJob = 48,
};

QRadioButton* radio(QWidget* parent, const char* text, int id) {
    auto* button = withId(new QRadioButton(QString::fromUtf8(text), parent), id);
    // The selection decides what is checked; the buttons do not uncheck each other.
    button->setAutoExclusive(false);
    return button;
}

// Zeroes all 20 bytes and copies at most 19, so the field always ends in a NUL and a longer text
// is cut; a 12-character date limit fits whole.
void copyLimit(char (&field)[20], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

} // namespace

ClosingsPage::ClosingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    auto* layout = new QVBoxLayout(this);
    // The groups share the page's height: a maximised window has no empty half.
    layout->addWidget(buildReports(), 1);
    layout->addWidget(buildInfo(), 1);
    // Applies the overview selection once so the controls start consistent: only the overview
    // radio is checked, and the limit radios, number edits, date pickers and detailed checkbox are
    // disabled.
    select(kSelectOverview);
}

QWidget* ClosingsPage::buildReports() {
    auto* group = new QGroupBox(QString::fromUtf8(" Uzávierky "), this);
    auto* grid = new QGridLayout(group);
    overview_ = radio(group, "Prehľadová uzávierka", kOverview);
    daily_ = radio(group, "Denná uzávierka (Z)", kDaily);
    interval_ = radio(group, "Intervalová uzávierka", kInterval);
    summary_ = radio(group, "Sumárny výpis (z FM)", kSummary);
    detailed_ = withId(new QCheckBox(QString::fromUtf8("Podrobná uzávierka"), group), kDetailed);
    byNumber_ = radio(group, "Podľa čísla uzávierky", kByNumber);
    byDate_ = radio(group, "Podľa dátumu uzávierky", kByDate);

    firstNumber_ = withId(new QLineEdit(group), kFirstNumber);
    lastNumber_ = withId(new QLineEdit(group), kLastNumber);
    for (QLineEdit* edit : {firstNumber_, lastNumber_}) {
        // The validator admits only digits, and keepNumber() then trims the value to four digits,
        // so print() only ever compares short digit strings with toInt().
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { keepNumber(edit); });
    }
    const LocalDateTime now = localNow();
    firstDate_ = withId(new QDateEdit(group), kFirstDate);
    lastDate_ = withId(new QDateEdit(group), kLastDate);
    for (QDateEdit* date : {firstDate_, lastDate_}) {
        date->setDisplayFormat(QStringLiteral("d.M.yyyy"));
        date->setCalendarPopup(true);
        // Both dates start at today's local date, so a report by dates defaults to the current day
        // alone.
        date->setDate(QDate(now.year, now.month, now.day));
        // As wide as the number edits above them, with the dash between.
        date->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Kind and limit radios send only their half of the code; ClosingSelection::select completes
    // it from the last range selection.
    const std::pair<QRadioButton*, int> clicks[] = {{overview_, kSelectOverview},
                                                    {daily_, kSelectZReport},
                                                    {interval_, kKindInterval},
                                                    {summary_, kKindSummary},
                                                    {byNumber_, kLimitByNumber},
                                                    {byDate_, kLimitByDate}};
    for (const auto& [button, code] : clicks) {
        // A plain copy, so each lambda captures its own code by value.
        const int selected = code;
        connect(button, &QRadioButton::clicked, this, [this, selected] { select(selected); });
    }

    auto* print = withId(new QPushButton(QString::fromUtf8("Tlač uzávierky"), group), kPrint);
    connect(print, &QPushButton::clicked, this, &ClosingsPage::print);

    grid->addWidget(overview_, 0, 0);
    grid->addWidget(daily_, 1, 0);
    grid->addWidget(interval_, 2, 0);
    grid->addWidget(summary_, 3, 0);
    grid->addWidget(detailed_, 2, 1);
    const auto range = [group](QWidget* first, QWidget* last) {
        auto* row = new QHBoxLayout;
        row->addWidget(first, 1);
        row->addWidget(new QLabel(QStringLiteral("-"), group), 0);
        row->addWidget(last, 1);
        return row;
    };
    grid->addWidget(byNumber_, 4, 0);
    grid->addLayout(range(firstNumber_, lastNumber_), 4, 1);
    grid->addWidget(byDate_, 5, 0);
    grid->addLayout(range(firstDate_, lastDate_), 5, 1);
    grid->addWidget(print, 6, 0, 1, 2);
    return group;
}

QWidget* ClosingsPage::buildInfo() {
    auto* group = new QGroupBox(QString::fromUtf8(" Doplňujúce informácie "), this);
    auto* form = new QFormLayout(group);
    const std::pair<int, const char*> rows[4] = {{kBusinessDay, "Obchodný deň"},
                                                 {kCurrentDate, "Aktuálny dátum"},
                                                 {kDayOpen, "Otvorený obchodný deň"},
                                                 {kClosingDue, "Treba vykonať uzávierku?"}};
    for (int i = 0; i < 4; ++i) {
        info_[i] = withId(new QLineEdit(group), rows[i].first);
        info_[i]->setReadOnly(true);
        form->addRow(QString::fromUtf8(rows[i].second), info_[i]);
    }
    auto* read =
        withId(new QPushButton(QString::fromUtf8("Získať info z Tervo"), group), kReadInfo);
    connect(read, &QPushButton::clicked, this, &ClosingsPage::readInfo);
    form->addRow(read);
    return group;
}

// Every radio's checked state comes from the view, not from Qt's own toggling. The detailed
// checkbox is only enabled or disabled here, so its check survives a switch away from intervals
// and back.
void ClosingsPage::select(int code) {
    const ClosingSelectionView view = selection_.select(code);
    overview_->setChecked(view.overviewChecked);
    daily_->setChecked(view.dailyChecked);
    interval_->setChecked(view.intervalChecked);
    summary_->setChecked(view.summaryChecked);
    byNumber_->setChecked(view.byNumberChecked);
    byDate_->setChecked(view.byDateChecked);
    byNumber_->setEnabled(view.limitRadiosEnabled);
    byDate_->setEnabled(view.limitRadiosEnabled);
    firstNumber_->setEnabled(view.numberEditsEnabled);
    lastNumber_->setEnabled(view.numberEditsEnabled);
    firstDate_->setEnabled(view.datePickersEnabled);
    lastDate_->setEnabled(view.datePickersEnabled);
    detailed_->setEnabled(view.detailedEnabled);
}

void ClosingsPage::keepNumber(QLineEdit* edit) {
    const std::string typed = edit->text().toStdString();
    const std::string kept = keepClosingNumber(typed);
    // Writing only on a change ends the recursion: setText() fires textChanged again, and on that
    // second call the text already equals what is kept, for example a typed 12345 cut to 1234.
    if (kept != typed) {
        edit->setText(QString::fromStdString(kept));
        edit->setCursorPosition(static_cast<int>(kept.size()));
    }
}

// Overview and Z go straight to jobs 23 and 24. Number and date ranges are checked and written
// into ReportRequest first, and any other code starts nothing.
void ClosingsPage::print() {
    const int current = selection_.current();
    const int kind = current & 0xF0;
    JobState& state = GetJobState();
    auto& request = jobDataAs<ReportRequest>(state);
    // The request is zeroed on every print, even for jobs 23 and 24 and before a check that
    // returns, so no earlier limits linger in the job data.
    std::memset(&request, 0, sizeof request);
    // Only the high nibble decides: 0x20 gives 3, 0x10 gives 1 when Detailed is checked and 2
    // otherwise, and the overview or Z codes give 0.
    request.kind = kind == kKindSummary    ? kReportKindSummary
                   : kind == kKindInterval ? (detailed_->isChecked() ? kReportKindDetailedInterval
                                                                     : kReportKindInterval)
                                           : kReportKindNone;
    switch (current) {
    case kSelectOverview:
        state.jobCode = kOverviewJob;
        break;
    case kSelectZReport:
        // Declining the question returns without starting any job.
        if (!dailyClosingConfirmed())
            return;
        state.jobCode = kZReportJob;
        break;
    case kIntervalByNumber:
    case kSummaryByNumber:
        if (firstNumber_->text().isEmpty() || lastNumber_->text().isEmpty()) {
            ShowMessage(this, cpText("Upozornenie"),
                        cpText("Zadajte číslo prvej aj poslednej uzávierky."), kMsgNumbersMissing,
                        kMbIconInformation);
            return;
        }
        // The numbers compare as integers, so "0012" equals "12"; a reversed range is refused with
        // a notice, not swapped.
        if (firstNumber_->text().toInt() > lastNumber_->text().toInt()) {
            ShowMessage(this, cpText("Upozornenie"),
                        cpText("Číslo prvej uzávierky je väčšie ako číslo poslednej. Zadajte "
                               "rozsah od menšieho čísla po väčšie."),
                        kMsgNumbersReversed, kMbIconInformation);
            return;
        }
        copyLimit(request.first, toCp(firstNumber_->text()));
        copyLimit(request.last, toCp(lastNumber_->text()));
        state.jobCode = kReportByNumberJob;
        break;
    case kIntervalByDate:
    case kSummaryByDate: {
        const QDate first = firstDate_->date();
        const QDate last = lastDate_->date();
        // Equal dates pass and give a one-day report.
        if (first > last) {
            ShowMessage(this, cpText("Upozornenie"),
                        cpText("Prvý deň je neskôr ako posledný. Zadajte rozsah od skoršieho "
                               "dátumu po neskorší."),
                        kMsgDatesReversed, kMbIconInformation);
            return;
        }
        // The first limit begins at 0000 and the last ends at 2359, so both end days count in
        // full.
        copyLimit(request.first, firstDayLimit(first.day(), first.month(), first.year()));
        copyLimit(request.last, lastDayLimit(last.day(), last.month(), last.year()));
        state.jobCode = kReportByDateJob;
        break;
    }
    default:
        return;
    }
    RunJob(this);
}

bool ClosingsPage::dailyClosingConfirmed() {
    return ShowMessage(this, cpText("Otazka"),
                       cpText("Denná uzávierka (Z) uzavrie obchodný deň a zapíše ho do fiskálnej "
                              "pamäte. Nedá sa vrátiť späť.\nVykonať dennú uzávierku?"),
                       kMsgDailyConfirm, kMbYesNo | kMbIconQuestion | kMbDefaultButton2) == kIdYes;
}

void ClosingsPage::readInfo() {
    // Cleared first, so a failed job leaves the fields empty instead of showing the previous
    // answers.
    for (QLineEdit* edit : info_)
        edit->clear();
    JobState& state = GetJobState();
    state.jobCode = kClosingInfoJob;
    RunJob(this);
    if (!jobSucceeded())
        return;
    const auto& info = jobDataAs<ClosingInfoData>(state);
    const QString yes = QString::fromUtf8("Áno");
    const QString no = QString::fromUtf8("Nie");
    // Each text is read up to its NUL or its 20 bytes, whichever comes first, and decoded by
    // fromCp.
    info_[0]->setText(fromCp(std::string_view(info.businessDay, strnlen(info.businessDay, 20))));
    info_[1]->setText(fromCp(std::string_view(info.currentDate, strnlen(info.currentDate, 20))));
    // Only the value 1 shows Áno; any other number shows Nie.
    info_[2]->setText(info.dayOpen == 1 ? yes : no);
    info_[3]->setText(info.closingDue == 1 ? yes : no);
}

// With a non-null parent, Qt deletes the page together with that parent.
QWidget* createClosingsPage(QWidget* parent) {
    return new ClosingsPage(parent);
}

} // namespace parvel
