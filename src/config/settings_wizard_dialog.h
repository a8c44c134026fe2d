#pragma once
// The settings wizard: a configuration prepared without a printer, from a
// file, from scratch or from a printer (start page 404 "Nastavenia Tervo-u"),
// edited (dialog 405 "Upraviť nastavenie"), then written to a printer or
// saved to a file. It works on the configuration set in the job data.

#include "config/configuration_set.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;

namespace parvel {

namespace settings_wizard {
constexpr int kStartResource = 404;
constexpr int kFromFile = 1025;
constexpr int kNewSet = 1029;
constexpr int kFromDevice = 1010;
constexpr int kCancel = 1002;
constexpr int kNext = 1076;

constexpr int kEditorResource = 405;
constexpr int kDkpEdit = 1058;
constexpr int kVatIdEdit = 1060;
constexpr int kHeaderLines = 1064;
constexpr int kTrailerLines = 1019;
constexpr int kVatRates = 1067;
constexpr int kServiceInfo = 1023;
constexpr int kWrite = 1070;
constexpr int kSave = 1073;
constexpr int kExit = 1007;

constexpr int kStartFailed = 3022;
constexpr int kEditorFailed = 3031;
constexpr int kWriteFailed = 3034;
} // namespace settings_wizard

// Page 404: which source the set comes from. Ends with the id of the chosen
// radio button, or 0.
class WizardStartDialog : public QDialog {
    Q_OBJECT
public:
    explicit WizardStartDialog(QWidget* owner);
};

// Dialog 405 on the set in the job data.
class WizardEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit WizardEditorDialog(QWidget* owner);

protected:
    // A stray Escape must not throw away a prepared configuration: only
    // "Ukončiť" and the close box end the editor.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The three fields into the set, as the printer and the file take them.
    void copyFieldsIntoSet();
    void writeToPrinter();
    void saveToFile();

    QLineEdit* dkp_;
    QLineEdit* vatId_;
    QPlainTextEdit* serviceInfo_;
};

// Command 502 of the main window.
void runSettingsWizard(QWidget* owner);

} // namespace parvel
