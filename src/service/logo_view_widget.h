#pragma once
// A logo's dots on white paper inside a thin frame, so that white dots at
// its edge still show where the logo ends: at their own size and, for a
// small logo, enlarged beside it.

#include "service/logo_rows.h"

#include <QImage>
#include <QWidget>

class QLabel;

namespace parvel {

namespace logo_view {
constexpr const char* kActualSize = "logoActualSize";
constexpr const char* kEnlarged = "logoEnlarged";
// The frame: one dot wide, outside the logo's area.
constexpr QRgb kFrameColour = 0xFF808080;
constexpr int kFrameWidth = 1;
// The enlarged picture is at most this big (and at most 8 times the dots), so
// that it fits beside the picture at its own size; a logo that cannot be
// enlarged within it is shown once.
constexpr int kEnlargedWidth = 480;
constexpr int kEnlargedHeight = 256;
constexpr int kMaxZoom = 8;
// Both pictures side by side, as the preview opens: beyond this it scrolls.
constexpr int kViewWidth = 960;
constexpr int kViewHeight = 320;
} // namespace logo_view

// Black and white dots as an image (black 1, white 0, no other colour).
QImage logoImage(const LogoPixels& pixels);

// `logo` enlarged `zoom` times, inside the frame.
QImage framedLogoImage(const QImage& logo, int zoom);

// The integer enlargement that fits a picture of `width` × `height` dots into
// the enlarged view; 1 for a picture too large to enlarge.
int logoPreviewZoom(int width, int height);

class LogoView : public QWidget {
    Q_OBJECT
public:
    explicit LogoView(QWidget* parent = nullptr);

    void setPicture(const LogoPixels& pixels);
    void clear();
    int zoom() const { return zoom_; }

private:
    QLabel* actual_ = nullptr;
    QLabel* enlargedCaption_ = nullptr;
    QLabel* enlarged_ = nullptr;
    int zoom_ = 1;
};

} // namespace parvel
