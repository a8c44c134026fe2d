#pragma once
// A bitmap file (BMP only) read for a graphic logo and reduced to black and
// white by brightness: the one reading of a logo file that the logo page, its
// preview and the command line share, with the messages they show.

#include "service/bmp_decode.h"
#include "service/logo_rows.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace parvel {

namespace logo_bitmap {
constexpr int kLoadFailed = 3013; // not a readable, whole bitmap file
constexpr int kTooLarge = 3014;   // wider than the printer takes, or over 512 rows
// The most the program reads of a file: a logo the printer takes is far
// smaller (10000 × 512 pixels of four bytes).
constexpr std::uint64_t kFileReadLimit = 64u << 20;
} // namespace logo_bitmap

struct LoadedLogo {
    int code = 0; // 0, or one of the codes above
    BmpFault fault = BmpFault::None;
    // The size the file's headers give, also when it is refused for it.
    int width = 0;
    int height = 0;
    LogoPixels pixels;
};

// The bytes of a whole BMP file as a logo of at most `maxWidth` pixels by 512
// rows.
LoadedLogo decodeLogoBitmap(std::string_view file, int maxWidth);

// The regular file at `path` as a logo: its headers are read and its size
// checked before the rest of it is read.
LoadedLogo loadLogoBitmap(const std::filesystem::path& path, int maxWidth);

// The message of a failed load (CP1250): "Chyba pri načítavaní bitmapy", or
// for a picture too large its size against the printer's limit.
std::string logoBitmapText(const LoadedLogo& loaded, int maxWidth);

} // namespace parvel
