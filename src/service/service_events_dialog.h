#pragma once
// The modal dialog "Servisné udalosti": reads, confirms, resets and prints
// the printer's service events. What it shows comes from
// service_events_view.h; every printer exchange is a job.

#include "service/service_events_view.h"
#include "service/service_job_data.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace parvel {

namespace service_events_dialog {
constexpr int kEventList = 1053;
constexpr int kCloseButton = 1055;
constexpr int kPrintButton = 1165;
constexpr int kInfoGroup = 1075;
constexpr int kDescriptionLabel = 1079;
constexpr int kDescription = 1106;
constexpr int kMessageLabel = 1080;
constexpr int kMessage = 1063;
constexpr int kValuesGroup = 1077;
constexpr int kCurrentValueLabel = 1082;
constexpr int kCurrentValue = 1066;
constexpr int kFormatLabel = 1014;
constexpr int kFormat = 1017;
constexpr int kLimitLabel = 1084;
constexpr int kLimitValue = 1069;
constexpr int kResetButton = 1057;
constexpr int kDeactivationGroup = 1078;
constexpr int kStateLabel = 1085;
constexpr int kState = 1072;
constexpr int kConfirmButton = 1059;

// Messages of this dialog.
constexpr int kMsgCreateFailed = 3003;
constexpr int kMsgIncompleteAnswer = 3701;
constexpr int kMsgBadInspectionDate = 3702;

constexpr int kReadJob = 10;
constexpr int kConfirmJob = 11;
constexpr int kResetJob = 12;
constexpr int kFirstPrintJob = 55;

// What "Reset intervalu" takes from the limit field: at most 14 characters.
constexpr int kLimitLength = 14;
} // namespace service_events_dialog

class ServiceEventsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServiceEventsDialog(QWidget* owner);

    const ServiceEventsView& view() const { return view_; }

private:
    QWidget* buildInfo();
    QWidget* buildValues();
    QWidget* buildDeactivation();

    void chooseEvent(int index);
    void confirmEvent();
    void resetInterval();
    void printEvent();
    // Runs job `code` for row `index` and shows what it read; true when it
    // brought a whole event.
    bool runEventJob(int code, int index, const char* limit = nullptr);
    void apply(const ServiceEventsView& view);

    ServiceEventsView view_;
    ServiceEventRecord shown_{}; // the record of the event on show, for its printout
    QComboBox* list_ = nullptr;
    QGroupBox* groups_[3] = {};
    QPlainTextEdit* description_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* currentValue_ = nullptr;
    QLineEdit* format_ = nullptr;
    QLineEdit* limitValue_ = nullptr;
    QLineEdit* state_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* print_ = nullptr;
};

} // namespace parvel
