/*
 * Turns black and white logo dots into a two-colour image, puts it on a grey frame and shows it in
 * a widget at its own size and, when a whole enlargement fits the enlarged view, enlarged beside
 * it. setPicture calls logoImage, logoPreviewZoom and framedLogoImage in that order and keeps the
 * zoom it chose; clear hides the widget until the next picture arrives.
 */
#include "service/logo_view_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace parvel {

using namespace logo_view;

QImage logoImage(const LogoPixels& pixels) {
    // A picture with no dots gives a null image, which framedLogoImage turns into another null
    // image, so both labels end up without a pixmap.
    if (pixels.width < 1 || pixels.height < 1)
        return {};
    QImage image(pixels.width, pixels.height, QImage::Format_Mono);
    // Colour index 0 is white and 1 is black, so the value passed to setPixel is the dot itself.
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

QImage framedLogoImage(const QImage& logo, int zoom) {
    if (logo.isNull() || zoom < 1)
        return {};
    // The frame is added outside the enlarged area: a 10 × 4 logo at zoom 3 fills 30 × 12, and the
    // framed image is 32 × 14.
    const QSize area(logo.width() * zoom, logo.height() * zoom);
    QImage framed(area.width() + 2 * kFrameWidth, area.height() + 2 * kFrameWidth,
                  QImage::Format_RGB32);
    framed.fill(kFrameColour);
    QPainter painter(&framed);
    painter.drawImage(QRect(QPoint(kFrameWidth, kFrameWidth), area),
                      logo.convertToFormat(QImage::Format_RGB32));
    return framed;
}

int logoPreviewZoom(int width, int height) {
    if (width < 1 || height < 1)
        return 1;
    // The zoom is the smaller whole ratio, held to 1 to kMaxZoom. A 100 × 40 logo gives min(4, 6)
    // = 4; a 600 × 40 logo gives 0, which is raised to 1, so it is shown only once.
    return std::clamp(std::min(kEnlargedWidth / width, kEnlargedHeight / height), 1, kMaxZoom);
}

LogoView::LogoView(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    actual_ = new QLabel(this);
    actual_->setObjectName(QString::fromLatin1(kActualSize));
    enlarged_ = new QLabel(this);
    enlarged_->setObjectName(QString::fromLatin1(kEnlarged));
    enlargedCaption_ = new QLabel(this);
    for (QLabel* picture : {actual_, enlarged_})
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(new QLabel(QString::fromUtf8("Skutočná veľkosť:"), this), 0, 0);
    grid->addWidget(actual_, 1, 0);
    grid->addWidget(enlargedCaption_, 0, 1);
    grid->addWidget(enlarged_, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    // The widget stays hidden until setPicture.
    clear();
}

void LogoView::setPicture(const LogoPixels& pixels) {
    const QImage image = logoImage(pixels);
    zoom_ = logoPreviewZoom(pixels.width, pixels.height);
    actual_->setPixmap(QPixmap::fromImage(framedLogoImage(image, 1)));
    // At zoom 1 a second picture would be identical, so it and its caption are hidden.
    const bool enlarge = zoom_ > 1;
    enlargedCaption_->setText(QString::fromUtf8("Zväčšené %1×:").arg(zoom_));
    enlarged_->setPixmap(enlarge ? QPixmap::fromImage(framedLogoImage(image, zoom_)) : QPixmap());
    enlargedCaption_->setVisible(enlarge);
    enlarged_->setVisible(enlarge);
    setVisible(true);
}

void LogoView::clear() {
    zoom_ = 1;
    actual_->clear();
    enlarged_->clear();
    setVisible(false);
}

} // namespace parvel
