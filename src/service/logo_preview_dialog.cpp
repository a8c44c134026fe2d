/*
 * Builds a modal preview of a logo before it is sent. The preview shows a LogoView in a scroll
 * area, the picture's size, and the memory it needs beside the free memory when that is known. A
 * red warning appears only when the need exceeds a known free amount. `picture_` keeps a QImage
 * made by logoImage for callers, and zoom() forwards to the view. "Zapísať" accepts and "Zrušiť"
 * rejects, so the caller decides by the result of exec().
 */
#include "service/logo_preview_dialog.h"

#include "service/logo_view_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace parvel {

using namespace logo_preview;

LogoPreviewDialog::LogoPreviewDialog(QWidget* owner, const LogoPixels& picture, int logoNumber,
                                     std::int64_t freeBytes)
    : QDialog(owner), picture_(logoImage(picture)) {
    setObjectName(QString::fromLatin1(kResource));
    setWindowTitle(QString::fromUtf8("Náhľad loga %1").arg(logoNumber));
    // A default-constructed QLocale formats the byte counts with the default locale's digit
    // grouping.
    const QLocale slovak;

    auto* intro = new QLabel(
        QString::fromUtf8("Takto logo vytlačí tlačiareň: bod je čierny, keď je jeho jas pod polovicou."),
        this);
    intro->setWordWrap(true);

    view_ = new LogoView;
    view_->setObjectName(QString::fromLatin1(kView));
    view_->setPicture(picture);
    // A logo as large as the printer takes scrolls rather than fill the screen.
    auto* area = new QScrollArea(this);
    area->setWidget(view_);
    area->setWidgetResizable(true);
    // A 24-pixel margin is added to the view's hint, and the result is capped at the view
    // constants. For example, a hint of 100 × 40 gives a minimum of 124 × 64, while a very large
    // logo is held at kViewWidth × kViewHeight and scrolls.
    const QSize wanted = view_->sizeHint() + QSize(24, 24);
    area->setMinimumSize(std::min(wanted.width(), logo_view::kViewWidth),
                         std::min(wanted.height(), logo_view::kViewHeight));

    auto* size = new QLabel(QString::fromUtf8("Šírka: %1 bodov, výška: %2 riadkov")
                                .arg(picture.width)
                                .arg(picture.height),
                            this);
    size->setObjectName(QString::fromLatin1(kSize));
    // For example, 300 × 40 needs 38 bytes per row, so 1520 bytes.
    const std::int64_t needed = logoMemoryBytes(picture.width, picture.height);
    QString memoryText =
        QString::fromUtf8("Potrebná pamäť: %1 B").arg(slovak.toString(static_cast<qlonglong>(needed)));
    if (freeBytes >= 0)
        memoryText += QString::fromUtf8(", voľná pamäť: %1 B")
                          .arg(slovak.toString(static_cast<qlonglong>(freeBytes)));
    auto* memory = new QLabel(memoryText, this);
    memory->setObjectName(QString::fromLatin1(kMemory));
    auto* warning = new QLabel(
        QString::fromUtf8("Logo je väčšie ako voľná pamäť: tlačiareň ho prijme, len ak uvoľní "
                          "miesto staré logo tejto pozície."),
        this);
    warning->setObjectName(QString::fromLatin1(kMemoryWarning));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Hidden when the free figure is unknown (negative), so the warning never compares against -1.
    warning->setVisible(freeBytes >= 0 && needed > freeBytes);

    auto* write = new QPushButton(QString::fromUtf8("Zapísať"), this);
    write->setObjectName(QString::fromLatin1(kWrite));
    auto* cancel = new QPushButton(QString::fromUtf8("Zrušiť"), this);
    cancel->setObjectName(QString::fromLatin1(kCancel));
    // Enter writes what is shown; Escape and "Zrušiť" send nothing.
    write->setDefault(true);
    // Without this, a focused "Zrušiť" could become the default and Enter would cancel instead of
    // writing.
    cancel->setAutoDefault(false);
    connect(write, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(write);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(area, 1);
    layout->addWidget(size);
    layout->addWidget(memory);
    layout->addWidget(warning);
    layout->addLayout(buttons);
}

int LogoPreviewDialog::zoom() const {
    return view_->zoom();
}

} // namespace parvel
