/*
 * Declares the closings page, the ids it gives its controls and the ids of its messages. The
 * closings_page ids are handed to withId() and ShowMessage(), and kResource becomes the page's
 * object name. The page holds its ClosingSelection by value, so the selection lives as long as the
 * page.
 */
#pragma once
// The closings page (tab "Uzávierky"): printing the closing reports and
// whether a closing is due.

#include "device/closing_selection.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace parvel {

namespace closings_page {
constexpr int kResource = 302;
constexpr int kOverview = 1003;
constexpr int kDaily = 1127;
constexpr int kInterval = 1128;
constexpr int kSummary = 1159;
constexpr int kDetailed = 1134;
constexpr int kByNumber = 1130;
constexpr int kByDate = 1133;
constexpr int kFirstNumber = 1131;
constexpr int kLastNumber = 1132;
constexpr int kFirstDate = 1135;
constexpr int kLastDate = 1136;
constexpr int kPrint = 1129;
constexpr int kBusinessDay = 1123;
constexpr int kCurrentDate = 1124;
constexpr int kDayOpen = 1095;
constexpr int kClosingDue = 1092;
constexpr int kReadInfo = 1125;

// Message ids passed to ShowMessage with the notices and the question that print() can show.
constexpr int kMsgNumbersMissing = 3204;
constexpr int kMsgDailyConfirm = 3205;
constexpr int kMsgNumbersReversed = 3206;
constexpr int kMsgDatesReversed = 3207;
} // namespace closings_page

class ClosingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ClosingsPage(QWidget* parent = nullptr);

    // Read access to the selection's current() and last range without touching the widgets.
    const ClosingSelection& selection() const { return selection_; }

private:
    QWidget* buildReports();
    QWidget* buildInfo();
    void select(int code);
    void keepNumber(QLineEdit* edit);
    void print();
    // Asks before the daily closing, which cannot be undone.
    bool dailyClosingConfirmed();
    void readInfo();

    ClosingSelection selection_;
    QRadioButton* overview_ = nullptr;
    QRadioButton* daily_ = nullptr;
    QRadioButton* interval_ = nullptr;
    QRadioButton* summary_ = nullptr;
    QCheckBox* detailed_ = nullptr;
    QRadioButton* byNumber_ = nullptr;
    QRadioButton* byDate_ = nullptr;
    QLineEdit* firstNumber_ = nullptr;
    QLineEdit* lastNumber_ = nullptr;
    QDateEdit* firstDate_ = nullptr;
    QDateEdit* lastDate_ = nullptr;
    // The info edits in form order: business day, current date, day open, closing due; readInfo()
    // fills them by index.
    std::array<QLineEdit*, 4> info_{};
};

QWidget* createClosingsPage(QWidget* parent);

} // namespace parvel
