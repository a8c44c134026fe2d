#pragma once
// The headers of a Windows bitmap file, read before any pixel is decoded: the
// picture's size and how many bytes its pixels take in the file, so that a
// hostile size is refused before anything is allocated and a file cut short
// is found before anything is decoded; and how its pixels are laid out (the
// palette, the bit fields), so that the decoder needs nothing else.
//
// Headers taken: the OS/2 1.x header (12 bytes, 16-bit sizes, palette entries
// of 3 bytes), the OS/2 2.x header (64 bytes, or its first 16), and the
// Windows headers of 40, 52, 56, 108 and 124 bytes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace parvel {

// The file header (14 bytes) and the largest info header (124 bytes).
constexpr std::size_t kBmpHeadSize = 14 + 124;

enum class BmpCoding {
    Plain,     // rows of 1, 4, 8 (palette), 16, 24 or 32 bits (bit fields)
    RunLength, // RLE8 or RLE4 (compression 1 and 2), bottom-up only
};

// Where one colour channel lies in a 16- or 32-bit pixel.
struct BmpChannel {
    std::uint32_t mask = 0; // 0: the pixel has no such channel
    int shift = 0;          // of the mask's lowest bit
    std::uint32_t max = 0;  // mask >> shift: the channel's full value
};

struct BmpInfo {
    int width = 0;
    int height = 0; // rows, whichever way they are stored
    bool topDown = false;
    int bitsPerPixel = 0;
    int compression = 0; // as the file has it: 0 none, 1 RLE8, 2 RLE4, 3 or 6 bit fields
    BmpCoding coding = BmpCoding::Plain;
    std::uint32_t headerSize = 0;

    // 1, 4 and 8 bits: the palette between the headers and the pixels.
    std::uint64_t paletteOffset = 0;
    int paletteEntries = 0; // those that are in the file (at most 2^bits)
    int paletteEntrySize = 4;

    // 16 and 32 bits: red, green, blue and alpha. Without bit fields, 5-5-5
    // and 8-8-8 with no alpha. Alpha only where the header declares it.
    BmpChannel channels[4];

    // Where the pixels start and the bytes they take; their sum is the least
    // size of a whole file (saturated, never wrapped).
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
    std::uint64_t rowBytes = 0; // plain rows, padded to 4 bytes
    std::uint64_t fileBytesNeeded() const;
};

// Reads the headers at the start of `head` (the first kBmpHeadSize bytes of
// the file, or the whole file when it is shorter). Nothing when they are not
// those of a bitmap that can be decoded: no "BM", an unknown or incomplete
// info header, a width or height of 0, a colour depth or compression that do
// not go together, bit fields that overlap, have gaps or leave the pixel,
// pixels that would start inside the headers.
std::optional<BmpInfo> parseBmpHeader(std::string_view head);

} // namespace parvel
