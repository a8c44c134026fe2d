#pragma once
// Bitmap files made by the tests, one per kind of file a technician may be
// given, each with the colours its pixels must decode to; and files that must
// be refused, each with the reason. Nothing here decodes: the expected pixels
// come from how a file was made (a colour per palette index, a value per
// channel, runs painted one by one), so the decoder is checked against an
// account of its own.

#include "service/bmp_decode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace parvel::test {

enum class BmpHeaderKind {
    Os2Core,  // 12 bytes, 16-bit sizes, palette entries of 3 bytes
    Os2Short, // 16 bytes, the first fields of the OS/2 2.x header
    Os2,      // 64 bytes
    Info,     // 40 bytes; bit fields follow it
    InfoV2,   // 52 bytes, with the colour masks
    InfoV3,   // 56 bytes, with an alpha mask too
    InfoV4,   // 108 bytes
    InfoV5,   // 124 bytes
};

// A file from its parts, written as they are: nothing is checked.
struct BmpParts {
    BmpHeaderKind header = BmpHeaderKind::Info;
    int width = 1;
    int height = 1; // negative: top-down
    int bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<BmpColour> palette;
    // Red, green, blue, alpha: in the header from 52 bytes on, after the
    // 40-byte header with compression 3 (three of them) or 6 (all four).
    std::array<std::uint32_t, 4> masks{};
    std::size_t gap = 0; // bytes between the palette and the pixels
    std::string pixels;
    std::optional<std::uint32_t> pixelOffset; // in place of the real one
};
std::string bmpFile(const BmpParts& parts);

// Rows of `bits` per pixel from the bottom (top-down when `topDown`), padded
// to 4 bytes. `sample(x, y)`, y from the top: a palette index, a 16- or
// 32-bit pixel, or 0xRRGGBB for 24 bits.
std::string bmpRows(int width, int height, int bits, bool topDown,
                    const std::function<std::uint32_t(int x, int y)>& sample);

// A 24-bit picture (the commonest file) of the colours `colour(x, y)` gives.
std::string bmp24(int width, int height, const std::function<BmpColour(int x, int y)>& colour,
                  bool topDown = false);

struct BmpSample {
    std::string name;
    std::string file;
    int width = 0;
    int height = 0;
    std::vector<BmpColour> pixels; // top row first
};
inline void PrintTo(const BmpSample& s, std::ostream* os) {
    *os << s.name;
}

// One well-formed file per kind: every header, every depth, run lengths with
// their codes, bit fields of every width, alpha, a palette in a 24-bit file,
// a gap before the pixels, top-down and bottom-up. None is wider than 384.
std::vector<BmpSample> bmpCorpus();

struct BmpRefusal {
    std::string name;
    std::string file;
    BmpFault fault; // for a printer 384 pixels wide
};
inline void PrintTo(const BmpRefusal& r, std::ostream* os) {
    *os << r.name;
}

// Files that must be refused, for a printer 384 pixels wide.
std::vector<BmpRefusal> bmpRefusals();

} // namespace parvel::test
