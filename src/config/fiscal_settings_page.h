#pragma once
// The fiscal settings page (tab "Fiškálne nastavenia"): the DKP and the VAT
// identifier read and written one at a time, VAT summary printing switched on
// and off, the fiscal summary, and fiscalization after the technician's
// consent. "Udalosti" opens the service events through the signal
// serviceEventsRequested, which the composition root connects.

#include <QString>
#include <QWidget>

class QLineEdit;

namespace parvel {

namespace fiscal_settings_page {
constexpr int kResource = 300;
constexpr int kDkpEdit = 1110;
constexpr int kReadDkp = 1114;
constexpr int kWriteDkp = 1115;
constexpr int kVatIdEdit = 1113;
constexpr int kReadVatId = 1116;
constexpr int kWriteVatId = 1117;
constexpr int kVatRates = 1121;
constexpr int kVatSummaryOn = 1151;
constexpr int kVatSummaryOff = 1152;
constexpr int kServiceEvents = 1109;
constexpr int kShowSummary = 1111;
constexpr int kFiscalize = 1112;

// Messages of this page.
constexpr int kMsgDkpEmpty = 3315;
constexpr int kMsgFiscalized = 3316;
constexpr int kMsgFiscalizeForGood = 3317; // the question after the consent
} // namespace fiscal_settings_page

class FiscalSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit FiscalSettingsPage(QWidget* parent = nullptr);

public slots:
    // The connection now leads to another printer, maybe: what the last one
    // answered goes; what the technician typed stays.
    void forgetPrinterData();

signals:
    // "Udalosti" was pressed: the service events ("Servisné udalosti") belong
    // to the service part and open with this page as their owner.
    void serviceEventsRequested();

private:
    QWidget* buildIdentifier(const char* title, int editId, int readId, int writeId,
                             QLineEdit*& edit, void (FiscalSettingsPage::*read)(),
                             void (FiscalSettingsPage::*write)());
    QWidget* buildButtons(const char* title, std::initializer_list<std::pair<int, const char*>>);

    void readDkp();
    void writeDkp();
    void readVatId();
    void writeVatId();
    void switchVatSummary(bool on);
    void showSummary();
    void fiscalize();

    QLineEdit* dkp_ = nullptr;
    QLineEdit* vatId_ = nullptr;
    QString dkpRead_;   // what the printer answered, as shown
    QString vatIdRead_;
};

} // namespace parvel
