#pragma once
// The headers of a Windows bitmap file, read before any pixel is decoded: the
// picture's size and how many bytes its pixels take in the file, so that a
// hostile size is refused before anything is allocated and a file cut short
// is found before a decoder fills the missing rows with whatever it likes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace parvel {

// The file header (14 bytes) and the largest info header (124 bytes).
constexpr std::size_t kBmpHeadSize = 14 + 124;

struct BmpInfo {
    int width = 0;
    int height = 0; // rows, whichever way they are stored
    bool topDown = false;
    int bitsPerPixel = 0;
    int compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    // Where the pixels start and the bytes they take; their sum is the least
    // size of a whole file (saturated, never wrapped).
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
    std::uint64_t fileBytesNeeded() const;
};

// Reads the headers at the start of `head` (the first kBmpHeadSize bytes of
// the file, or the whole file when it is shorter). Nothing when they are not
// those of a bitmap that can be decoded: no "BM", an unknown info header, a
// width or height of 0, a colour depth or compression that do not go
// together, pixels that would start inside the headers.
std::optional<BmpInfo> parseBmpHeader(std::string_view head);

} // namespace parvel
