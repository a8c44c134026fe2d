/*
 * Shows a modal message box through runOnUiThread and returns its answer. The style bits pick the
 * icon and either Yes/No or OK buttons. Titles and texts arrive in CP1250 and are converted to
 * UTF-8.
 */
#include "widgets/message_box.h"

#include "cp1250.h"
#include "jobs/messages.h"
#include "widgets/ui_call.h"

#include <QMessageBox>
#include <QPushButton>

namespace parvel {
namespace {

// The bits 0xF0 select the icon and the bits 0x0F the buttons; 0x10 gives the critical icon.
QMessageBox::Icon iconOf(unsigned style) {
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case kMbIconQuestion:
        return QMessageBox::Question;
    case kMbIconWarning:
        return QMessageBox::Warning;
    case kMbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString fromCp1250(const std::string& text) {
    return QString::fromStdString(cp1250ToUtf8(text));
}

} // namespace

int showMessageBox(WindowHandle owner, const std::string& title, const std::string& text,
                   unsigned style) {
    return runOnUiThread([&] {
        QMessageBox box(static_cast<QWidget*>(owner));
        box.setWindowTitle(fromCp1250(title));
        // Typed and printer texts end up here: a "<b>" in them is text.
        box.setTextFormat(Qt::PlainText);
        box.setText(fromCp1250(text));
        box.setIcon(iconOf(style));
        // Qt has no Slovak texts for the standard buttons: name them here.
        QPushButton* yes = nullptr;
        QPushButton* no = nullptr;
        QPushButton* ok = nullptr;
        // Closing with Escape answers No; with kMbDefaultButton2, Enter also answers No.
        if ((style & 0x0F) == kMbYesNo) {
            yes = box.addButton(QString::fromUtf8("Áno"), QMessageBox::YesRole);
            no = box.addButton(QString::fromUtf8("Nie"), QMessageBox::NoRole);
            box.setDefaultButton((style & kMbDefaultButton2) != 0 ? no : yes);
            box.setEscapeButton(no);
        } else {
            ok = box.addButton(QString::fromUtf8("OK"), QMessageBox::AcceptRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(ok);
        }
        box.exec();
        // Any box that is not Yes/No returns kIdOk, however it was closed.
        if (yes != nullptr)
            return box.clickedButton() == yes ? int{kIdYes} : int{kIdNo};
        return int{kIdOk};
    });
}

} // namespace parvel
