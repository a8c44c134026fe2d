#pragma once
// A bitmap file (BMP only) read for a graphic logo and reduced to black and
// white by brightness.

#include "service/logo_rows.h"

#include <QString>

namespace parvel {

namespace logo_bitmap {
constexpr int kLoadFailed = 3013;    // not a readable, whole bitmap file
constexpr int kTooLarge = 3014;      // wider than the printer takes, or over 512 rows
constexpr int kConvertFailed = 3015; // the decoded picture could not be converted

// Qt's decoder allocates no more than this for one picture. A logo the
// printer takes is far smaller: 10000 × 512 pixels of four bytes.
constexpr int kAllocationLimitMb = 32;
// The most the program reads of a file.
constexpr std::uint64_t kFileReadLimit = 64u << 20;
} // namespace logo_bitmap

struct LoadedLogo {
    int code = 0; // 0, or one of the codes above
    LogoPixels pixels;
};

// Reads the regular file at `path` as a BMP picture of at most `maxWidth`
// pixels by 512 rows. Its size is read and checked before anything is decoded.
LoadedLogo loadLogoBitmap(const QString& path, int maxWidth);

} // namespace parvel
