/*
 * Turns the two text arguments of "sB" into numbers and packed row bytes, keeping no state.
 */
#include "logo_wire.h"

#include "command_args.h"

namespace tervo::sim::logo_wire {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::size_t rowBytes(int width) {
    return width > 0 ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
}

// Splits at the first ';'; the ranges of the numbers are left to the caller.
std::optional<std::pair<std::int64_t, std::int64_t>> parseSize(std::string_view text) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    const auto width = parseInt(text.substr(0, semicolon));
    const auto height = parseInt(text.substr(semicolon + 1));
    if (!width || !height)
        return std::nullopt;
    return std::pair{*width, *height};
}

std::optional<std::string> parseRowBits(std::string_view hex, int width) {
    const std::size_t bytes = rowBytes(width);
    // A width of 0 or less gives 0 bytes and is refused.
    if (bytes == 0 || hex.size() != bytes * 2)
        return std::nullopt;
    std::string bits(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bits[i] = static_cast<char>(high << 4 | low);
    }
    const int spare = static_cast<int>(bytes * 8) - width;
    // The padding bits past the last pixel must be clear: width 13 takes 2 bytes, leaving 3 spare
    // bits, so the last byte's low three bits must be 0.
    if (spare > 0 && (static_cast<unsigned char>(bits.back()) & ((1u << spare) - 1)) != 0)
        return std::nullopt;
    return bits;
}

} // namespace tervo::sim::logo_wire
