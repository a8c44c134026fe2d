/*
 * Loads a BMP file as a logo's black-and-white pixels in stages. It reads a bounded head of the
 * file, parses the header, and checks the picture against `maxWidth` and the row limit. It then
 * reads exactly the bytes the header says the picture needs and checks that they still begin with
 * the head bytes. The picture is decoded by Qt, restricted to the BMP format and run under a
 * temporary allocation limit. Each pixel of an ARGB32 copy becomes 1 (prints black) or 0 through
 * printsBlack.
 */
#include "service/logo_bitmap_ui.h"

#include "jobs/regular_file.h"
#include "service/bmp_header.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace parvel {

using namespace logo_bitmap;

namespace {

// Qt's allocation limit for the time of one decode.
class AllocationLimit {
public:
    // The limit in force is saved before the new one is set, and the destructor puts it back. A
    // stack instance therefore limits only the decode it surrounds, and copying is deleted so the
    // limit is restored exactly once.
    explicit AllocationLimit(int mb) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

} // namespace

LoadedLogo loadLogoBitmap(const QString& path, int maxWidth) {
    LoadedLogo result;
    // Every early return below keeps this code, except the kTooLarge and kConvertFailed branches.
    // The code becomes 0 only once conversion has succeeded.
    result.code = kLoadFailed;
    // Only a regular file is read: a FIFO or a device chosen through "All
    // Files" is refused, never waited on.
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    // This first read asks only for kBmpHeadSize bytes, so the dimensions are checked before the
    // pixel data is read.
    const FileRead head = readRegularFile(file, kBmpHeadSize);
    if (head.status != FileReadStatus::Ok)
        return result;
    const std::optional<BmpInfo> info = parseBmpHeader(head.bytes);
    if (!info)
        return result;
    // For example, with `maxWidth` 576, a file 600 pixels wide is refused here as kTooLarge
    // without its pixels being read.
    if (info->width > maxWidth || info->height > kMaxLogoRows) {
        result.code = kTooLarge;
        return result;
    }
    // The pixels, and nothing of a file cut short.
    const std::uint64_t needed = info->fileBytesNeeded();
    if (needed > kFileReadLimit)
        return result;
    const FileRead whole = readRegularFile(file, static_cast<std::size_t>(needed));
    // A file shorter than its header claims fails here instead of being decoded in part.
    if (whole.status != FileReadStatus::Ok || whole.bytes.size() < needed)
        return result;
    // The same file as a moment ago.
    const std::size_t common = std::min(head.bytes.size(), whole.bytes.size());
    // If the file changed between the two reads, the header checked above might not describe the
    // bytes about to be decoded.
    if (whole.bytes.compare(0, common, head.bytes, 0, common) != 0)
        return result;
    QByteArray bytes(whole.bytes.data(), static_cast<qsizetype>(whole.bytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is fixed to "bmp" and detection from content is turned off, so no other image
    // plugin sees these bytes.
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The limit must already be in force for reader.size() and read(). It is restored when `limit`
    // leaves scope, including on every early return.
    const AllocationLimit limit(kAllocationLimitMb);
    // The decoder gives a top-down picture's height as the header has it: negative.
    const QSize claimed = reader.size();
    // std::abs lets a decoder height of -64 match a parsed height of 64.
    if (claimed.width() != info->width || std::abs(claimed.height()) != info->height)
        return result;
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(info->width, info->height))
        return result;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        result.code = kConvertFailed;
        return result;
    }
    result.code = 0;
    LogoPixels& pixels = result.pixels;
    pixels.width = argb.width();
    pixels.height = argb.height();
    // One byte per pixel in row-major order. The product is taken in size_t so it cannot overflow
    // int.
    pixels.black.resize(static_cast<std::size_t>(pixels.width) *
                        static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* out = pixels.black.data() + static_cast<std::size_t>(y) * pixels.width;
        for (int x = 0; x < pixels.width; ++x) {
            const QRgb c = line[x];
            // Alpha is passed along, so transparent areas are judged as if over white paper.
            out[x] = printsBlack(static_cast<std::uint8_t>(qRed(c)),
                                 static_cast<std::uint8_t>(qGreen(c)),
                                 static_cast<std::uint8_t>(qBlue(c)),
                                 static_cast<std::uint8_t>(qAlpha(c)))
                         ? 1
                         : 0;
        }
    }
    return result;
}

} // namespace parvel
