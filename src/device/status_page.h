#pragma once
// The status page (tab "Vlastnosti"): seven state values of the printer with
// their meanings, and the explanations of the coded values.

#include "device/status_help_texts.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpacerItem;

namespace parvel {

namespace status_page {
constexpr int kResource = 305;
constexpr int kPrinterState = 1061;
constexpr int kFiscalState = 1062;
constexpr int kDayOpened = 1065;
constexpr int kReceiptType = 1068;
constexpr int kFormatProfile = 1071;
constexpr int kRemainingMemory = 1074;
constexpr int kCardCover = 1081;
constexpr int kReadButton = 1083;
constexpr int kPrinterStateHelp = 1101;
constexpr int kFiscalStateHelp = 1153;
constexpr int kReceiptTypeHelp = 1154;
constexpr int kFormatProfileHelp = 1155;
constexpr int kHelpText = 1012;
} // namespace status_page

class StatusPage : public QWidget {
    Q_OBJECT
public:
    explicit StatusPage(QWidget* parent = nullptr);

    bool helpShown() const { return helpShown_; }

private:
    void readPressed();
    void readStatus();
    void showHelp(StatusHelpTopic topic);
    void showValues(bool shown);

    QWidget* valueArea_ = nullptr; // the seven values with their labels and "?"
    QSpacerItem* belowButton_ = nullptr; // takes the free space while values are shown
    std::array<QLineEdit*, 7> values_{};
    QPushButton* readButton_ = nullptr;
    QPlainTextEdit* helpText_ = nullptr;
    bool helpShown_ = false;
};

QWidget* createStatusPage(QWidget* parent);

} // namespace parvel
