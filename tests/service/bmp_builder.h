#pragma once
// Bitmap files built inside a test: any of the usual colour depths, stored
// bottom-up or top-down, with the colours the test chooses per pixel.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace parvel::test {

struct Rgb {
    std::uint8_t r, g, b;
};

struct BmpLayout {
    int width = 1;
    int height = 1;
    int bits = 24;        // 1, 4, 8, 24 or 32
    bool topDown = false; // a negative height in the header
    // 1, 4 and 8 bits: the palette, in index order (at most 2^bits entries).
    std::vector<Rgb> palette;
    // The header's claim, when a test wants it to lie.
    int claimedWidth = 0;
    int claimedHeight = 0;
};

// `pixel(x, y)` (y from the top) gives a palette index for 1, 4 and 8 bits and
// is an index into `colours` for 24 and 32 bits.
inline std::string buildBmp(const BmpLayout& layout, const std::vector<Rgb>& colours,
                            const std::function<int(int x, int y)>& pixel) {
    auto put = [](std::string& out, std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    const bool indexed = layout.bits <= 8;
    const std::size_t paletteBytes = indexed ? layout.palette.size() * 4 : 0;
    const std::size_t stride =
        (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bits) + 31) / 32 * 4;
    const std::size_t offset = 54 + paletteBytes;
    std::string file(offset + stride * static_cast<std::size_t>(layout.height), '\0');
    file[0] = 'B';
    file[1] = 'M';
    put(file, 2, static_cast<std::uint32_t>(file.size()), 4);
    put(file, 10, static_cast<std::uint32_t>(offset), 4);
    put(file, 14, 40, 4);
    const int width = layout.claimedWidth != 0 ? layout.claimedWidth : layout.width;
    const int height = layout.claimedHeight != 0 ? layout.claimedHeight : layout.height;
    put(file, 18, static_cast<std::uint32_t>(width), 4);
    put(file, 22, static_cast<std::uint32_t>(layout.topDown ? -height : height), 4);
    put(file, 26, 1, 2);
    put(file, 28, static_cast<std::uint32_t>(layout.bits), 2);
    put(file, 46, indexed ? static_cast<std::uint32_t>(layout.palette.size()) : 0, 4);
    for (std::size_t i = 0; indexed && i < layout.palette.size(); ++i) {
        file[54 + 4 * i] = static_cast<char>(layout.palette[i].b);
        file[54 + 4 * i + 1] = static_cast<char>(layout.palette[i].g);
        file[54 + 4 * i + 2] = static_cast<char>(layout.palette[i].r);
    }
    for (int y = 0; y < layout.height; ++y) {
        const int stored = layout.topDown ? y : layout.height - 1 - y;
        char* row = file.data() + offset + stride * static_cast<std::size_t>(stored);
        for (int x = 0; x < layout.width; ++x) {
            const int value = pixel(x, y);
            if (indexed) {
                const int perByte = 8 / layout.bits;
                const int shift = 8 - layout.bits * (x % perByte + 1);
                row[x / perByte] = static_cast<char>(static_cast<unsigned char>(row[x / perByte]) |
                                                     (value << shift));
            } else {
                const Rgb& c = colours[static_cast<std::size_t>(value)];
                char* p = row + x * (layout.bits / 8);
                p[0] = static_cast<char>(c.b);
                p[1] = static_cast<char>(c.g);
                p[2] = static_cast<char>(c.r);
                // A 32-bit pixel's fourth byte stays 0, as many programs write it.
            }
        }
    }
    return file;
}

} // namespace parvel::test
