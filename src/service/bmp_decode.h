#pragma once
// The pixels of a Windows bitmap file, decoded the same way wherever a logo
// is made: palettes of 1, 4 and 8 bits, RLE8 and RLE4 with their delta and
// end-of-line codes, 16, 24 and 32 bits with and without bit fields, every
// header bmp_header.h reads, stored bottom-up or top-down, from the offset the
// file gives. A channel of n bits is scaled to 0-255 as v × 255 / (2^n - 1),
// rounded, so that 31 of 5 bits is full 255.
//
// Nothing is guessed: a palette index beyond the palette, a run or a delta
// that leaves the picture and a file shorter than its pixels are refused.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace parvel {

struct BmpColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255; // 0 fully transparent; below 255 only where the header has alpha

    friend bool operator==(const BmpColour&, const BmpColour&) = default;
};

// A pixel that run lengths skip (by a delta, an end of line or the end of the
// picture) has no colour: it is transparent.
constexpr BmpColour kBmpSkipped{0, 0, 0, 0};

enum class BmpFault {
    None,
    Headers,      // not a bitmap this decoder takes
    TooLarge,     // the headers' size is beyond the caller's limits
    Short,        // the file ends before its pixels do
    PaletteIndex, // a pixel names a colour the palette does not have
    RunOutside,   // a run or a delta leaves the picture
    RunUnended,   // the run lengths stop before the picture's last row
};

struct BmpPicture {
    BmpFault fault = BmpFault::None;
    // The size the headers give, also when the picture is refused for it.
    int width = 0;
    int height = 0;
    std::vector<BmpColour> pixels; // width × height, top row first; empty unless fault is None
};

// Decodes a whole file. The size is checked against `maxWidth` × `maxHeight`
// right after the headers, before the file's length and before anything is
// allocated.
BmpPicture decodeBmp(std::string_view file, int maxWidth, int maxHeight);

// The same, row by row: `sink` gets each row once (y from the top, `width`
// colours), in the file's order; after a fault the rows it got are no picture.
// `width` and `height` are the headers' size.
using BmpRowSink = std::function<void(int y, const BmpColour* row)>;
BmpFault decodeBmpRows(std::string_view file, int maxWidth, int maxHeight, int& width, int& height,
                       const BmpRowSink& sink);

} // namespace parvel
