#pragma once
// The access password asked at start-up (dialog 407).

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace parvel {

namespace login_dialog {
constexpr int kResource = 407;
constexpr int kPasswordEdit = 1043;
constexpr int kEnterButton = 1022;
constexpr int kWrongPassword = 3051;
constexpr int kNotCreated = 3058;
} // namespace login_dialog

// A password field's text as the digests see it: CP1250, its first 127 bytes
// (the field's 128-byte buffer).
std::string passwordFieldText(const QLineEdit* edit);

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* owner);

    // The title bar's close counts as a wrong password.
    void reject() override;

protected:
    // Escape would reject like the close box and so end the program; a key
    // pressed by mistake must not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* password_;
    QPushButton* enter_;
};

// Asks for the password unless none is set (then it clears the store's
// password-set flag and asks nothing). Returns 0 (access granted) or 3051
// (refused: wrong password or closed); the caller reports 3051 and ends the
// program. A dialog that cannot be created is reported here (3058) and
// gives -1.
int settingsLogin(QWidget* owner);

} // namespace parvel
