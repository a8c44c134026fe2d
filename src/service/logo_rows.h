#pragma once
// A graphic logo as the printer takes it: black and white pixels turned into
// row texts "%d\t%d\t" (logo number, row number from 1) followed by the row's
// pixels packed eight to a byte, leftmost pixel in the most significant bit, a
// set bit for black, each byte as two upper-case hexadecimal digits, the last
// byte filled with zero bits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace parvel {

constexpr int kLogoSlots = 8;
constexpr int kMaxLogoRows = 512;
// A maximum width figure beyond this is not believed.
constexpr int kMaxLogoWidthFigure = 10000;

// Job 22's input in the job data. The row texts belong to the caller and live
// until the job has ended.
struct LogoImage {
    std::int32_t logoNumber; // 1 to 8
    std::int32_t width;
    std::int32_t height; // at most 512
    char* rows[kMaxLogoRows]; // row 1 first; null beyond the height
};
static_assert(offsetof(LogoImage, width) == 4 && offsetof(LogoImage, height) == 8);

// A picture reduced to black and white.
struct LogoPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> black; // width × height, row by row from the top; 1 for black

    const std::uint8_t* row(int y) const {
        return black.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
};

// Whether a colour prints black: its brightness over white paper (a
// transparent pixel is the paper's) is below kBlackBelow. Brightness weighs
// red, green and blue 11 : 16 : 5, as the eye sees them.
constexpr int kBlackBelow = 128;
bool printsBlack(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);

// The buffer one row text takes, its NUL included.
std::size_t logoRowSize(int width);

// Writes the text of one row into `out` (logoRowSize(width) bytes); the
// logo number is 1 to 8 and the row number 1 to 512.
void encodeLogoRow(int logoNumber, int rowNumber, const std::uint8_t* black, int width, char* out);

// Every row text of one logo, each allocated on its own and sized for its row.
class LogoRows {
public:
    // Encodes the rows of `pixels` for logo `logoNumber`. False when a row text
    // could not be allocated, or for a logo number or height the printer has
    // no room for; nothing is kept then.
    bool encode(const LogoPixels& pixels, int logoNumber);
    int count() const { return static_cast<int>(rows_.size()); }
    char* row(int index) const { return rows_[static_cast<std::size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<char[]>> rows_;
};

// The picture the printer gets from `rows`: the dots read back from the row
// texts themselves, so that a preview of it is exactly what is sent. Empty
// (0 × 0) when a row is not a row of `width` pixels.
LogoPixels logoPixelsFromRows(const LogoRows& rows, int width);

// The bytes of logo memory a picture takes: (width + 7) / 8 per row.
std::int64_t logoMemoryBytes(int width, int height);

// Row texts come from this allocator: a null result is a failed allocation.
// Tests put one that fails in its place; nullptr restores the default.
using RowAllocator = std::unique_ptr<char[]> (*)(std::size_t size);
RowAllocator setRowAllocator(RowAllocator allocator);

} // namespace parvel
