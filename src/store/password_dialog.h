#pragma once
// Setting a new access password (dialog 406).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace parvel {

namespace password_dialog {
constexpr int kResource = 406;
constexpr int kOldLabel = 1005;
constexpr int kOldEdit = 1020;
constexpr int kNewEdit = 1026;
constexpr int kConfirmEdit = 1030;
constexpr int kChangeButton = 1037;
constexpr int kOldWrong = 3052;
constexpr int kConfirmDiffers = 3053;
constexpr int kWriteFailed = 3054;
constexpr int kNotCreated = 3059;
constexpr int kClosed = -2; // closed from the title bar: nothing changed
} // namespace password_dialog

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* owner);

    void reject() override;

private:
    int change();

    QLabel* oldLabel_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
    QPushButton* change_;
};

// Runs the dialog and shows the message of a failed change (3052, 3053,
// 3054); success and closing show nothing. Returns the dialog's result:
// 0, 3052, 3053, 3054 or kClosed.
int changePassword(QWidget* owner);

} // namespace parvel
