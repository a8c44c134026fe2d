// A bitmap file as the logo page and parvel-cli read it: its headers, the
// decoder over the whole file, and the row texts the printer would get.
// Whatever the bytes, the decoder refuses with 3013 or 3014 or gives a picture
// within the limits, the same one every time, whose rows decode back to it.

#include "service/bmp_decode.h"
#include "service/bmp_header.h"
#include "service/logo_bitmap.h"
#include "service/logo_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The widest picture both decoders are asked to accept; checkDecoder also requires every accepted
// picture to be at most this wide.
constexpr int kPrinterWidth = 384;

// Maps an upper-case hexadecimal digit to 0..15, so 'C' gives 12; any other byte aborts, which
// turns a lower-case or stray character in a row text into a fuzz crash.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    std::abort(); // only upper-case digits
}

// Aborting is how libFuzzer and the replay runner record the input as a failure.
void check(bool holds) {
    if (!holds)
        std::abort();
}

// Only the first kBmpHeadSize bytes go to the header parser; a refused header is fine, but an
// accepted one must have a positive size, a file size covering both the pixel offset and the pixel
// bytes, and a palette that ends before the pixels.
void checkHeader(std::string_view bytes) {
    const auto info = parvel::parseBmpHeader(bytes.substr(0, parvel::kBmpHeadSize));
    if (!info)
        return;
    check(info->width > 0 && info->height > 0 && info->fileBytesNeeded() >= info->pixelOffset &&
          info->fileBytesNeeded() >= info->pixelBytes);
    // The palette end is computed in 64 bits so a large entry size cannot wrap round and pass; for
    // example 256 entries of 4 bytes starting at 54 end at 1078, which must not exceed
    // pixelOffset.
    check(info->paletteEntries >= 0 && info->paletteEntries <= 256 &&
          info->paletteOffset + static_cast<std::uint64_t>(info->paletteEntries) *
                                    static_cast<std::uint64_t>(info->paletteEntrySize) <=
              info->pixelOffset);
}

void checkDecoder(std::string_view bytes) {
    // Decoding twice with the same limits must give the same fault and the same pixels, so the
    // decoder keeps no state between calls.
    const parvel::BmpPicture first = parvel::decodeBmp(bytes, kPrinterWidth, parvel::kMaxLogoRows);
    const parvel::BmpPicture again = parvel::decodeBmp(bytes, kPrinterWidth, parvel::kMaxLogoRows);
    check(first.fault == again.fault && first.width == again.width &&
          first.height == again.height && first.pixels == again.pixels);

    const parvel::LoadedLogo logo = parvel::decodeLogoBitmap(bytes, kPrinterWidth);
    // A refusal carries 3014 exactly when the fault is TooLarge and 3013 for every other fault,
    // reports the same fault decodeBmp gave, and keeps no pixels.
    if (logo.code != 0) {
        check(logo.code == (logo.fault == parvel::BmpFault::TooLarge ? 3014 : 3013));
        check(logo.fault == first.fault && logo.pixels.black.empty());
        return;
    }
    const parvel::LogoPixels& pixels = logo.pixels;
    // An accepted picture holds one flag per pixel, width times height, with width in
    // 1..kPrinterWidth and height in 1..kMaxLogoRows.
    check(first.fault == parvel::BmpFault::None && pixels.width == first.width &&
          pixels.height == first.height && pixels.width >= 1 && pixels.width <= kPrinterWidth &&
          pixels.height >= 1 && pixels.height <= parvel::kMaxLogoRows &&
          pixels.black.size() == first.pixels.size() &&
          first.pixels.size() == static_cast<std::size_t>(pixels.width) * pixels.height);
    // Each black flag must equal printsBlack of the decoded colour, so the logo loader applies no
    // threshold of its own.
    for (std::size_t i = 0; i < first.pixels.size(); ++i) {
        const parvel::BmpColour& c = first.pixels[i];
        check(pixels.black[i] == (parvel::printsBlack(c.red, c.green, c.blue, c.alpha) ? 1 : 0));
    }
    // What the printer gets is what was decoded.
    parvel::LogoRows rows;
    // Encoding into slot 1 and decoding the rows back at the known width must give the identical
    // picture.
    check(rows.encode(pixels, 1));
    const parvel::LogoPixels sent = parvel::logoPixelsFromRows(rows, pixels.width);
    check(sent.width == pixels.width && sent.height == pixels.height && sent.black == pixels.black);
}

// Pixels from the input: a width and a height, then one bit per pixel.
void checkRows(std::string_view bytes) {
    // Three bytes are needed for the width and height before any pixel bits.
    if (bytes.size() < 3)
        return;
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    parvel::LogoPixels pixels;
    // The first two bytes, low byte first, give a width of 1..400, so widths past kPrinterWidth
    // reach the encoder too; bytes 0x10 0x02 give 528 % 400 + 1 = 129.
    pixels.width = 1 + ((b(0) | b(1) << 8) % 400);
    pixels.height = 1 + b(2) % 6;
    // The third byte gives both the height (1..6) and the slot (1..kLogoSlots); a byte of 20 gives
    // height 3 and slot 1 + 3 % kLogoSlots.
    const int logo = 1 + b(2) / 6 % parvel::kLogoSlots;
    const std::string_view bits = bytes.substr(3);
    for (int i = 0; i < pixels.width * pixels.height; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) / 8;
        // Pixel i is bit i % 8 of byte i / 8, lowest bit first; pixels past the end of the input
        // are white.
        const bool black = at < bits.size() && (static_cast<std::uint8_t>(bits[at]) >> (i % 8) & 1);
        pixels.black.push_back(black ? 1 : 0);
    }
    parvel::LogoRows rows;
    // The encoder must accept every such picture and keep one row text per pixel row.
    check(rows.encode(pixels, logo) && rows.count() == pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        // Each row text starts with the slot and the row number counted from 1, each followed by a
        // tab.
        const std::string head = std::to_string(logo) + "\t" + std::to_string(y + 1) + "\t";
        const std::string text = rows.row(y);
        // Two hex digits per started byte of the row: width 129 needs 17 bytes, so 34 digits.
        const std::size_t digits = (static_cast<std::size_t>(pixels.width) + 7) / 8 * 2;
        check(text.size() == head.size() + digits && text.compare(0, head.size(), head) == 0 &&
              text.size() < parvel::logoRowSize(pixels.width));
        // Each digit carries four pixels, most significant bit first, so x = 5 is bit 2 of the
        // second digit; bits past the width up to the byte boundary must be clear.
        for (int x = 0; x < (pixels.width + 7) / 8 * 8; ++x) {
            const std::size_t digit = head.size() + static_cast<std::size_t>(x) / 4;
            const bool set = (hexValue(text[digit]) >> (3 - x % 4) & 1) != 0;
            const bool black = x < pixels.width && pixels.row(y)[x] != 0;
            check(set == black);
        }
    }
}

} // namespace

// All three checks read the same bytes, each ignoring what does not fit its own reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkHeader(bytes);
    checkDecoder(bytes);
    checkRows(bytes);
    return 0;
}
