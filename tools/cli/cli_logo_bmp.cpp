/*
 * Loads a BMP for a logo slot and reduces it to black and white. The file is read whole, and its
 * header is checked against the file length, `maxWidth` and `kMaxLogoRows` before anything is
 * decoded. stb_image then decodes it to RGBA, and `printsBlack` sets one byte per pixel. Each
 * failure returns early with only `code` set; code 0 means the pixels are filled.
 */
#include "cli_logo_bmp.h"

#include "jobs/regular_file.h"
#include "service/bmp_header.h"

#include <stb_image.h>

#include <memory>

namespace parvel::cli {

namespace {
// 64u << 20 is 67,108,864 bytes; a read that is not complete within it is refused with
// kBmpLoadFailed.
constexpr std::size_t kFileReadLimit = 64u << 20;

// Lets the unique_ptr free the stb buffer on every return path.
struct StbFree {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};
} // namespace

LoadedBitmap loadBmpForLogo(const std::filesystem::path& path, int maxWidth) {
    LoadedBitmap loaded;
    const FileRead file = readRegularFile(path, kFileReadLimit);
    if (file.status != FileReadStatus::Ok || !file.complete) {
        loaded.code = kBmpLoadFailed;
        return loaded;
    }
    const auto info = parseBmpHeader(std::string_view(file.bytes).substr(0, kBmpHeadSize));
    if (!info || file.bytes.size() < info->fileBytesNeeded()) {
        loaded.code = kBmpLoadFailed;
        return loaded;
    }
    if (info->width > maxWidth || info->height > kMaxLogoRows) {
        loaded.code = kBmpTooLarge;
        return loaded;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<unsigned char, StbFree> rgba(stbi_load_from_memory(
        reinterpret_cast<const unsigned char*>(file.bytes.data()), static_cast<int>(file.bytes.size()),
        &width, &height, &channels, 4));
    // A null buffer means stb could not decode the file; a size that differs from the header's is
    // a convert failure.
    if (!rgba || width != info->width || height != info->height) {
        loaded.code = rgba ? kBmpConvertFailed : kBmpLoadFailed;
        return loaded;
    }
    loaded.pixels.width = width;
    loaded.pixels.height = height;
    // One byte per pixel, row by row; 384 x 100 gives 38,400 entries, and pixel i's RGBA starts at
    // byte 4*i because four channels were requested.
    loaded.pixels.black.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < loaded.pixels.black.size(); ++i) {
        const unsigned char* p = rgba.get() + 4 * i;
        loaded.pixels.black[i] = printsBlack(p[0], p[1], p[2], p[3]) ? 1 : 0;
    }
    return loaded;
}

} // namespace parvel::cli
