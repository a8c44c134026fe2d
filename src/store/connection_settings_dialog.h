#pragma once
// Dialog 410: how the PC reaches the printer.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

namespace parvel {

class ConnectionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionSettingsDialog(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEnableRule(int connectionType);
    void fillPortList();
    void clampLinkAddressField();
    void save();

    QButtonGroup* types_;
    QComboBox* ports_;
    QLabel* portHint_; // why some ports are marked, and what to do
    QComboBox* speeds_;
    QLineEdit* linkAddress_;
    QLineEdit* address_;
};

// Shows the dialog modally: 1 when closed with a button, 0 when closed from its
// title bar, -1 when it cannot be created (reported under 3007).
int openConnectionSettings(QWidget* owner);

// Lets the progress dialog open this dialog after it reported unusable settings.
void installConnectionSettingsLauncher();

} // namespace parvel
