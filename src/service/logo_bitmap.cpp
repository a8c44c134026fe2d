/*
 * Turns a BMP file into the black-and-white grid a logo needs, along with the messages for
 * failures. loadLogoBitmap reads the headers first and reads the whole file only when the picture
 * fits the printer's limits. decodeLogoBitmap decodes the bytes, filling one row at a time through
 * a callback, and drops the pixels on any fault.
 */
#include "service/logo_bitmap.h"

#include "cp1250.h"
#include "jobs/regular_file.h"
#include "service/bmp_header.h"

namespace parvel {

using namespace logo_bitmap;

LoadedLogo decodeLogoBitmap(std::string_view file, int maxWidth) {
    LoadedLogo loaded;
    LogoPixels& pixels = loaded.pixels;
    loaded.fault = decodeBmpRows(
        file, maxWidth, kMaxLogoRows, loaded.width, loaded.height,
        [&](int y, const BmpColour* row) {
            // The grid is sized when the first row arrives, after the decoder has set the width
            // and height.
            if (pixels.black.empty())
                pixels.black.resize(static_cast<std::size_t>(loaded.width) *
                                    static_cast<std::size_t>(loaded.height));
            std::uint8_t* out = pixels.black.data() + static_cast<std::size_t>(y) * loaded.width;
            for (int x = 0; x < loaded.width; ++x)
                out[x] = printsBlack(row[x].red, row[x].green, row[x].blue, row[x].alpha) ? 1 : 0;
        });
    if (loaded.fault != BmpFault::None) {
        // Only TooLarge maps to kTooLarge; any other fault counts as a load failure.
        loaded.code = loaded.fault == BmpFault::TooLarge ? kTooLarge : kLoadFailed;
        pixels.black.clear();
        return loaded;
    }
    pixels.width = loaded.width;
    pixels.height = loaded.height;
    return loaded;
}

LoadedLogo loadLogoBitmap(const std::filesystem::path& path, int maxWidth) {
    LoadedLogo unreadable;
    unreadable.code = kLoadFailed;
    unreadable.fault = BmpFault::Headers;
    // Only a regular file is read: a FIFO or a device chosen through "All
    // Files" is refused, never waited on.
    const FileRead head = readRegularFile(path, kBmpHeadSize);
    if (head.status != FileReadStatus::Ok)
        return unreadable;
    // The whole file fit in the head read, so it is decoded as it is.
    if (head.complete)
        return decodeLogoBitmap(head.bytes, maxWidth);
    // The rest only for a picture the printer takes; the decoder refuses the
    // others from the headers alone.
    const std::optional<BmpInfo> info = parseBmpHeader(head.bytes);
    // Bad headers or a picture over the limits go to the decoder with only the head, which reports
    // the fault from the headers without the rest being read.
    if (!info || info->width > maxWidth || info->height > kMaxLogoRows ||
        info->fileBytesNeeded() > kFileReadLimit)
        return decodeLogoBitmap(head.bytes, maxWidth);
    const FileRead whole = readRegularFile(path, static_cast<std::size_t>(info->fileBytesNeeded()));
    // The same file as a moment ago, or nothing.
    if (whole.status != FileReadStatus::Ok ||
        whole.bytes.compare(0, head.bytes.size(), head.bytes) != 0)
        return unreadable;
    return decodeLogoBitmap(whole.bytes, maxWidth);
}

std::string logoBitmapText(const LoadedLogo& loaded, int maxWidth) {
    if (loaded.code != kTooLarge)
        return utf8ToCp1250("Chyba pri načítavaní bitmapy");
    // Both messages go through utf8ToCp1250, so callers get CP1250 whichever branch runs.
    return utf8ToCp1250("Bitmapa je väčšia ako je dovolené (" + std::to_string(loaded.width) +
                        " × " + std::to_string(loaded.height) + " bodov, najviac " +
                        std::to_string(maxWidth) + " × " + std::to_string(kMaxLogoRows) + ").");
}

} // namespace parvel
