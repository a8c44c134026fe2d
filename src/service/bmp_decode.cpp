/*
 * Decodes bitmap pixels once parseBmpHeader has checked the headers and decodeBmpRows has checked
 * the size limits and the file length. Decoder reads the palette first. Plain rows are then
 * converted one at a time and handed to the sink, with stored order mapped to y from the top. Run
 * lengths are instead expanded into a full picture and emitted top to bottom. ChannelScale maps
 * 16- and 32-bit channels to 0-255. decodeBmp gathers the rows into one vector and drops it on any
 * fault.
 */
#include "service/bmp_decode.h"

#include "service/bmp_header.h"

#include <algorithm>
#include <array>
#include <optional>

namespace parvel {

namespace {

// No bounds check: offsets stay inside the file because its length was compared with
// fileBytesNeeded before decoding.
std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

// One channel of a 16- or 32-bit pixel to 0-255. Channels of up to 16 bits
// (all but the rarest) go through a table made once per picture.
class ChannelScale {
public:
    explicit ChannelScale(const BmpChannel& channel) : channel_(channel) {
        // A 5-bit channel gets 32 entries and an 8-bit one 256; a channel wider than 16 bits is
        // scaled per pixel, and an absent one (max 0) gets no table.
        if (channel.max != 0 && channel.max <= 0xFFFF) {
            table_.resize(channel.max + 1);
            for (std::uint32_t v = 0; v <= channel.max; ++v)
                table_[v] = scaled(v);
        }
    }
    bool present() const { return channel_.mask != 0; }
    std::uint8_t operator()(std::uint32_t pixel) const {
        // Masking and shifting keep v within 0..max, so the table index is always in range.
        const std::uint32_t v = (pixel & channel_.mask) >> channel_.shift;
        return table_.empty() ? scaled(v) : table_[v];
    }

private:
    // v × 255 / max, rounded half up.
    std::uint8_t scaled(std::uint32_t v) const {
        if (channel_.max == 0)
            return 0;
        const std::uint64_t max = channel_.max;
        // 64-bit so that 2 × 255 × v cannot overflow for a 32-bit channel. For max 31: v 31 gives
        // 15841 / 62 = 255, and v 16 gives 8191 / 62 = 132.
        return static_cast<std::uint8_t>((2 * 255 * static_cast<std::uint64_t>(v) + max) /
                                         (2 * max));
    }

    BmpChannel channel_;
    std::vector<std::uint8_t> table_;
};

class Decoder {
public:
    Decoder(std::string_view file, const BmpInfo& info, const BmpRowSink& sink)
        : file_(file), info_(info), sink_(sink), red_(info.channels[0]), green_(info.channels[1]),
          blue_(info.channels[2]), alpha_(info.channels[3]) {}

    BmpFault run() {
        // The palette comes first because both the plain and the run-length paths read it.
        readPalette();
        if (info_.coding == BmpCoding::RunLength)
            return runLengths();
        // One row at a time: the whole picture in colours is never held.
        std::vector<BmpColour> row(static_cast<std::size_t>(info_.width));
        for (int stored = 0; stored < info_.height; ++stored) {
            // Rows are padded to rowBytes; stored row 0 is the bottom row unless topDown, so with
            // height 3 it goes to y 2.
            const std::size_t at = static_cast<std::size_t>(info_.pixelOffset) +
                                   static_cast<std::size_t>(info_.rowBytes) * stored;
            if (const BmpFault fault = plainRow(file_.substr(at), row.data());
                fault != BmpFault::None)
                return fault;
            sink_(info_.topDown ? stored : info_.height - 1 - stored, row.data());
        }
        return BmpFault::None;
    }

private:
    void readPalette() {
        for (int i = 0; i < info_.paletteEntries; ++i) {
            const std::size_t at = static_cast<std::size_t>(info_.paletteOffset) +
                                   static_cast<std::size_t>(i) * info_.paletteEntrySize;
            // Blue, green, red; a fourth byte is reserved, never alpha.
            palette_[static_cast<std::size_t>(i)] = {byteAt(file_, at + 2), byteAt(file_, at + 1),
                                                     byteAt(file_, at), 255};
        }
    }

    std::optional<BmpColour> fromPalette(unsigned index) const {
        // Only the entries present in the file count; an index past them is refused rather than
        // shown as black.
        if (index >= static_cast<unsigned>(info_.paletteEntries))
            return std::nullopt;
        return palette_[index];
    }

    BmpFault plainRow(std::string_view bytes, BmpColour* out) const {
        const int width = info_.width;
        switch (info_.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            const int bits = info_.bitsPerPixel;
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel sits in the high bits: at 4 bits x 0 shifts by 4 and x 1 by
                // 0; at 1 bit x 0 shifts by 7.
                const int shift = 8 - bits * (x % perByte + 1);
                const auto colour = fromPalette(
                    byteAt(bytes, static_cast<std::size_t>(x / perByte)) >> shift & mask);
                if (!colour)
                    return BmpFault::PaletteIndex;
                out[x] = *colour;
            }
            return BmpFault::None;
        }
        case 24:
            for (int x = 0; x < width; ++x) {
                const std::size_t at = 3 * static_cast<std::size_t>(x);
                // Each pixel is stored as blue, green, red.
                out[x] = {byteAt(bytes, at + 2), byteAt(bytes, at + 1), byteAt(bytes, at), 255};
            }
            return BmpFault::None;
        default:
            // Only 16 and 32 bits reach this case, with the header's bit fields or the 5-5-5 and
            // 8-8-8 defaults.
            fieldRow(bytes, out);
            return BmpFault::None;
        }
    }

    void fieldRow(std::string_view bytes, BmpColour* out) const {
        const std::size_t size = static_cast<std::size_t>(info_.bitsPerPixel / 8);
        for (int x = 0; x < info_.width; ++x) {
            std::uint32_t pixel = 0;
            // Little-endian: the pixel's first byte is its lowest.
            for (std::size_t i = 0; i < size; ++i)
                pixel |= static_cast<std::uint32_t>(
                             byteAt(bytes, size * static_cast<std::size_t>(x) + i))
                         << (8 * i);
            // Without an alpha mask every pixel is opaque.
            out[x] = {red_(pixel), green_(pixel), blue_(pixel),
                      alpha_.present() ? alpha_(pixel) : std::uint8_t{255}};
        }
    }

    // RLE8 and RLE4: pairs of a count and a value, or 0 and an escape: 0 end
    // of line, 1 end of the picture, 2 a move by (dx, dy), 3 and more that
    // many pixels as they are, padded to a 16-bit word. Rows go from the bottom.
    BmpFault runLengths() {
        // Only the sizeImage bytes the header gave are read as codes.
        const std::string_view data = file_.substr(static_cast<std::size_t>(info_.pixelOffset),
                                                   static_cast<std::size_t>(info_.pixelBytes));
        const bool four = info_.bitsPerPixel == 4;
        // Deltas jump between rows: the picture is whole before any row goes out.
        const auto width = static_cast<std::size_t>(info_.width);
        // Pixels that no code reaches keep kBmpSkipped; width × height is bounded by the caller's
        // limits.
        std::vector<BmpColour> pixels(width * static_cast<std::size_t>(info_.height), kBmpSkipped);
        auto row = [&](int y) { return pixels.data() + static_cast<std::size_t>(y) * width; };
        int x = 0;
        int y = 0;
        auto put = [&](unsigned index) {
            // Checked before writing. y counts from the bottom row, hence the height - 1 - y
            // below.
            if (x >= info_.width || y >= info_.height)
                return BmpFault::RunOutside;
            const auto colour = fromPalette(index);
            if (!colour)
                return BmpFault::PaletteIndex;
            row(info_.height - 1 - y)[x++] = *colour;
            return BmpFault::None;
        };
        std::size_t at = 0;
        while (at + 2 <= data.size()) {
            const unsigned count = byteAt(data, at);
            const unsigned value = byteAt(data, at + 1);
            at += 2;
            if (count > 0) {
                for (unsigned i = 0; i < count; ++i) {
                    // RLE4 alternates the high and low nibble: count 5 with 0x12 gives 1, 2, 1, 2,
                    // 1.
                    const unsigned index = !four ? value : (i % 2 == 0 ? value >> 4 : value & 15);
                    if (const BmpFault fault = put(index); fault != BmpFault::None)
                        return fault;
                }
            } else if (value == 0) {
                x = 0;
                // Lines past the top are harmless until a pixel lands there.
                y = std::min(y + 1, info_.height);
            } else if (value == 1) {
                return emit(pixels);
            } else if (value == 2) {
                if (at + 2 > data.size())
                    break;
                x += byteAt(data, at);
                y += byteAt(data, at + 1);
                at += 2;
                // x may reach the width, where a row ends exactly, but y must stay inside.
                if (x > info_.width || y >= info_.height)
                    return BmpFault::RunOutside;
            } else {
                // RLE4 packs two pixels per byte: 5 pixels take 3 bytes.
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                if (bytes > data.size() - at)
                    break;
                for (unsigned i = 0; i < value; ++i) {
                    const unsigned packed = byteAt(data, at + (four ? i / 2 : i));
                    const unsigned index =
                        !four ? packed : (i % 2 == 0 ? packed >> 4 : packed & 15);
                    if (const BmpFault fault = put(index); fault != BmpFault::None)
                        return fault;
                }
                // Absolute runs are padded to a 16-bit word, so 3 bytes advance by 4.
                at += bytes + bytes % 2;
            }
        }
        // Without its end code the picture is whole only when every row was reached.
        const bool whole = y >= info_.height || (y == info_.height - 1 && x == info_.width);
        return whole ? emit(pixels) : BmpFault::RunUnended;
    }

    BmpFault emit(const std::vector<BmpColour>& pixels) const {
        // The buffer is already top row first, so rows go out as y 0, 1, ...
        for (int y = 0; y < info_.height; ++y)
            sink_(y, pixels.data() +
                         static_cast<std::size_t>(y) * static_cast<std::size_t>(info_.width));
        return BmpFault::None;
    }

    std::string_view file_;
    // info_ and sink_ are references; the Decoder lives only inside the decodeBmpRows call that
    // made it.
    const BmpInfo& info_;
    const BmpRowSink& sink_;
    std::array<BmpColour, 256> palette_{};
    const ChannelScale red_;
    const ChannelScale green_;
    const ChannelScale blue_;
    const ChannelScale alpha_;
};

} // namespace

BmpFault decodeBmpRows(std::string_view file, int maxWidth, int maxHeight, int& width, int& height,
                       const BmpRowSink& sink) {
    // A refused header reports 0 × 0.
    width = 0;
    height = 0;
    const std::optional<BmpInfo> info = parseBmpHeader(file.substr(0, kBmpHeadSize));
    if (!info)
        return BmpFault::Headers;
    width = info->width;
    height = info->height;
    // Checked before the file length and before any allocation.
    if (info->width > maxWidth || info->height > maxHeight)
        return BmpFault::TooLarge;
    if (file.size() < info->fileBytesNeeded())
        return BmpFault::Short;
    return Decoder(file, *info, sink).run();
}

BmpPicture decodeBmp(std::string_view file, int maxWidth, int maxHeight) {
    BmpPicture picture;
    picture.fault = decodeBmpRows(
        file, maxWidth, maxHeight, picture.width, picture.height, [&](int y, const BmpColour* row) {
            // Allocated on the first row, so a fault before any row allocates nothing.
            if (picture.pixels.empty())
                picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                                      static_cast<std::size_t>(picture.height));
            std::copy(row, row + picture.width,
                      picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
        });
    // Rows that arrived before a fault are dropped.
    if (picture.fault != BmpFault::None)
        picture.pixels.clear();
    return picture;
}

} // namespace parvel
