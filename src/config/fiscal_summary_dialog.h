#pragma once
// The fiscal summary (dialog 402 "Zhrnutie informácií z Tervo"): the
// configuration read by job 29, for viewing or for the technician's consent
// before fiscalization, with its printouts on a PC printer and on the fiscal
// printer.

#include "config/configuration_set.h"
#include "widgets/file_dialogs_ui.h"

#include <QDialog>

class QPrinter;

namespace parvel {

namespace fiscal_summary_dialog {
constexpr int kResource = 402;
constexpr int kList = 1126;
constexpr int kPrintOnPc = 1008;
constexpr int kPrintOnPrinter = 1015;
constexpr int kClose = 1119;
constexpr int kAgree = 1120;
constexpr int kDisagree = 1118;

constexpr int kConsent = 1234;      // the dialog's result for "Súhlasím"
constexpr int kDialogFailed = 3017; // the dialog cannot be created
constexpr int kPrintDialogFailed = parvel::kPrintDialogFailed;
constexpr int kPrintFailed = 3314; // the PC printer did not take the printout
} // namespace fiscal_summary_dialog

enum class SummaryMode { Confirm = 0, View = 1 };

class FiscalSummaryDialog : public QDialog {
    Q_OBJECT
public:
    FiscalSummaryDialog(QWidget* owner, SummaryMode mode, const ConfigurationSet& set);

protected:
    // Only its buttons end the dialog: not Escape, not the close box.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void printOnPc();
    void printOnPrinter();

    ConfigurationSet set_;
};

// What the summary ended with. `consented` is true only when the technician
// pressed "Súhlasím" in a summary that was read without error; `result` is
// kConsent then, 0 for "Koniec" or "Nesúhlasím", the job's code when reading
// failed, or kDialogFailed.
struct FiscalSummaryResult {
    int result = 0;
    bool consented = false;
};

// Reads the configuration (job 29) and shows the summary modally.
FiscalSummaryResult showFiscalSummary(QWidget* owner, SummaryMode mode);

// Prints the summary on `printer`, page after page; 0, or kPrintFailed when
// the printer cannot be drawn on.
int printFiscalSummary(QPrinter& printer, const ConfigurationSet& set);

} // namespace parvel
