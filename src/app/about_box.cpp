/*
 * Builds the about dialog: the window icon beside the program name and version, the maker's
 * address lines, and two clickable labels for the web and mail contacts, above a close button.
 * Each widget it names carries its resource number from about_box as its object name. openAboutBox
 * hands a factory for the dialog to launchDialog together with kCreateFailed.
 */
#include "app/about_box.h"

#include "app/contact_data.h"
#include "widgets/window_helpers_ui.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace parvel {

using namespace about_box;

namespace {

// An address the technician can click: blue on the dialog's background.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QUrl target, QWidget* parent)
        : QLabel(text, parent), target_(std::move(target)) {
        // The palette's WindowText role is what QLabel draws its text with, so setting it turns
        // the label blue.
        QPalette blue = palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
        setPalette(blue);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The link opens only when the left button is released inside the label, so a press
        // dragged off the label is dropped, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            QDesktopServices::openUrl(target_);
        }
    }

private:
    QUrl target_;
};

} // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QString::number(kResource));
    setWindowTitle(QStringLiteral("O programe Orvek Parvel Lite"));
    SetWindowIcons(this, kIconLarge, kIconSmall);
    PrefixTitleBlank(this);
    AppendTitleVersion(this);

    auto* icon = new QLabel(this);
    // Taken from the window icon, so SetWindowIcons has to run before this line.
    icon->setPixmap(windowIcon().pixmap(32, 32));
    auto* name = new QLabel(
        QStringLiteral("<b>Orvek Parvel Lite</b><br>verzia %1").arg(QLatin1String(kVersionText)),
        this);
    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    // Stretch 1 gives the name all the spare width; the icon keeps to the top.
    head->addWidget(name, 1);

    auto* maker = new QLabel(
        QStringLiteral("%1\n%2\n%3\nTel.: %4")
            .arg(QString::fromUtf8(contact::kCompany), QString::fromUtf8(contact::kStreet),
                 QString::fromUtf8(contact::kCity), QString::fromUtf8(contact::kPhone)),
        this);
    auto* web = new LinkLabel(QString::fromUtf8(contact::kWeb),
                              QUrl(QString::fromUtf8(contact::kWeb)), this);
    web->setObjectName(QString::number(kWeb));
    auto* mail =
        new LinkLabel(QString::fromUtf8(contact::kMail),
                      QUrl(QStringLiteral("mailto:") + QString::fromUtf8(contact::kMail)), this);
    mail->setObjectName(QString::number(kMail));

    // The ampersand makes Alt+Z the shortcut.
    auto* close = new QPushButton(QStringLiteral("&Zatvoriť"), this);
    close->setObjectName(QString::number(kCloseButton));
    // As the default button it is pressed by Enter.
    close->setDefault(true);
    // The dialog ends with result 0.
    connect(close, &QPushButton::clicked, this, [this] { done(0); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addSpacing(8);
    layout->addWidget(maker);
    layout->addWidget(web);
    layout->addWidget(mail);
    layout->addSpacing(8);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // The dialog takes the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int openAboutBox(QWidget* owner) {
    return launchDialog(owner, kCreateFailed,
                        [](QWidget* parent) { return std::make_unique<AboutBox>(parent); });
}

} // namespace parvel
