// A bitmap file's headers as they are read before any pixel is decoded, and
// the row texts of the pixels that a file could give: every row must decode
// back to its pixels, in exactly the printer's layout.

#include "service/bmp_header.h"
#include "service/logo_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    std::abort(); // only upper-case digits
}

void checkHeader(std::string_view bytes) {
    const auto info = parvel::parseBmpHeader(bytes.substr(0, parvel::kBmpHeadSize));
    if (!info)
        return;
    if (info->width <= 0 || info->height <= 0 || info->fileBytesNeeded() < info->pixelOffset ||
        info->fileBytesNeeded() < info->pixelBytes)
        std::abort();
}

// Pixels from the input: a width and a height, then one bit per pixel.
void checkRows(std::string_view bytes) {
    if (bytes.size() < 3)
        return;
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    parvel::LogoPixels pixels;
    pixels.width = 1 + ((b(0) | b(1) << 8) % 400);
    pixels.height = 1 + b(2) % 6;
    const int logo = 1 + b(2) / 6 % parvel::kLogoSlots;
    const std::string_view bits = bytes.substr(3);
    for (int i = 0; i < pixels.width * pixels.height; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) / 8;
        const bool black = at < bits.size() && (static_cast<std::uint8_t>(bits[at]) >> (i % 8) & 1);
        pixels.black.push_back(black ? 1 : 0);
    }
    parvel::LogoRows rows;
    if (!rows.encode(pixels, logo) || rows.count() != pixels.height)
        std::abort();
    for (int y = 0; y < pixels.height; ++y) {
        const std::string head = std::to_string(logo) + "\t" + std::to_string(y + 1) + "\t";
        const std::string text = rows.row(y);
        const std::size_t digits = (static_cast<std::size_t>(pixels.width) + 7) / 8 * 2;
        if (text.size() != head.size() + digits || text.compare(0, head.size(), head) != 0 ||
            text.size() >= parvel::logoRowSize(pixels.width))
            std::abort();
        for (int x = 0; x < (pixels.width + 7) / 8 * 8; ++x) {
            const std::size_t digit = head.size() + static_cast<std::size_t>(x) / 4;
            const bool set = (hexValue(text[digit]) >> (3 - x % 4) & 1) != 0;
            const bool black = x < pixels.width && pixels.row(y)[x] != 0;
            if (set != black)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkHeader(bytes);
    checkRows(bytes);
    return 0;
}
