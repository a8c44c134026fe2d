/*
 * Reads the file header and one accepted info header and refuses any depth, compression or mask
 * the decoder cannot take. From them it derives what decoding needs: the size, the orientation,
 * the coding, the channel masks, where the palette lies and how many entries it has, and where the
 * pixels start and how many bytes they take. Byte counts are 64-bit and saturate, so
 * fileBytesNeeded can be compared with the real file length.
 */
#include "service/bmp_header.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <limits>

namespace parvel {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kShortOs2Size = 16;   // OS/2 2.x with only its first fields
constexpr std::uint32_t kOs2HeaderSize = 64;  // OS/2 2.x: compression 3 and 4 mean other codings
constexpr std::uint32_t kInfoHeaderSize = 40; // bit fields follow it as masks of their own

constexpr int kRle8 = 1;
constexpr int kRle4 = 2;
constexpr int kBitFields = 3;
constexpr int kAlphaBitFields = 6;

std::uint32_t u16(std::string_view bytes, std::size_t at) {
    // Little-endian. Bounds come from the callers: 18 bytes are checked first, and then the whole
    // info header.
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

std::uint64_t saturatedProduct(std::uint64_t a, std::uint64_t b) {
    // The a != 0 test avoids dividing by zero. A product past 64 bits becomes the maximum, which
    // no file length can meet.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

bool windowsHeader(std::uint32_t size) {
    return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 plain images have no 16 or 32 bits. Run lengths are bottom-up only. Bit fields are
// Windows-only, since OS/2 gives compression 3 and 4 other meanings.
bool depthFits(int bits, int compression, bool topDown, bool os2) {
    switch (compression) {
    case 0:
        if (os2)
            return bits == 1 || bits == 4 || bits == 8 || bits == 24;
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8:
        return bits == 8 && !topDown;
    case kRle4:
        return bits == 4 && !topDown;
    case kBitFields:
    case kAlphaBitFields:
        return !os2 && (bits == 16 || bits == 32);
    default:
        return false;
    }
}

BmpChannel channel(std::uint32_t mask) {
    BmpChannel c;
    c.mask = mask;
    if (mask != 0) {
        // 0x03E0 gives shift 5 and max 31.
        c.shift = std::countr_zero(mask);
        c.max = mask >> c.shift;
    }
    return c;
}

// Masks a decoder can take: each one run of bits inside the pixel, none
// sharing a bit with another, and some colour at all.
bool masksFit(const BmpChannel (&channels)[4], int bits) {
    const std::uint64_t pixel = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    std::uint32_t seen = 0;
    for (const BmpChannel& c : channels) {
        // max & (max + 1) is 0 only for one unbroken run: 0x1F passes, while 0x05 gives 5 & 6 = 4
        // and fails. For a full 32-bit mask, max + 1 wraps to 0 and passes.
        if (c.mask > pixel || (c.mask & seen) != 0 || (c.max & (c.max + 1)) != 0)
            return false;
        seen |= c.mask;
    }
    // Alpha may be absent, but at least one colour mask must be set.
    return (channels[0].mask | channels[1].mask | channels[2].mask) != 0;
}

} // namespace

std::uint64_t BmpInfo::fileBytesNeeded() const {
    const std::uint64_t sum = pixelOffset + pixelBytes;
    // A sum smaller than an addend has wrapped.
    return sum < pixelOffset ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::optional<BmpInfo> parseBmpHeader(std::string_view head) {
    // 18 bytes reach the info header's size field.
    if (head.size() < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    BmpInfo info;
    info.pixelOffset = u32(head, 10);
    info.headerSize = u32(head, kFileHeaderSize);
    const std::string_view dib = head.substr(kFileHeaderSize);
    // kBmpHeadSize leaves room for the largest accepted header.
    if (dib.size() < info.headerSize)
        return std::nullopt;
    const bool os2 = info.headerSize == kCoreHeaderSize || info.headerSize == kShortOs2Size ||
                     info.headerSize == kOs2HeaderSize;
    std::uint32_t sizeImage = 0;
    std::uint32_t coloursUsed = 0;
    if (info.headerSize == kCoreHeaderSize) {
        if (u16(dib, 8) != 1)
            return std::nullopt;
        // The 16-bit sizes are unsigned here, so these rows are always bottom-up.
        info.width = static_cast<int>(u16(dib, 4));
        info.height = static_cast<int>(u16(dib, 6));
        info.bitsPerPixel = static_cast<int>(u16(dib, 10));
        info.paletteEntrySize = 3;
    } else if (info.headerSize == kShortOs2Size || info.headerSize == kOs2HeaderSize ||
               windowsHeader(info.headerSize)) {
        if (u16(dib, 12) != 1)
            return std::nullopt;
        const auto width = static_cast<std::int32_t>(u32(dib, 4));
        const auto height = static_cast<std::int32_t>(u32(dib, 8));
        // INT32_MIN is refused because negating it would overflow.
        if (width <= 0 || height == INT32_MIN)
            return std::nullopt;
        info.width = width;
        info.topDown = height < 0;
        info.height = height < 0 ? -height : height;
        info.bitsPerPixel = static_cast<int>(u16(dib, 14));
        // The 16-byte OS/2 header ends before compression, image size and colour count, which stay
        // 0.
        if (info.headerSize != kShortOs2Size) {
            info.compression = static_cast<int>(u32(dib, 16));
            sizeImage = u32(dib, 20);
            coloursUsed = u32(dib, 32);
        }
    } else {
        return std::nullopt;
    }
    if (info.width <= 0 || info.height <= 0 ||
        !depthFits(info.bitsPerPixel, info.compression, info.topDown, os2))
        return std::nullopt;
    info.coding = info.compression == kRle8 || info.compression == kRle4 ? BmpCoding::RunLength
                                                                         : BmpCoding::Plain;

    std::uint64_t headersEnd = kFileHeaderSize + info.headerSize;
    // Defaults first; bit fields below overwrite them.
    if (info.bitsPerPixel == 16) {
        info.channels[0] = channel(0x7C00);
        info.channels[1] = channel(0x03E0);
        info.channels[2] = channel(0x001F);
    } else if (info.bitsPerPixel == 32) {
        info.channels[0] = channel(0x00FF0000);
        info.channels[1] = channel(0x0000FF00);
        info.channels[2] = channel(0x000000FF);
    }
    if (info.compression == kBitFields || info.compression == kAlphaBitFields) {
        // The 40-byte header is followed by its masks; the larger ones hold
        // them, and from 56 bytes on an alpha mask as well.
        const bool withAlpha = info.compression == kAlphaBitFields || info.headerSize >= 56;
        const std::size_t masks = withAlpha ? 4 : 3;
        if (info.headerSize == kInfoHeaderSize) {
            // Only after the 40-byte header do the masks lie outside it and push the palette and
            // pixels further on; the larger headers hold them at offset 40.
            headersEnd += 4 * masks;
            if (dib.size() < kInfoHeaderSize + 4 * masks)
                return std::nullopt;
        }
        for (std::size_t i = 0; i < masks; ++i)
            info.channels[i] = channel(u32(dib, kInfoHeaderSize + 4 * i));
        if (!masksFit(info.channels, info.bitsPerPixel))
            return std::nullopt;
    }
    // This also keeps the palette room below from underflowing.
    if (info.pixelOffset < headersEnd)
        return std::nullopt;

    if (info.bitsPerPixel <= 8) {
        // The palette lies between the headers and the pixels. The oldest
        // header has no count of its own: the pixels' offset ends its palette.
        const std::uint64_t room = (info.pixelOffset - headersEnd) / info.paletteEntrySize;
        std::uint64_t entries = 1ull << info.bitsPerPixel;
        if (coloursUsed != 0)
            entries = std::min<std::uint64_t>(entries, coloursUsed);
        info.paletteOffset = headersEnd;
        // At most 256, so the int cannot overflow.
        info.paletteEntries = static_cast<int>(std::min(entries, room));
    }

    if (info.coding == BmpCoding::RunLength) {
        // Run lengths: only the header knows how long they are.
        if (sizeImage == 0)
            return std::nullopt;
        info.pixelBytes = sizeImage;
    } else {
        const std::uint64_t rowBits = saturatedProduct(
            static_cast<std::uint64_t>(info.width), static_cast<std::uint64_t>(info.bitsPerPixel));
        // Rounded up to 4 bytes: width 3 at 24 bits is 72 bits, giving 8 + 4 = 12 bytes.
        info.rowBytes = rowBits / 32 * 4 + (rowBits % 32 != 0 ? 4 : 0);
        // A hostile size saturates here and then fails the file-length check.
        info.pixelBytes = saturatedProduct(info.rowBytes, static_cast<std::uint64_t>(info.height));
    }
    return info;
}

} // namespace parvel
