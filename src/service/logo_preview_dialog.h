#pragma once
// "Náhľad loga": the picture a logo slot is about to get, dot for dot as the
// printer gets it (read back from the row texts that will be sent), framed on
// white paper at its own size and, when small, enlarged beside it, with its
// size and the logo memory it takes against what is free. "Zapísať" (the
// default button) accepts, "Zrušiť" and Escape send nothing.

#include "service/logo_rows.h"

#include <QDialog>
#include <QImage>

#include <cstdint>

namespace parvel {

class LogoView;

namespace logo_preview {
constexpr const char* kResource = "logoPreview";
constexpr const char* kView = "logoView";
constexpr const char* kSize = "logoSize";
constexpr const char* kMemory = "logoMemory";
constexpr const char* kMemoryWarning = "logoMemoryWarning";
constexpr const char* kWrite = "logoWrite";
constexpr const char* kCancel = "logoCancel";
} // namespace logo_preview

class LogoPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `freeBytes`: the printer's free logo memory; negative when unknown.
    LogoPreviewDialog(QWidget* owner, const LogoPixels& picture, int logoNumber,
                      std::int64_t freeBytes);

    // The picture's dots, unframed, at its own size.
    const QImage& picture() const { return picture_; }
    int zoom() const;

private:
    QImage picture_;
    LogoView* view_ = nullptr;
};

} // namespace parvel
