#pragma once
// The VAT rate editor ("Daňové hladiny"): a rate and a flag per VAT group.
// Offline it edits the rates of the configuration set in the job data and
// closes; online it reads the printer's rates first and writes them on
// request, after the technician's consent.

#include "config/configuration_set.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;

namespace parvel {

namespace vat_editor {
constexpr int kFirstRateId = 2000; // the rate edit of group n has the id 1999 + n
constexpr int kFirstFlagId = 3000; // its flag list 2999 + n
constexpr int kSave = 4000;        // "Uložiť zmeny" (online)
constexpr int kEnd = 4001;         // "Koniec" (online)
constexpr int kClose = 4002;       // "Zatvoriť" (offline)

constexpr int kTooManyRates = 3019;
constexpr int kDialogFailed = 3020;
} // namespace vat_editor

struct VatItem {
    double rate;
    std::int32_t flag; // outside 0..4: the list shows no selection
};

class VatEditorDialog : public QDialog {
    Q_OBJECT
public:
    VatEditorDialog(QWidget* owner, bool offline, const std::vector<VatItem>& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    void storeAndClose();
    // Every rate normalised and every list given a flag, shown as stored.
    std::vector<VatItem> normalisedItems();

    std::vector<QLineEdit*> rates_;
    std::vector<QComboBox*> flags_;
};

// Opens the editor with `owner`; offline on the set in the job data, online
// against the printer.
void openVatEditor(QWidget* owner, bool offline);

} // namespace parvel
