#include "service/logo_preview_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace parvel {

using namespace logo_preview;

QImage logoImage(const LogoPixels& pixels) {
    if (pixels.width < 1 || pixels.height < 1)
        return {};
    QImage image(pixels.width, pixels.height, QImage::Format_Mono);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row = pixels.row(y);
        for (int x = 0; x < pixels.width; ++x)
            image.setPixel(x, y, row[x] != 0 ? 1 : 0);
    }
    return image;
}

int logoPreviewZoom(int width, int height) {
    if (width < 1 || height < 1)
        return 1;
    return std::clamp(std::min(kEnlargedWidth / width, kEnlargedHeight / height), 1, kMaxZoom);
}

namespace {

// A picture on white paper with a thin frame, so that white dots at its edge
// still show where the logo ends.
QLabel* paper(const QPixmap& pixmap, const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    label->setFrameShape(QFrame::Box);
    label->setMargin(4);
    return label;
}

} // namespace

LogoPreviewDialog::LogoPreviewDialog(QWidget* owner, const LogoPixels& picture, int logoNumber,
                                     std::int64_t freeBytes)
    : QDialog(owner), picture_(logoImage(picture)), zoom_(logoPreviewZoom(picture.width, picture.height)) {
    setObjectName(QString::fromLatin1(kResource));
    setWindowTitle(QString::fromUtf8("Náhľad loga %1").arg(logoNumber));
    const QLocale slovak;

    auto* intro = new QLabel(
        QString::fromUtf8("Takto logo vytlačí tlačiareň: bod je čierny, keď je jeho jas pod polovicou."),
        this);
    intro->setWordWrap(true);

    auto* actualCaption = new QLabel(QString::fromUtf8("Skutočná veľkosť:"), this);
    auto* actual = paper(QPixmap::fromImage(picture_), kActualSize, this);
    auto* actualArea = new QScrollArea(this);
    actualArea->setWidget(actual);
    actualArea->setWidgetResizable(true);
    actualArea->setMaximumHeight(std::min(picture.height, kEnlargedHeight) + 24);

    auto* enlargedCaption =
        new QLabel(QString::fromUtf8("Zväčšené %1×:").arg(zoom_), this);
    const QPixmap enlargedPixmap = QPixmap::fromImage(
        picture_.scaled(picture_.width() * zoom_, picture_.height() * zoom_, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation));
    auto* enlarged = paper(enlargedPixmap, kEnlarged, this);
    auto* enlargedArea = new QScrollArea(this);
    enlargedArea->setWidget(enlarged);
    enlargedArea->setWidgetResizable(true);
    enlargedArea->setMinimumSize(std::min(enlargedPixmap.width() + 24, kEnlargedWidth + 24),
                                 std::min(enlargedPixmap.height() + 24, kEnlargedHeight + 24));

    auto* size = new QLabel(QString::fromUtf8("Šírka: %1 bodov, výška: %2 riadkov")
                                .arg(picture.width)
                                .arg(picture.height),
                            this);
    size->setObjectName(QString::fromLatin1(kSize));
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
    warning->setVisible(freeBytes >= 0 && needed > freeBytes);

    auto* write = new QPushButton(QString::fromUtf8("Zapísať"), this);
    write->setObjectName(QString::fromLatin1(kWrite));
    auto* cancel = new QPushButton(QString::fromUtf8("Zrušiť"), this);
    cancel->setObjectName(QString::fromLatin1(kCancel));
    // Enter does not write: the technician looks first, then decides.
    write->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(write, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(write);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(actualCaption);
    layout->addWidget(actualArea);
    layout->addWidget(enlargedCaption);
    layout->addWidget(enlargedArea, 1);
    layout->addWidget(size);
    layout->addWidget(memory);
    layout->addWidget(warning);
    layout->addLayout(buttons);
}

} // namespace parvel
