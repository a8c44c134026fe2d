#include "service/bmp_header.h"

#include <climits>
#include <limits>

namespace parvel {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12; // the oldest header: 16-bit sizes

std::uint32_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

std::uint64_t saturatedProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

bool depthFits(int bits, int compression, bool topDown) {
    switch (compression) {
    case 0:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case 1:
        return bits == 8 && !topDown;
    case 2:
        return bits == 4 && !topDown;
    case 3:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

} // namespace

std::uint64_t BmpInfo::fileBytesNeeded() const {
    const std::uint64_t sum = pixelOffset + pixelBytes;
    return sum < pixelOffset ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::optional<BmpInfo> parseBmpHeader(std::string_view head) {
    if (head.size() < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    BmpInfo info;
    info.pixelOffset = u32(head, 10);
    const std::uint32_t headerSize = u32(head, kFileHeaderSize);
    const std::string_view dib = head.substr(kFileHeaderSize);
    std::uint32_t sizeImage = 0;
    if (headerSize == kCoreHeaderSize) {
        if (dib.size() < kCoreHeaderSize || u16(dib, 8) != 1)
            return std::nullopt;
        info.width = static_cast<int>(u16(dib, 4));
        info.height = static_cast<int>(u16(dib, 6));
        info.bitsPerPixel = static_cast<int>(u16(dib, 10));
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
               headerSize == 108 || headerSize == 124) {
        if (dib.size() < 40 || u16(dib, 12) != 1)
            return std::nullopt;
        const auto width = static_cast<std::int32_t>(u32(dib, 4));
        const auto height = static_cast<std::int32_t>(u32(dib, 8));
        if (width <= 0 || height == INT32_MIN)
            return std::nullopt;
        info.width = width;
        info.topDown = height < 0;
        info.height = height < 0 ? -height : height;
        info.bitsPerPixel = static_cast<int>(u16(dib, 14));
        info.compression = static_cast<int>(u32(dib, 16));
        sizeImage = u32(dib, 20);
    } else {
        return std::nullopt;
    }
    if (info.width <= 0 || info.height <= 0 ||
        !depthFits(info.bitsPerPixel, info.compression, info.topDown))
        return std::nullopt;
    // Bit fields of the 40-byte header follow it as three masks.
    std::uint64_t headersEnd = kFileHeaderSize + headerSize;
    if (headerSize == 40 && info.compression == 3)
        headersEnd += 12;
    if (info.pixelOffset < headersEnd)
        return std::nullopt;

    if (info.compression == 1 || info.compression == 2) {
        // Run lengths: only the header knows how long they are.
        if (sizeImage == 0)
            return std::nullopt;
        info.pixelBytes = sizeImage;
    } else {
        const std::uint64_t rowBits =
            saturatedProduct(static_cast<std::uint64_t>(info.width),
                             static_cast<std::uint64_t>(info.bitsPerPixel));
        const std::uint64_t stride = rowBits / 32 * 4 + (rowBits % 32 != 0 ? 4 : 0);
        info.pixelBytes = saturatedProduct(stride, static_cast<std::uint64_t>(info.height));
    }
    return info;
}

} // namespace parvel
