/*
 * Converts black-and-white pixels into the printer's row texts and back. printsBlack decides each
 * pixel by brightness over white paper. LogoRows::encode allocates one text of logoRowSize bytes
 * per row through a replaceable allocator and fills it with encodeLogoRow as "logo\trow\thex".
 * logoPixelsFromRows decodes those same texts so the preview shows exactly what is sent, and
 * logoMemoryBytes counts packed bytes per picture.
 */
#include "service/logo_rows.h"

#include <charconv>
#include <new>

namespace parvel {

namespace {

std::unique_ptr<char[]> allocateRow(std::size_t size) {
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

// setRowAllocator can replace this; a null return makes encode fail.
RowAllocator rowAllocator = &allocateRow;

char* writeNumber(char* out, int value) {
    // Room for any int: the caller's buffer has 20 bytes for both numbers.
    return std::to_chars(out, out + 11, value).ptr;
}

} // namespace

bool printsBlack(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    // Blends a channel over white: alpha 0 gives 255 and alpha 255 gives the channel itself. For
    // example, channel 0 at alpha 128 gives (0 + 255 × 127) / 255 = 127.
    auto overPaper = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha)) / 255; };
    // The weights add up to 32, so brightness stays within 0..255. Pure opaque red gives 255 × 11
    // / 32 = 87.
    const int brightness = (overPaper(red) * 11 + overPaper(green) * 16 + overPaper(blue) * 5) / 32;
    return brightness < kBlackBelow;
}

std::size_t logoRowSize(int width) {
    // Pixels are packed eight to a byte and each byte takes two hex digits; 20 more bytes hold
    // both numbers, the two tabs and the terminator. Width 300 gives 38 bytes, so 96.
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
        // The leftmost pixel of each group of eight goes into bit 0x80.
        if (black[x] != 0)
            byte |= 0x80u >> (x % 8);
        // A byte is flushed every eighth pixel and at the last one, so the final partial byte is
        // padded with zero bits. Width 10 gives two bytes, the second holding pixels 8 and 9 in
        // 0x80 and 0x40.
        if (x % 8 == 7 || x == width - 1) {
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 0x0F];
            byte = 0;
        }
    }
    *out = '\0';
}

bool LogoRows::encode(const LogoPixels& pixels, int logoNumber) {
    // Cleared first, so a refused or failed encode leaves no rows behind.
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
        // One failed allocation discards every row made so far.
        if (!text) {
            rows_.clear();
            return false;
        }
        // Row numbers in the text start at 1.
        encodeLogoRow(logoNumber, y + 1, pixels.row(y), pixels.width, text.get());
        rows_.push_back(std::move(text));
    }
    return true;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The pixels of one row text into `out` (width bytes); false when the text
// is not a row of that width.
bool decodeRow(const char* text, int width, std::uint8_t* out) {
    int tabs = 0;
    // Skips the logo and row numbers without checking them.
    while (*text != '\0' && tabs < 2)
        tabs += *text++ == '\t' ? 1 : 0;
    if (tabs < 2)
        return false;
    const int bytes = (width + 7) / 8;
    for (int i = 0; i < bytes; ++i) {
        const int high = hexDigit(text[0]);
        // Only uppercase hex is accepted, which is what encodeLogoRow writes.
        const int low = high < 0 ? -1 : hexDigit(text[1]);
        if (low < 0)
            return false;
        text += 2;
        const int byte = high << 4 | low;
        for (int bit = 0; bit < 8 && i * 8 + bit < width; ++bit)
            out[i * 8 + bit] = (byte & (0x80 >> bit)) != 0 ? 1 : 0;
    }
    // Any characters after the expected digits make the row invalid.
    return *text == '\0';
}

} // namespace

LogoPixels logoPixelsFromRows(const LogoRows& rows, int width) {
    LogoPixels pixels;
    // Bad input, or any row that fails to decode, yields an empty picture with width and height 0.
    if (width < 1 || rows.count() < 1)
        return pixels;
    pixels.black.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows.count()));
    for (int y = 0; y < rows.count(); ++y) {
        if (!decodeRow(rows.row(y),
                       width,
                       pixels.black.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width)))
            return {};
    }
    pixels.width = width;
    pixels.height = rows.count();
    return pixels;
}

std::int64_t logoMemoryBytes(int width, int height) {
    if (width < 1 || height < 1)
        return 0;
    // Rounds the width up to whole bytes; for example, 300 × 40 gives 38 × 40 = 1520.
    return (static_cast<std::int64_t>(width) + 7) / 8 * height;
}

RowAllocator setRowAllocator(RowAllocator allocator) {
    const RowAllocator previous = rowAllocator;
    // A null argument restores the default. The previous allocator is returned so a caller can put
    // it back.
    rowAllocator = allocator != nullptr ? allocator : &allocateRow;
    return previous;
}

} // namespace parvel
