/*
 * Builds bitmap files byte by byte for decoder tests, pairing each valid file with the pixels it
 * must decode to and each broken one with the fault it must be refused for. The helpers parts,
 * withFields and withPalette fill in a BmpParts. indexed, fields, truecolour and runLengths then
 * encode the pixels through bmpRows or rleStream, and they compute the expected colours separately
 * from the same per-pixel functions, not by decoding the bytes. bmpFile lays out the 14-byte file
 * header, the DIB header, any masks, the palette, an optional gap and the pixel bytes. Expected
 * pixels always run from the top row down, left to right, whichever way the file stores its rows.
 */
#include "bmp_corpus.h"

#include <cmath>

namespace parvel::test {

namespace {

// Writes the low byte first, so put(out, 0x0200, 2) appends 00 02.
void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Gives the length each header kind declares in its leading size field; bmpFile pads or cuts the
// header to exactly this many bytes.
std::uint32_t headerSize(BmpHeaderKind kind) {
    switch (kind) {
    case BmpHeaderKind::Os2Core:
        return 12;
    case BmpHeaderKind::Os2Short:
        return 16;
    case BmpHeaderKind::Os2:
        return 64;
    case BmpHeaderKind::Info:
        return 40;
    case BmpHeaderKind::InfoV2:
        return 52;
    case BmpHeaderKind::InfoV3:
        return 56;
    case BmpHeaderKind::InfoV4:
        return 108;
    case BmpHeaderKind::InfoV5:
        return 124;
    }
    return 0;
}

// v of a channel whose full value is `max`, as 0-255: v × 255 / max rounded.
// (max is odd, so v × 255 / max never ends in exactly one half.)
std::uint8_t scale(std::uint64_t v, std::uint64_t max) {
    // For a 5-bit channel with max 31 and v 16: 16 × 255 / 31 ≈ 131.6, which rounds to 132.
    return static_cast<std::uint8_t>(
        std::lround(static_cast<double>(v) * 255.0 / static_cast<double>(max)));
}

// The colours every kind of file is drawn in: what prints black, what white,
// and the colours either side of half brightness.
const std::vector<BmpColour> kInks = {
    {255, 255, 255, 255}, {0, 0, 0, 255},       {255, 0, 0, 255},
    {255, 255, 0, 255},   {0, 255, 0, 255},     {0, 255, 8, 255},
    {0, 0, 255, 255},     {128, 128, 128, 255}, {127, 127, 127, 255},
};

std::vector<BmpColour> paletteOf(int entries) {
    std::vector<BmpColour> palette;
    for (int i = 0; i < entries; ++i) {
        // The first nine entries are kInks. Later entries are computed and wrap at 256 through the
        // casts, so entry 9 is (77, 91, 228).
        if (i < static_cast<int>(kInks.size()))
            palette.push_back(kInks[static_cast<std::size_t>(i)]);
        else
            palette.push_back({static_cast<std::uint8_t>(i * 37),
                               static_cast<std::uint8_t>(i * 91 + 40),
                               static_cast<std::uint8_t>(i * 53 + 7), 255});
    }
    return palette;
}

// A palette of `entries` colours, with its count where the header has one.
void setPalette(BmpParts& parts, int entries) {
    parts.palette = paletteOf(entries);
    // The 12- and 16-byte headers end before the colours-used field, so their palette length can
    // only follow from where the pixels start.
    const bool counted =
        parts.header != BmpHeaderKind::Os2Core && parts.header != BmpHeaderKind::Os2Short;
    // A count already set is kept. A palette filling all 2^bits entries leaves the count at 0; 20
    // entries at 8 bits write 20.
    if (counted && parts.coloursUsed == 0 && entries < 1 << parts.bits)
        parts.coloursUsed = static_cast<std::uint32_t>(entries);
}

// A pattern that puts every colour at every bit position of a byte.
int patternIndex(int x, int y, int entries) {
    // At x 5, y 3 this gives 5 + 9 + 15 = 29, which is index 9 in a ten-colour palette.
    return (x + 3 * y + x * y) % entries;
}

BmpSample sample(std::string name, const BmpParts& parts, int height) {
    // The sample always gets the positive height; only the file keeps the sign that marks top-down
    // rows.
    return {std::move(name), bmpFile(parts), parts.width, height, {}};
}

// A palette picture: `entries` colours, the pattern's index at each pixel.
BmpSample indexed(std::string name, BmpParts parts, int entries) {
    const bool topDown = parts.height < 0;
    const int height = std::abs(parts.height);
    setPalette(parts, entries);
    // The file gets palette indices. The expected pixels get the colours those indices name, both
    // taken from patternIndex, so the two cannot drift apart.
    parts.pixels = bmpRows(parts.width, height, parts.bits, topDown, [&](int x, int y) {
        return static_cast<std::uint32_t>(patternIndex(x, y, entries));
    });
    BmpSample s = sample(std::move(name), parts, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < parts.width; ++x)
            s.pixels.push_back(
                parts.palette[static_cast<std::size_t>(patternIndex(x, y, entries))]);
    return s;
}

struct Field {
    std::uint32_t mask;
    int shift;
    std::uint64_t max;
};
// shift counts the mask's trailing zero bits, and max is the mask moved down by that many: 0x07E0
// gives shift 5 and max 63. A zero mask returns early because the loop below would never stop on
// it.
Field field(std::uint32_t mask) {
    if (mask == 0)
        return {0, 0, 0};
    int shift = 0;
    while ((mask >> shift & 1) == 0)
        ++shift;
    return {mask, shift, mask >> shift};
}

// A 16- or 32-bit picture: each pixel's channels by `channels` (red, green,
// blue, alpha; alpha 0 for none), as the file must be read whatever it
// writes. Bits of no channel hold noise, which must not count.
BmpSample fields(std::string name, BmpParts parts, const std::array<std::uint32_t, 4>& channels) {
    const bool topDown = parts.height < 0;
    const int height = std::abs(parts.height);
    std::uint32_t used = 0;
    for (std::uint32_t mask : channels)
        used |= mask;
    // A 32-bit pixel keeps all its bits; narrower ones keep the low `bits` bits, 0xFFFF for 16.
    const std::uint64_t pixelMask = parts.bits == 32 ? 0xFFFFFFFFull : (1ull << parts.bits) - 1;
    // Per pixel: the value of each channel; (0, 0) all full, (1, 0) all zero,
    // alpha of every third pixel zero.
    auto value = [](int x, int y, int c, std::uint64_t max) -> std::uint64_t {
        if (y == 0 && x < 2)
            return x == 0 ? max : 0;
        // For alpha, (x + y) % 3 of 0 gives 0 and 1 gives full; only 2 falls through to the
        // pattern.
        if (c == 3 && (x + y) % 3 != 2)
            return (x + y) % 3 == 0 ? 0 : max;
        // Taken modulo max + 1, so every value fits its field; adding c × 59 makes the channels of
        // one pixel differ.
        return (static_cast<std::uint64_t>(x) * 37 + static_cast<std::uint64_t>(y) * 101 +
                static_cast<std::uint64_t>(c) * 59 + static_cast<std::uint64_t>(x * y) * 13) %
               (max + 1);
    };
    parts.pixels = bmpRows(parts.width, height, parts.bits, topDown, [&](int x, int y) {
        // Noise from x and y, cleared wherever any channel mask has a bit and cut to the pixel's
        // width, so the only set bits outside the channels are noise that the decoder must ignore.
        std::uint64_t pixel = (static_cast<std::uint64_t>(x) * 0x9E3779B1u +
                               static_cast<std::uint64_t>(y) * 0x85EBCA77u) &
                              ~static_cast<std::uint64_t>(used) & pixelMask;
        for (int c = 0; c < 4; ++c) {
            const Field f = field(channels[static_cast<std::size_t>(c)]);
            if (f.mask != 0)
                pixel |= value(x, y, c, f.max) << f.shift;
        }
        return static_cast<std::uint32_t>(pixel);
    });
    BmpSample s = sample(std::move(name), parts, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < parts.width; ++x) {
            // A channel without a mask reads as 0, and alpha without a mask reads as 255.
            std::array<std::uint8_t, 4> c{0, 0, 0, 255};
            for (int i = 0; i < 4; ++i) {
                const Field f = field(channels[static_cast<std::size_t>(i)]);
                if (f.mask != 0)
                    c[static_cast<std::size_t>(i)] = scale(value(x, y, i, f.max), f.max);
            }
            s.pixels.push_back({c[0], c[1], c[2], c[3]});
        }
    return s;
}

BmpColour rgbAt(int x, int y) {
    return {static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * 5 + y * 71),
            static_cast<std::uint8_t>(x * y * 29 + 3), 255};
}

// A 24-bit picture; `parts` says everything but the pixels.
BmpSample truecolour(std::string name, BmpParts parts) {
    const bool topDown = parts.height < 0;
    const int height = std::abs(parts.height);
    parts.bits = 24;
    parts.pixels = bmpRows(parts.width, height, 24, topDown, [](int x, int y) {
        const BmpColour c = rgbAt(x, y);
        // Packed as red << 16 | green << 8 | blue, which bmpRows writes out as blue, green, red.
        return static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
    });
    BmpSample s = sample(std::move(name), parts, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < parts.width; ++x)
            s.pixels.push_back(rgbAt(x, y));
    return s;
}

// Run lengths as a script: the file's bytes and, painted step by step, the
// picture they make.
struct RleOp {
    // Each kind becomes one piece of the stream in rleStream and one painting step in runLengths.
    // Bytes keeps count 0 and so paints nothing.
    enum Kind { Run, Literal, Delta, Eol, Eob, Bytes } kind;
    int count = 0;
    // Run: one value (RLE8) or two alternating (RLE4); Bytes: written as they are.
    std::vector<int> indices;
    int dx = 0;
    int dy = 0;
};
// b matters only for 4-bit runs, where it fills the low nibble of the value byte.
RleOp run(int count, int a, int b = 0) {
    return {RleOp::Run, count, {a, b}};
}
RleOp literal(std::vector<int> indices) {
    return {RleOp::Literal, static_cast<int>(indices.size()), std::move(indices)};
}
RleOp delta(int dx, int dy) {
    return {RleOp::Delta, 0, {}, dx, dy};
}
RleOp bytes(std::vector<int> values) {
    return {RleOp::Bytes, 0, std::move(values)};
}
const RleOp kEol{RleOp::Eol};
const RleOp kEob{RleOp::Eob};

std::string rleStream(const std::vector<RleOp>& ops, bool four) {
    std::string out;
    for (const RleOp& op : ops) {
        switch (op.kind) {
        // Writes a count byte, then a value byte. In 4-bit mode the two indices share that byte,
        // the first one in the high nibble.
        case RleOp::Run:
            put(out, static_cast<std::uint32_t>(op.count), 1);
            put(out,
                static_cast<std::uint32_t>(four ? op.indices[0] << 4 | op.indices[1]
                                                : op.indices[0]),
                1);
            break;
        // Writes escape 00, the count, then the indices, and adds a zero byte when the indices
        // take an odd number of bytes. An 8-bit literal of 0, 1, 2 writes 00 03 00 01 02 00; in
        // 4-bit mode it writes 00 03 01 20 with no pad.
        case RleOp::Literal: {
            put(out, 0, 1);
            put(out, static_cast<std::uint32_t>(op.count), 1);
            std::string bytes;
            for (int i = 0; i < op.count; ++i) {
                const auto index =
                    static_cast<std::uint32_t>(op.indices[static_cast<std::size_t>(i)]);
                if (!four)
                    put(bytes, index, 1);
                else if (i % 2 == 0)
                    put(bytes, index << 4, 1);
                else
                    bytes.back() =
                        static_cast<char>(static_cast<unsigned char>(bytes.back()) | index);
            }
            out += bytes;
            if (bytes.size() % 2 != 0)
                put(out, 0, 1);
            break;
        }
        case RleOp::Delta:
            // Writes the 00 02 escape, then dx and dy as one byte each.
            put(out, 0x0200, 2);
            put(out, static_cast<std::uint32_t>(op.dx), 1);
            put(out, static_cast<std::uint32_t>(op.dy), 1);
            break;
        case RleOp::Eol:
            // 00 00 ends a line, and 00 01 (Eob below) ends the picture.
            put(out, 0, 2);
            break;
        case RleOp::Eob:
            put(out, 0x0100, 2);
            break;
        case RleOp::Bytes:
            // Copied as they are, with no escape or padding, so a stream can be cut off or
            // malformed on purpose.
            for (int value : op.indices)
                put(out, static_cast<std::uint32_t>(value), 1);
            break;
        }
    }
    return out;
}

BmpParts rleParts(BmpParts parts, int entries, const std::vector<RleOp>& ops) {
    // Compression 2 for 4-bit indices and 1 otherwise. sizeImage below is the stream's byte
    // length.
    parts.compression = parts.bits == 4 ? 2 : 1;
    setPalette(parts, entries);
    parts.pixels = rleStream(ops, parts.bits == 4);
    parts.sizeImage = static_cast<std::uint32_t>(parts.pixels.size());
    return parts;
}

BmpSample runLengths(std::string name, BmpParts parts, int entries, const std::vector<RleOp>& ops) {
    const bool four = parts.bits == 4;
    parts = rleParts(parts, entries, ops);
    BmpSample s = sample(std::move(name), parts, parts.height);
    // Every pixel starts as kBmpSkipped, so the ones the script never reaches keep that value.
    // parts.height must be positive here.
    s.pixels.assign(static_cast<std::size_t>(parts.width) * static_cast<std::size_t>(parts.height),
                    kBmpSkipped);
    int x = 0;
    int y = 0; // from the bottom
    auto paint = [&](int index) {
        // Row y, counted from the bottom, lands at row height - 1 - y of the top-first expected
        // pixels. x moves one step after each paint.
        s.pixels[static_cast<std::size_t>(parts.height - 1 - y) *
                     static_cast<std::size_t>(parts.width) +
                 static_cast<std::size_t>(x++)] = parts.palette[static_cast<std::size_t>(index)];
    };
    // Ops after Eob are never painted.
    for (const RleOp& op : ops) {
        if (op.kind == RleOp::Eob)
            break;
        if (op.kind == RleOp::Eol) {
            x = 0;
            ++y;
        } else if (op.kind == RleOp::Delta) {
            x += op.dx;
            y += op.dy;
        } else {
            for (int i = 0; i < op.count; ++i)
                paint(op.kind == RleOp::Literal
                          ? op.indices[static_cast<std::size_t>(i)]
                          : op.indices[four ? static_cast<std::size_t>(i % 2) : 0]);
        }
    }
    return s;
}

std::vector<int> counting(int from, int count, int entries) {
    std::vector<int> indices;
    for (int i = 0; i < count; ++i)
        indices.push_back((from + i) % entries);
    return indices;
}

// 13 × 7 from the bottom: runs, literals of odd and even length (padded to a
// word), a delta across a row boundary, short rows ended early, and the top
// row never reached.
std::vector<RleOp> rleScript(int entries) {
    // Row 0 is one 13-pixel run, and row 1 is 5 + 3 + 5 pixels. Row 2 is a 4-pixel literal, after
    // which the delta moves from x 4, y 2 to x 7, y 3, where 6 run pixels fill x 7 to 12. Row 4 is
    // a 13-pixel literal, and row 5 has 2 + 5 pixels with x 7 to 12 left blank. The last Eol
    // reaches row 6, which Eob leaves untouched.
    return {run(13, 1, 2),
            kEol,
            run(5, 3, 4),
            literal(counting(0, 3, entries)),
            run(5, 5, 6),
            kEol,
            literal(counting(4, 4, entries)),
            delta(3, 1),
            run(6, 7, 8),
            kEol,
            literal(counting(2, 13, entries)),
            kEol,
            run(2, 8, 0),
            literal(counting(5, 5, entries)),
            kEol,
            kEob};
}

BmpParts parts(BmpHeaderKind header, int width, int height, int bits) {
    BmpParts p;
    p.header = header;
    p.width = width;
    p.height = height;
    p.bits = bits;
    return p;
}

BmpParts withFields(BmpParts p, std::uint32_t compression, std::array<std::uint32_t, 4> masks) {
    p.compression = compression;
    p.masks = masks;
    return p;
}

BmpParts withPalette(BmpParts p, std::uint32_t coloursUsed, std::size_t gap = 0) {
    p.coloursUsed = coloursUsed;
    p.gap = gap;
    return p;
}

using H = BmpHeaderKind;

// Masks are in red, green, blue, alpha order, and a zero alpha mask means the pixel has no alpha.
constexpr std::array<std::uint32_t, 4> k555{0x7C00, 0x03E0, 0x001F, 0};
constexpr std::array<std::uint32_t, 4> k565{0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<std::uint32_t, 4> k888{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
constexpr std::array<std::uint32_t, 4> k8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

} // namespace

std::string bmpRows(int width, int height, int bits, bool topDown,
                    const std::function<std::uint32_t(int x, int y)>& sample) {
    // Rows pad to whole four-byte words. 13 pixels at 24 bits use 39 bytes, and (312 + 31) / 32 ×
    // 4 gives a 40-byte stride; at 1 bit, 13 pixels take a 4-byte row.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    // Zero-filled, so padding stays zero and sub-byte pixels can be ORed in.
    std::string out(stride * static_cast<std::size_t>(height), '\0');
    for (int stored = 0; stored < height; ++stored) {
        // A bottom-up file stores the picture's last row first, so stored row 0 holds y = height -
        // 1.
        const int y = topDown ? stored : height - 1 - stored;
        char* row = out.data() + stride * static_cast<std::size_t>(stored);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = sample(x, y);
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel goes in the highest bits: at 4 bits, x 0 shifts by 4 and x 1
                // by 0. v must fit in `bits` bits, since it is ORed in without a mask.
                const int shift = 8 - bits * (x % perByte + 1);
                row[x / perByte] =
                    static_cast<char>(static_cast<unsigned char>(row[x / perByte]) | v << shift);
            } else if (bits == 24) {
                row[3 * x] = static_cast<char>(v & 0xFF);
                row[3 * x + 1] = static_cast<char>(v >> 8 & 0xFF);
                row[3 * x + 2] = static_cast<char>(v >> 16 & 0xFF);
            } else {
                // 16- and 32-bit pixels are little-endian, bits / 8 bytes each.
                for (int i = 0; i < bits / 8; ++i)
                    row[bits / 8 * x + i] = static_cast<char>(v >> (8 * i) & 0xFF);
            }
        }
    }
    return out;
}

std::string bmpFile(const BmpParts& parts) {
    const std::uint32_t size = headerSize(parts.header);
    std::string dib;
    put(dib, size, 4);
    // The 12-byte header holds width and height in two bytes each; every other kind uses four
    // bytes.
    if (parts.header == H::Os2Core) {
        put(dib, static_cast<std::uint32_t>(parts.width), 2);
        put(dib, static_cast<std::uint32_t>(parts.height), 2);
        put(dib, 1, 2);
        put(dib, static_cast<std::uint32_t>(parts.bits), 2);
    } else {
        put(dib, static_cast<std::uint32_t>(parts.width), 4);
        put(dib, static_cast<std::uint32_t>(parts.height), 4);
        put(dib, 1, 2);
        put(dib, static_cast<std::uint32_t>(parts.bits), 2);
        // Headers of 40 bytes or more carry compression, image size, two 2835 fields, colours used
        // and a zero.
        if (size >= 40) {
            put(dib, parts.compression, 4);
            put(dib, parts.sizeImage, 4);
            put(dib, 2835, 4);
            put(dib, 2835, 4);
            put(dib, parts.coloursUsed, 4);
            put(dib, 0, 4);
        }
        // InfoV2 holds three masks and InfoV3 or larger holds four; the 64-byte Os2 header holds
        // none, though its size passes the test.
        if (size >= 52 && parts.header != H::Os2)
            for (std::size_t i = 0; i < (size >= 56 ? 4u : 3u); ++i)
                put(dib, parts.masks[i], 4);
        if (size >= 108)
            put(dib, 0x73524742, 4); // "sRGB"
    }
    // Zero-fills the rest of the declared header size.
    dib.resize(size, '\0');
    // On a plain 40-byte header the masks follow the header: three for compression 3, four for
    // compression 6.
    if (parts.header == H::Info && (parts.compression == 3 || parts.compression == 6))
        for (std::size_t i = 0; i < (parts.compression == 6 ? 4u : 3u); ++i)
            put(dib, parts.masks[i], 4);
    // Palette entries are written blue, green, red, plus a zero byte except under the 12-byte
    // header, so 252 entries there take 756 bytes.
    for (const BmpColour& c : parts.palette) {
        put(dib, static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue), 3);
        if (parts.header != H::Os2Core)
            put(dib, 0, 1);
    }
    // The gap's zero bytes come after the palette, and the offset below counts them, so the header
    // still points at the pixels.
    dib.append(parts.gap, '\0');
    std::string file = "BM";
    // The 16 × 8 rgb24 used in bmpRefusals gets offset 54 and file size 54 + 384 = 438.
    const auto offset = static_cast<std::uint32_t>(14 + dib.size());
    put(file, static_cast<std::uint32_t>(offset + parts.pixels.size()), 4);
    put(file, 0, 4);
    // A pixelOffset that is set overrides the computed offset, so a broken file can point
    // anywhere.
    put(file, parts.pixelOffset.value_or(offset), 4);
    return file + dib + parts.pixels;
}

std::string bmp24(int width, int height, const std::function<BmpColour(int x, int y)>& colour,
                  bool topDown) {
    // Top-down rows are marked only by the negative height in the header; the rows themselves are
    // written top first.
    BmpParts p = parts(H::Info, width, topDown ? -height : height, 24);
    p.pixels = bmpRows(width, height, 24, topDown, [&](int x, int y) {
        const BmpColour c = colour(x, y);
        return static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
    });
    return bmpFile(p);
}

std::vector<BmpSample> bmpCorpus() {
    return {
        indexed("pal1", parts(H::Info, 13, 7, 1), 2),
        indexed("pal1_topdown", parts(H::Info, 13, -7, 1), 2),
        indexed("pal1_widest_row", parts(H::Info, 384, 3, 1), 2),
        indexed("pal1_os2_core", parts(H::Os2Core, 13, 7, 1), 2),
        indexed("pal4", parts(H::Info, 13, 7, 4), 16),
        indexed("pal4_nine_colours", withPalette(parts(H::Info, 9, 5, 4), 9), 9),
        indexed("pal4_os2_short", parts(H::Os2Short, 13, 7, 4), 16),
        indexed("pal8", parts(H::Info, 33, 8, 8), 256),
        indexed("pal8_twenty_colours", withPalette(parts(H::Info, 13, 7, 8), 20), 20),
        indexed("pal8_topdown", withPalette(parts(H::Info, 13, -7, 8), 20), 20),
        indexed("pal8_gap", withPalette(parts(H::Info, 13, 7, 8), 20, 37), 20),
        // The palette's end is where the pixels start: 252 entries, not 256.
        indexed("pal8_os2_core_252", parts(H::Os2Core, 33, 8, 8), 252),
        indexed("pal8_os2", parts(H::Os2, 13, 7, 8), 256),
        indexed("pal8_v5", withPalette(parts(H::InfoV5, 13, 7, 8), 20), 20),
        runLengths("rle8", parts(H::Info, 13, 7, 8), 20, rleScript(20)),
        runLengths("rle8_os2", parts(H::Os2, 13, 7, 8), 20, rleScript(20)),
        runLengths("rle4", parts(H::Info, 13, 7, 4), 16, rleScript(16)),
        runLengths("rle4_os2", parts(H::Os2, 13, 7, 4), 16, rleScript(16)),
        fields("rgb16_555", parts(H::Info, 13, 7, 16), k555),
        fields("rgb16_565", withFields(parts(H::Info, 13, 7, 16), 3, k565), k565),
        fields("rgb16_231", withFields(parts(H::Info, 13, 7, 16), 3, {0x30, 0x0E, 0x01, 0}),
               {0x30, 0x0E, 0x01, 0}),
        fields("rgb16_v2_565", withFields(parts(H::InfoV2, 13, 7, 16), 3, k565), k565),
        fields("rgba16_v4_1555",
               withFields(parts(H::InfoV4, 13, 7, 16), 3, {0x7C00, 0x03E0, 0x001F, 0x8000}),
               {0x7C00, 0x03E0, 0x001F, 0x8000}),
        fields("rgba16_v5_4444",
               withFields(parts(H::InfoV5, 13, -7, 16), 3, {0x0F00, 0x00F0, 0x000F, 0xF000}),
               {0x0F00, 0x00F0, 0x000F, 0xF000}),
        truecolour("rgb24", parts(H::Info, 13, 7, 24)),
        truecolour("rgb24_topdown", parts(H::Info, 13, -7, 24)),
        [] {
            // A palette a 24-bit file may carry for display on fewer colours.
            BmpParts p = withPalette(parts(H::Info, 13, 7, 24), 5);
            // A 24-bit file's palette is only carried along; the expected pixels still come from
            // rgbAt.
            p.palette = paletteOf(5);
            return truecolour("rgb24_palette", p);
        }(),
        truecolour("rgb24_gap", withPalette(parts(H::Info, 13, 7, 24), 0, 100)),
        truecolour("rgb24_os2_core", parts(H::Os2Core, 13, 7, 24)),
        fields("rgb32", parts(H::Info, 13, 7, 32), k888),
        fields("rgb32_topdown", parts(H::Info, 13, -7, 32), k888),
        fields("rgb32_101010",
               withFields(parts(H::Info, 13, 7, 32), 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}),
               {0x3FF00000, 0x000FFC00, 0x000003FF, 0}),
        fields("rgb32_111110",
               withFields(parts(H::Info, 13, 7, 32), 3, {0xFFE00000, 0x001FFC00, 0x000003FF, 0}),
               {0xFFE00000, 0x001FFC00, 0x000003FF, 0}),
        fields("rgb32_v2_reversed",
               withFields(parts(H::InfoV2, 13, 7, 32), 3, {0x0000FF00, 0x00FF0000, 0xFF000000, 0}),
               {0x0000FF00, 0x00FF0000, 0xFF000000, 0}),
        fields("rgba32_v3", withFields(parts(H::InfoV3, 13, 7, 32), 3, k8888), k8888),
        fields("rgba32_alphabitfields",
               withFields(parts(H::Info, 13, 7, 32), 6, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
               {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
        fields("rgb32_v4_no_alpha", withFields(parts(H::InfoV4, 13, 7, 32), 3, k888), k888),
        fields("rgba32_v5", withFields(parts(H::InfoV5, 13, -7, 32), 3, k8888), k8888),
        // Without bit fields the masks of the header do not apply: no alpha.
        fields("rgb32_v5_plain", withFields(parts(H::InfoV5, 13, 7, 32), 0, k8888), k888),
    };
}

std::vector<BmpRefusal> bmpRefusals() {
    using F = BmpFault;
    // A 16 × 8 file with 48-byte rows. Its fields sit at fixed offsets: pixel offset at 10, header
    // size at 14, width at 18, height at 22, bits at 28, compression at 30 and image size at 34.
    // patched overwrites them there.
    const std::string rgb24 = bmp24(16, 8, [](int x, int y) { return rgbAt(x, y); });
    // Overwrites `bytes` bytes at `at` with value, low byte first, keeping the file's length.
    auto patched = [](std::string file, std::size_t at, std::uint32_t value, int bytes) {
        std::string v;
        put(v, value, bytes);
        return file.replace(at, v.size(), v);
    };
    auto rle = [](const BmpParts& p, int entries, const std::vector<RleOp>& ops) {
        return bmpFile(rleParts(p, entries, ops));
    };
    const BmpParts rle8 = parts(H::Info, 13, 7, 8);
    const BmpParts rle4 = parts(H::Info, 13, 7, 4);
    // Same as indexed, but the pixel at x 5, y 3 gets badIndex; an index equal to the palette's
    // entry count lies just past its end.
    auto indexedFile = [](BmpParts p, int entries, int badIndex) {
        const int height = std::abs(p.height);
        setPalette(p, entries);
        p.pixels = bmpRows(p.width, height, p.bits, p.height < 0, [&](int x, int y) {
            return static_cast<std::uint32_t>(x == 5 && y == 3 ? badIndex
                                                               : patternIndex(x, y, entries));
        });
        return bmpFile(p);
    };
    // The headers declare a huge picture but only 12 pixel bytes follow. The expected fault is
    // TooLarge, not Short, so the size must be judged before the pixel data's length.
    auto absurd = [](BmpHeaderKind header, int width, int height) {
        BmpParts p = parts(header, width, height, 24);
        p.pixels = std::string(12, '\0');
        return bmpFile(p);
    };
    return {
        {"empty", "", F::Headers},
        {"png_named_bmp", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\0'), F::Headers},
        {"headers_cut", rgb24.substr(0, 30), F::Headers},
        {"unknown_header_size", patched(rgb24, 14, 20, 4), F::Headers},
        {"two_bits", patched(rgb24, 28, 2, 2), F::Headers},
        {"jpeg_inside", patched(rgb24, 30, 4, 4), F::Headers},
        {"width_zero", patched(rgb24, 18, 0, 4), F::Headers},
        {"height_most_negative", patched(rgb24, 22, 0x80000000u, 4), F::Headers},
        {"pixels_inside_headers", patched(rgb24, 10, 40, 4), F::Headers},
        {"rle8_top_down", rle(parts(H::Info, 13, -7, 8), 20, rleScript(20)), F::Headers},
        {"os2_huffman",
         [] {
             BmpParts p = parts(H::Os2, 16, 2, 1);
             // Compression 3, which on a 40-byte header brings masks, must be refused under the
             // 64-byte Os2 header.
             p.compression = 3;
             setPalette(p, 2);
             p.pixels = std::string(8, '\0');
             return bmpFile(p);
         }(),
         F::Headers},
        {"masks_overlap",
         bmpFile(withFields(parts(H::Info, 4, 1, 16), 3, {0xF800, 0x0FE0, 0x001F, 0})), F::Headers},
        {"mask_with_a_gap",
         bmpFile(withFields(parts(H::Info, 4, 1, 16), 3, {0xF00F, 0x07E0, 0x0010, 0})), F::Headers},
        {"mask_beyond_the_pixel",
         bmpFile(withFields(parts(H::Info, 4, 1, 16), 3, {0x1F0000, 0x07E0, 0x001F, 0})),
         F::Headers},
        {"no_colour_masks",
         bmpFile(withFields(parts(H::InfoV3, 4, 1, 32), 3, {0, 0, 0, 0xFF000000})), F::Headers},
        {"one_column_too_wide", bmp24(385, 1, [](int, int) { return BmpColour{}; }), F::TooLarge},
        {"one_row_too_tall", bmp24(1, 513, [](int, int) { return BmpColour{}; }), F::TooLarge},
        {"absurd_size", absurd(H::Info, 100000, 100000), F::TooLarge},
        {"absurd_os2_size", absurd(H::Os2Core, 65535, 65535), F::TooLarge},
        {"pixels_one_byte_short", rgb24.substr(0, rgb24.size() - 1), F::Short},
        {"pixels_beyond_the_end", patched(rgb24, 10, static_cast<std::uint32_t>(rgb24.size()), 4),
         F::Short},
        {"rle_size_beyond_the_end",
         [&] {
             const std::string whole = rle(rle8, 20, rleScript(20));
             // The image size at 34 is set to the whole file's length, claiming more stream than
             // follows the pixel offset.
             return patched(whole, 34, static_cast<std::uint32_t>(whole.size()), 4);
         }(),
         F::Short},
        {"index_beyond_palette", indexedFile(withPalette(parts(H::Info, 13, 7, 8), 10), 10, 10),
         F::PaletteIndex},
        {"index_beyond_os2_palette", indexedFile(parts(H::Os2Core, 13, 7, 4), 3, 3),
         F::PaletteIndex},
        {"rle8_index_beyond_palette", rle(withPalette(rle8, 16), 16, {run(3, 200), kEob}),
         F::PaletteIndex},
        {"rle8_run_past_the_row", rle(rle8, 20, {run(14, 1), kEob}), F::RunOutside},
        {"rle8_literal_past_the_row",
         rle(rle8, 20, {run(10, 1), literal(counting(0, 4, 20)), kEob}), F::RunOutside},
        {"rle4_run_past_the_row", rle(rle4, 16, {run(7, 1, 2), run(7, 3, 4), kEob}), F::RunOutside},
        {"rle8_delta_past_the_top", rle(rle8, 20, {run(3, 1), delta(0, 7), kEob}), F::RunOutside},
        {"rle8_delta_past_the_right", rle(rle8, 20, {run(3, 1), delta(11, 0), kEob}),
         F::RunOutside},
        {"rle8_pixels_past_the_top",
         rle(rle8, 20, {kEol, kEol, kEol, kEol, kEol, kEol, kEol, run(1, 1), kEob}), F::RunOutside},
        {"rle8_unended", rle(rle8, 20, {run(13, 1), kEol, run(13, 2)}), F::RunUnended},
        {"rle4_literal_cut", rle(rle4, 16, {run(13, 1, 2), kEol, bytes({0, 9, 0x12})}),
         F::RunUnended},
    };
}

} // namespace parvel::test
