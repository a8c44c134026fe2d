#pragma once
// The arguments of "sB" as the host sends them: a logo's size "W;H" and a row
// of hexadecimal digits. No state; the handlers check the numbers against the
// printer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tervo::sim::logo_wire {

// (width + 7) / 8: the bytes one row of `width` pixels takes.
std::size_t rowBytes(int width);

// "W;H" as two whole decimal numbers; nothing for anything else.
std::optional<std::pair<std::int64_t, std::int64_t>> parseSize(std::string_view text);

// The packed bits of one row of `width` pixels (1 or more): exactly
// rowBytes(width) bytes as two hexadecimal digits each, either case. Nothing
// for a wrong length, a character that is no hexadecimal digit, or a set bit
// past the last pixel.
std::optional<std::string> parseRowBits(std::string_view hex, int width);

} // namespace tervo::sim::logo_wire
