#pragma once
// "Náhľad loga": the picture a logo slot is about to get, dot for dot as the
// printer gets it (read back from the row texts that will be sent), at its
// own size and enlarged, with its size and the logo memory it takes against
// what is free. "Zapísať" accepts, "Zrušiť" (and Escape) sends nothing.

#include "service/logo_rows.h"

#include <QDialog>
#include <QImage>

#include <cstdint>

namespace parvel {

namespace logo_preview {
constexpr const char* kResource = "logoPreview";
constexpr const char* kActualSize = "logoActualSize";
constexpr const char* kEnlarged = "logoEnlarged";
constexpr const char* kSize = "logoSize";
constexpr const char* kMemory = "logoMemory";
constexpr const char* kMemoryWarning = "logoMemoryWarning";
constexpr const char* kWrite = "logoWrite";
constexpr const char* kCancel = "logoCancel";

// The enlarged picture is at most this big (and at most 8 times the dots).
constexpr int kEnlargedWidth = 640;
constexpr int kEnlargedHeight = 320;
constexpr int kMaxZoom = 8;
} // namespace logo_preview

// Black and white dots as an image (black 1, white 0, no other colour).
QImage logoImage(const LogoPixels& pixels);

class LogoPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `freeBytes`: the printer's free logo memory; negative when unknown.
    LogoPreviewDialog(QWidget* owner, const LogoPixels& picture, int logoNumber,
                      std::int64_t freeBytes);

    // The picture shown at its own size.
    const QImage& picture() const { return picture_; }
    int zoom() const { return zoom_; }

private:
    QImage picture_;
    int zoom_ = 1;
};

// The integer enlargement that fits a picture of `width` × `height` dots into
// the enlarged view.
int logoPreviewZoom(int width, int height);

} // namespace parvel
