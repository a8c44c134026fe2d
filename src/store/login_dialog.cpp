/*
 * Asks once for the access password in dialog 407 and closes it with the store's verdict as the
 * result. Enter ends the dialog with verifyPassword's code, and closing from the title bar ends it
 * with 3051. Escape is swallowed, so it does nothing. settingsLogin shows nothing when an empty
 * password already verifies.
 */
#include "store/login_dialog.h"

#include "cp1250.h"
#include "store/settings_store.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

using namespace login_dialog;

// The text is converted before it is cut, so the 127-byte limit counts CP1250 bytes.
std::string passwordFieldText(const QLineEdit* edit) {
    std::string bytes = utf8ToCp1250(edit->text().toStdString());
    if (bytes.size() > 127)
        bytes.resize(127);
    return bytes;
}

LoginDialog::LoginDialog(QWidget* owner)
    : QDialog(owner), password_(new QLineEdit(this)),
      enter_(new QPushButton(QString::fromUtf8("Vstupiť"), this)) {
    setObjectName(QString::number(kResource));
    setWindowTitle(QString::fromUtf8(" Zadajte heslo"));
    password_->setObjectName(QString::number(kPasswordEdit));
    password_->setEchoMode(QLineEdit::Password);
    enter_->setObjectName(QString::number(kEnterButton));
    enter_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(password_);
    layout->addWidget(enter_, 0, Qt::AlignHCenter);
    setMinimumWidth(260);

    // Exactly one attempt: the dialog closes with the verdict.
    connect(enter_, &QPushButton::clicked, this,
            [this] { done(settings::verifyPassword(passwordFieldText(password_))); });
}

void LoginDialog::reject() {
    done(kWrongPassword);
}

void LoginDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int settingsLogin(QWidget* owner) {
    // An empty password verifying means that none is set.
    if (settings::verifyPassword({}) == 0) {
        settings::setPasswordSet(0);
        return 0;
    }
    LoginDialog dialog(owner);
    return dialog.exec();
}

} // namespace parvel
