/*
 * Builds the "Servisné udalosti" dialog and drives it through jobs. Choosing a row runs the read
 * job, "Potvrdenie" runs the confirm job and "Reset intervalu" runs the reset job with a limit;
 * each job ends with a fresh read. The print button runs the print job for the selected row.
 * runEventJob fills the shared job state and record, calls RunJob and applies the view built from
 * the result. view_ holds what is on show, and its selection tells the later buttons which event
 * to act on; shown_ keeps the record for the printout.
 */
#include "service/service_events_dialog.h"

#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "service/service_events.h"
#include "service/service_events_ui.h"
#include "widgets/page_helpers_ui.h"
#include "widgets/window_helpers_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace parvel {

using namespace service_events_dialog;

namespace {

QLabel* label(const char* text, int id, QWidget* parent) {
    return withId(new QLabel(QString::fromUtf8(text), parent), id);
}

QLineEdit* readOnlyLine(int id, QWidget* parent) {
    auto* edit = withId(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* readOnlyText(int id, QWidget* parent) {
    auto* edit = withId(new QPlainTextEdit(parent), id);
    edit->setReadOnly(true);
    // The height is three text lines plus 12 pixels for the edit's frame.
    edit->setMaximumHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
    return edit;
}

} // namespace

ServiceEventsDialog::ServiceEventsDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("service_events"));
    setWindowTitle(QString::fromUtf8("Servisné udalosti"));
    auto* layout = new QVBoxLayout(this);

    auto* choose = new QHBoxLayout;
    list_ = withId(new QComboBox(this), kEventList);
    for (const ServiceEvent& event : serviceEvents())
        list_->addItem(QString::fromUtf8(event.title));
    // The placeholder is shown whenever apply sets the current index to -1.
    list_->setPlaceholderText(QString::fromUtf8("Vyberte udalosť..."));
    list_->setMinimumContentsLength(30);
    // Every choice reads the event again, the same row included.
    connect(list_, &QComboBox::activated, this, &ServiceEventsDialog::chooseEvent);
    choose->addWidget(new QLabel(QString::fromUtf8("Vyberte servisnú udalosť"), this));
    choose->addWidget(list_, 1);
    layout->addLayout(choose);

    layout->addWidget(buildInfo());
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildValues(), 3);
    lower->addWidget(buildDeactivation(), 2);
    layout->addLayout(lower);

    auto* buttons = new QHBoxLayout;
    print_ =
        withId(new QPushButton(QString::fromUtf8("Vytlačiť info na Tervoe"), this), kPrintButton);
    connect(print_, &QPushButton::clicked, this, &ServiceEventsDialog::printEvent);
    auto* close = withId(new QPushButton(QString::fromUtf8("Koniec"), this), kCloseButton);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The dialog starts from the same view that apply uses after a failed job.
    apply(emptyServiceEventsView());
    resize(560, sizeHint().height());
}

QWidget* ServiceEventsDialog::buildInfo() {
    auto* group =
        withId(new QGroupBox(QString::fromUtf8(" Informácie o udalosti "), this), kInfoGroup);
    // apply loops over all three groups, so all three build functions must run before the first
    // apply.
    groups_[0] = group;
    auto* grid = new QGridLayout(group);
    description_ = readOnlyText(kDescription, group);
    message_ = readOnlyText(kMessage, group);
    grid->addWidget(label("Popis udalosti", kDescriptionLabel, group), 0, 0, Qt::AlignTop);
    grid->addWidget(description_, 0, 1);
    grid->addWidget(label("Správa", kMessageLabel, group), 1, 0, Qt::AlignTop);
    grid->addWidget(message_, 1, 1);
    return group;
}

QWidget* ServiceEventsDialog::buildValues() {
    auto* group = withId(new QGroupBox(QString::fromUtf8(" Hodnoty servisného intervalu "), this),
                         kValuesGroup);
    groups_[1] = group;
    auto* grid = new QGridLayout(group);
    currentValue_ = readOnlyLine(kCurrentValue, group);
    format_ = readOnlyLine(kFormat, group);
    limitValue_ = withId(new QLineEdit(group), kLimitValue);
    limitValue_->setMaxLength(kLimitLength);
    limitValue_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), limitValue_));
    reset_ = withId(new QPushButton(QString::fromUtf8("Reset intervalu"), group), kResetButton);
    connect(reset_, &QPushButton::clicked, this, &ServiceEventsDialog::resetInterval);
    grid->addWidget(label("Aktuálna hodnota", kCurrentValueLabel, group), 0, 0);
    grid->addWidget(currentValue_, 0, 1);
    grid->addWidget(label("Formát akt.hodnoty", kFormatLabel, group), 1, 0);
    grid->addWidget(format_, 1, 1);
    grid->addWidget(label("Hraničná hodnota", kLimitLabel, group), 2, 0);
    grid->addWidget(limitValue_, 2, 1);
    grid->addWidget(reset_, 3, 1);
    return group;
}

QWidget* ServiceEventsDialog::buildDeactivation() {
    auto* group = withId(new QGroupBox(QString::fromUtf8(" Deaktivácia udalosti "), this),
                         kDeactivationGroup);
    groups_[2] = group;
    auto* grid = new QGridLayout(group);
    state_ = readOnlyLine(kState, group);
    confirm_ = withId(new QPushButton(QString::fromUtf8("Potvrdenie"), group), kConfirmButton);
    connect(confirm_, &QPushButton::clicked, this, &ServiceEventsDialog::confirmEvent);
    grid->addWidget(label("Stav", kStateLabel, group), 0, 0);
    grid->addWidget(state_, 0, 1);
    grid->addWidget(confirm_, 1, 1);
    grid->setRowStretch(2, 1);
    return group;
}

void ServiceEventsDialog::apply(const ServiceEventsView& view) {
    // view_ is stored first, because the button handlers read their selection from it.
    view_ = view;
    list_->setCurrentIndex(view.selection);
    for (QGroupBox* group : groups_)
        group->setEnabled(view.fieldsEnabled);
    limitValue_->setReadOnly(!view.limitEditable);
    reset_->setEnabled(view.resetEnabled);
    confirm_->setEnabled(view.confirmEnabled);
    print_->setEnabled(view.printEnabled);
    // The view's texts are in CP1250 and are converted for display here.
    description_->setPlainText(fromCp(view.description));
    message_->setPlainText(fromCp(view.message));
    currentValue_->setText(fromCp(view.currentValue));
    limitValue_->setText(fromCp(view.limitValue));
    state_->setText(fromCp(view.state));
    format_->setText(fromCp(view.format));
}

bool ServiceEventsDialog::runEventJob(int code, int index, const char* limit) {
    const auto events = serviceEvents();
    if (index < 0 || index >= static_cast<int>(events.size()))
        return false;
    // The record is cleared, but quiet and closeOnFailure keep what
    // GetJobState set: a failing command closes the link.
    JobState& state = GetJobState();
    // Clearing these means a result or error text left by an earlier job cannot be taken for this
    // job's.
    state.resultCode = 0;
    state.errorText[0] = '\0';
    auto& record = jobDataAs<ServiceEventRecord>(state);
    std::memset(&record, 0, sizeof record);
    // The id points into the static event table, so it stays valid while the job runs.
    record.eventId = events[static_cast<std::size_t>(index)].id;
    if (limit != nullptr)
        std::memcpy(record.limitValue, limit,
                    std::min(std::strlen(limit), sizeof record.limitValue - 1));
    state.jobCode = code;
    RunJob(this);

    const bool reached = jobSucceeded();
    // The printer answered but without a state: a warning is shown and the empty view follows.
    if (reached && record.complete != 1)
        ShowMessage(this, cpText("Chyba"),
                    cpText("Tlačiareň neposlala úplné údaje udalosti, chýba jej stav."),
                    kMsgIncompleteAnswer, kMbIconWarning);
    const bool shown = reached && record.complete == 1;
    apply(shown ? shownServiceEventsView(index, record) : emptyServiceEventsView());
    if (shown) {
        // The printout states the event as it was shown.
        std::memset(record.state, 0, sizeof record.state);
        std::memcpy(record.state, view_.state.data(),
                    std::min(view_.state.size(), sizeof record.state - 1));
        shown_ = record;
    } else {
        // After any failure shown_ holds nothing, so a later printout has no stale values.
        shown_ = ServiceEventRecord{};
    }
    return shown;
}

void ServiceEventsDialog::chooseEvent(int index) {
    runEventJob(kReadJob, index);
}

void ServiceEventsDialog::confirmEvent() {
    runEventJob(kConfirmJob, view_.selection);
}

void ServiceEventsDialog::resetInterval() {
    const int index = view_.selection;
    if (index < 0)
        return;
    // "0" is sent for the battery event, and for the inspection when its field is empty.
    std::string limit = "0";
    if (index == kInspectionEvent) {
        // The validator allows only digits, but a date must be exactly twelve of them, which
        // validInspectionDate checks.
        const std::string typed = toCp(limitValue_->text()).substr(0, kLimitLength);
        if (!typed.empty() && !validInspectionDate(typed)) {
            ShowMessage(this, cpText("Upozornenie"),
                        cpText("Zadajte termín prehliadky ako dátum a čas DDMMRRRRHHmm "
                               "(napríklad 150620271200), alebo pole nechajte prázdne."),
                        kMsgBadInspectionDate, kMbIconInformation);
            return;
        }
        if (!typed.empty())
            limit = typed;
    }
    runEventJob(kResetJob, index, limit.c_str());
    // This checks the reset job just run, even when its read brought an incomplete event.
    if (jobSucceeded())
        ShowMessage(this, cpText("Upozornenie"),
                    cpText("Zmeny sa prejavia až po vypnutí/zapnutí zariadenia"), 0,
                    kMbIconInformation);
}

void ServiceEventsDialog::printEvent() {
    const int index = view_.selection;
    if (index < 0)
        return;
    JobState& state = GetJobState();
    state.resultCode = 0;
    state.errorText[0] = '\0';
    jobDataAs<ServiceEventRecord>(state) = shown_;
    // Job codes 55, 56 and 57 follow the table order. The job finds its event by comparing ids.
    state.jobCode = kFirstPrintJob + index;
    RunJob(this);
}

int showServiceEvents(QWidget* owner) {
    return launchDialog(owner, kMsgCreateFailed, [](QWidget* parent) {
        return std::make_unique<ServiceEventsDialog>(parent);
    });
}

} // namespace parvel
