#pragma once
// The logo page (tab "Logá"): the printer's logo memory, a bitmap file written
// into one of the eight logo slots, the written logos programmed, a test
// document with a slot's logo, and the header and trailer text logos. The
// text logos are edited by the configuration's line editor: the page asks for
// it through the signal textLogoRequested, which the composition root connects.

#include "service/logo_jobs.h"
#include "service/logo_rows.h"

#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace parvel {

class LogoView;

namespace logo_page {
constexpr int kResource = 304;
constexpr int kFreeMemory = 1142;
constexpr int kTotalMemory = 1143;
constexpr int kMaxWidth = 1144;
constexpr int kReadMemory = 1145;
constexpr int kSlotList = kLogoSlotList;
constexpr int kWriteLogo = 1147;
constexpr int kProgramLogos = 1148;
constexpr int kTestPrint = 1173;
constexpr int kHeaderLines = 1149;
constexpr int kTrailerLines = 1150;

// Messages of "Zapísať logo" (and kBadMaxWidth of logo_jobs.h).
constexpr int kNoSlot = 3016;

// The picture of the selected slot as this page wrote and programmed it (a
// LogoView), and the line above it.
constexpr const char* kProgrammedPicture = "programmedLogo";
constexpr const char* kProgrammedText = "programmedLogoText";
} // namespace logo_page

class LogoPage : public QWidget {
    Q_OBJECT
public:
    explicit LogoPage(QWidget* parent = nullptr);

    // The slot list's selection (-1 for none), for job 59.
    int selectedSlot() const;

signals:
    // "Horné textové logo" (header true) or "Dolné textové logo" (false) was
    // pressed: the line editor opens online with this page as its owner.
    void textLogoRequested(bool header);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildMemory();
    QWidget* buildLogos();
    QWidget* buildTextLogos();
    QWidget* buildProgrammed();
    void showProgrammed();

    // Job 17; true when the three figures were read.
    bool readMemory();
    void readMemoryPressed();
    void writeLogo();
    void programLogos();
    void testPrint();

    std::array<QLineEdit*, 3> figures_{};
    QComboBox* slots_ = nullptr;
    LogoView* programmedPicture_ = nullptr;
    QLabel* programmedText_ = nullptr;
    // Per slot: written and waiting for "Naprogramovať logá", and programmed.
    std::array<std::optional<LogoPixels>, kLogoSlots> written_{};
    std::array<std::optional<LogoPixels>, kLogoSlots> programmed_{};
};

} // namespace parvel
