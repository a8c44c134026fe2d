#pragma once
// A BMP file for a graphic logo, without Qt: the headers are checked first
// (as the logo page checks them), then the pixels are decoded by stb_image and
// reduced to black and white by the page's brightness rule.

#include "service/logo_rows.h"

#include <filesystem>

namespace parvel::cli {

constexpr int kBmpLoadFailed = 3013; // not a readable, whole bitmap file
constexpr int kBmpTooLarge = 3014;   // wider than the printer takes, or over 512 rows
constexpr int kBmpConvertFailed = 3015;

struct LoadedBitmap {
    int code = 0;
    LogoPixels pixels;
};

LoadedBitmap loadBmpForLogo(const std::filesystem::path& path, int maxWidth);

} // namespace parvel::cli
