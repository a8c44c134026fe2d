/*
 * Dialog 406 sets a new password. The change button runs change(), whose code becomes the dialog's
 * result, and changePassword turns the failure codes into messages. change() checks the old
 * password only while one is set, then requires the new password and its confirmation to match,
 * stores the new digest, and raises the password-set flag last.
 */
#include "store/password_dialog.h"

#include "cp1250.h"
#include "jobs/messages.h"
#include "store/login_dialog.h"
#include "store/settings_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

using namespace password_dialog;

namespace {

// Each field is named by its id and shows no typed characters.
QLineEdit* maskedEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

PasswordDialog::PasswordDialog(QWidget* owner)
    : QDialog(owner), oldLabel_(new QLabel(QString::fromUtf8("Staré heslo:"), this)),
      old_(maskedEdit(this, kOldEdit)), new_(maskedEdit(this, kNewEdit)),
      confirm_(maskedEdit(this, kConfirmEdit)),
      change_(new QPushButton(QString::fromUtf8("Zmeniť heslo"), this)) {
    setObjectName(QString::number(kResource));
    setWindowTitle(QString::fromUtf8(" Nastavenie nového hesla"));
    oldLabel_->setObjectName(QString::number(kOldLabel));
    change_->setObjectName(QString::number(kChangeButton));
    change_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oldLabel_);
    layout->addWidget(old_);
    layout->addWidget(new QLabel(QString::fromUtf8("Nové heslo:"), this));
    layout->addWidget(new_);
    layout->addWidget(new QLabel(QString::fromUtf8("Potvrdenie nového hesla:"), this));
    layout->addWidget(confirm_);
    layout->addWidget(change_, 0, Qt::AlignHCenter);
    setMinimumWidth(260);

    // Without a password there is no old one to ask for.
    if (settings::passwordSet() == 0) {
        oldLabel_->setEnabled(false);
        old_->setEnabled(false);
    }
    connect(change_, &QPushButton::clicked, this, [this] { done(change()); });
}

// Each check stops at the first failure: a wrong old password returns before the new fields are
// compared, and nothing is stored on either failure. With no password set, the disabled old field
// is not checked. An empty new password stores the digest of empty text and leaves the flag as it
// was.
int PasswordDialog::change() {
    const std::string oldPassword = passwordFieldText(old_);
    const std::string newPassword = passwordFieldText(new_);
    const std::string confirmation = passwordFieldText(confirm_);
    // Only an exact 1 requires the old password.
    if (settings::passwordSet() == 1 && settings::verifyPassword(oldPassword) != 0)
        return kOldWrong;
    if (newPassword != confirmation)
        return kConfirmDiffers;
    if (!settings::storePasswordDigest(settings::passwordDigest(newPassword)))
        return kWriteFailed;
    // From now on the old password is asked for, in this run too: otherwise
    // anyone at the desk could change the password that was just set.
    if (!newPassword.empty())
        settings::setPasswordSet(1);
    return 0;
}

// -2 matches no case in changePassword, so closing shows no message.
void PasswordDialog::reject() {
    done(kClosed);
}

int changePassword(QWidget* owner) {
    PasswordDialog dialog(owner);
    const int result = dialog.exec();
    const char* text = nullptr;
    // 0 and kClosed reach the default case and show nothing; a failure code is also passed on as
    // the message's code.
    switch (result) {
    case kOldWrong:
        text = "Staré heslo je nesprávne! Zmeny neboli uložené.";
        break;
    case kConfirmDiffers:
        text = "Nové heslo a potvrdenie hesla nie sú zhodné. Zmeny neboli uložené.";
        break;
    case kWriteFailed:
        text = "Chyba pri zápise nového hesla.";
        break;
    default:
        break;
    }
    if (text != nullptr)
        ShowMessage(owner, cpText("Chyba"), cpText(text), result, kMbIconWarning);
    return result;
}

} // namespace parvel
