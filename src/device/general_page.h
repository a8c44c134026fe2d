/*
 * Declares the general page widget, plus the numeric ids of the page, its controls and its
 * messages. The page is put together from three sections, each built by its own private method:
 * identification, clock and tests. The private slots share the page's state. clockMode_ holds the
 * chosen clock source, and serialUnlocked_ records whether the serial number edit currently takes
 * a new value. Both are exposed read-only through the two public getters.
 */
#pragma once
// The general page (tab "Všeobecné nastavenia"): the printer's identification,
// setting its clock, and the mechanism tests.

#include "device/clock_setting.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace parvel {

namespace general_page {
// kResource identifies the page itself; the rest identify its controls. The five identification
// ids kManufacturer to kSerialNumber run consecutively from 1096 to 1100, while the drawer ids
// 1016 and 1013 fall outside that block.
constexpr int kResource = 301;
constexpr int kManufacturer = 1096;
constexpr int kModelDescription = 1097;
constexpr int kProtocolVersion = 1098;
constexpr int kFirmwareVersion = 1099;
constexpr int kSerialNumber = 1100;
constexpr int kReadIdentification = 1087;
constexpr int kWriteSerialNumber = 1089;
constexpr int kPrintIdentity = 1174;
constexpr int kUsePcTime = 1102;
constexpr int kUseEnteredTime = 1103;
constexpr int kTimePicker = 1105;
constexpr int kSetClock = 1091;
constexpr int kDisplayTest = 1093;
constexpr int kPrintTest = 1094;
constexpr int kBeep = 1107;
constexpr int kPaperCut = 1108;
constexpr int kDrawer1 = 1016;
constexpr int kDrawer2 = 1013;

// Messages of this page.
constexpr int kMsgSerialEmpty = 3201;
constexpr int kMsgSerialConfirm = 3202;
constexpr int kMsgClockAnswer = 3203;
} // namespace general_page

class GeneralPage : public QWidget {
    Q_OBJECT
public:
    // Builds a PcTime, locked page, which are the defaults of clockMode_ and serialUnlocked_.
    explicit GeneralPage(QWidget* parent = nullptr);

    ClockMode clockMode() const { return clockMode_; }
    // True while edit 1100 takes a new serial number.
    bool serialNumberUnlocked() const { return serialUnlocked_; }

private:
    // Each builder returns one section as a widget for the constructor to place.
    QWidget* buildIdentification();
    QWidget* buildClock();
    QWidget* buildTests();

    // Returns bool so that callers can tell whether the identification read went through.
    bool readIdentification();
    void writeSerialNumberPressed();
    void printIdentity();
    void setClockMode(ClockMode mode);
    void zeroSeconds();
    void setClock();
    void lockSerialNumber();

    // Holds one edit per identification value. The size of five matches the five ids kManufacturer
    // through kSerialNumber, and the array starts out all nullptr.
    std::array<QLineEdit*, 5> identification_{};
    QPushButton* serialButton_ = nullptr;
    QLabel* serialHint_ = nullptr; // shown while the serial number is unlocked
    QRadioButton* usePcTime_ = nullptr;
    QRadioButton* useEnteredTime_ = nullptr;
    QTimeEdit* timePicker_ = nullptr;
    // Starts as PcTime and is read back through clockMode().
    ClockMode clockMode_ = ClockMode::PcTime;
    // Starts false, so the serial number edit begins locked.
    bool serialUnlocked_ = false;
};

QWidget* createGeneralPage(QWidget* parent);

} // namespace parvel
