#include "service/logo_rows.h"

#include <charconv>
#include <new>

namespace parvel {

namespace {

std::unique_ptr<char[]> allocateRow(std::size_t size) {
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

RowAllocator rowAllocator = &allocateRow;

char* writeNumber(char* out, int value) {
    // Room for any int: the caller's buffer has 20 bytes for both numbers.
    return std::to_chars(out, out + 11, value).ptr;
}

} // namespace

bool printsBlack(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    auto overPaper = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha)) / 255; };
    const int brightness = (overPaper(red) * 11 + overPaper(green) * 16 + overPaper(blue) * 5) / 32;
    return brightness < kBlackBelow;
}

std::size_t logoRowSize(int width) {
    const std::size_t bytes = width > 0 ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
    return bytes * 2 + 20;
}

void encodeLogoRow(int logoNumber, int rowNumber, const std::uint8_t* black, int width, char* out) {
    static const char kHex[] = "0123456789ABCDEF";
    out = writeNumber(out, logoNumber);
    *out++ = '\t';
    out = writeNumber(out, rowNumber);
    *out++ = '\t';
    unsigned byte = 0;
    for (int x = 0; x < width; ++x) {
        if (black[x] != 0)
            byte |= 0x80u >> (x % 8);
        if (x % 8 == 7 || x == width - 1) {
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 0x0F];
            byte = 0;
        }
    }
    *out = '\0';
}

bool LogoRows::encode(const LogoPixels& pixels, int logoNumber) {
    rows_.clear();
    if (logoNumber < 1 || logoNumber > kLogoSlots || pixels.height < 1 ||
        pixels.height > kMaxLogoRows ||
        pixels.width < 1 ||
        pixels.black.size() <
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        return false;
    rows_.reserve(static_cast<std::size_t>(pixels.height));
    const std::size_t size = logoRowSize(pixels.width);
    for (int y = 0; y < pixels.height; ++y) {
        std::unique_ptr<char[]> text = rowAllocator(size);
        if (!text) {
            rows_.clear();
            return false;
        }
        encodeLogoRow(logoNumber, y + 1, pixels.row(y), pixels.width, text.get());
        rows_.push_back(std::move(text));
    }
    return true;
}

RowAllocator setRowAllocator(RowAllocator allocator) {
    const RowAllocator previous = rowAllocator;
    rowAllocator = allocator != nullptr ? allocator : &allocateRow;
    return previous;
}

} // namespace parvel
