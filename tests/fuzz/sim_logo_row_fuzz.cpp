// The virtual printer's reading of "sB" arguments: a logo's size and a row of
// hexadecimal digits. A row it takes holds exactly the row's bytes, with no
// bit set past the last pixel, and reads back as the digits it came from.

#include "logo_wire.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tervo::sim::logo_wire;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    parseSize(text);
    if (size < 2)
        return 0;
    const int width = static_cast<int>(data[0] | data[1] << 8) % 5000 - 100;
    const std::string_view hex = text.substr(2);
    const auto bits = parseRowBits(hex, width);
    if (!bits)
        return 0;
    if (width < 1 || bits->size() != rowBytes(width) || hex.size() != 2 * bits->size())
        std::abort();
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bits->size(); ++i) {
        const auto byte = static_cast<unsigned char>((*bits)[i]);
        if (std::toupper(static_cast<unsigned char>(hex[2 * i])) != kDigits[byte >> 4] ||
            std::toupper(static_cast<unsigned char>(hex[2 * i + 1])) != kDigits[byte & 15])
            std::abort();
    }
    const int spare = static_cast<int>(bits->size() * 8) - width;
    if ((static_cast<unsigned char>(bits->back()) & ((1u << spare) - 1)) != 0)
        std::abort();
    return 0;
}
