// The news file as the news box splits it into entries: any bytes, as a file
// under that name may hold anything.

#include "app/news_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    for (const std::string& line : parvel::splitNewsText(text)) {
        // Every entry is a whole line or the longest piece of one, never a
        // byte 0xFF, and the entries are the file's bytes in their order.
        if (line.empty() || line.size() > parvel::kNewsLineLimit)
            std::abort();
        if (line.back() != '\n' && line.size() != parvel::kNewsLineLimit)
            std::abort();
        if (line.find('\xFF') != std::string::npos)
            std::abort();
        joined += line;
    }
    if (text.substr(0, joined.size()) != joined)
        std::abort();
    return 0;
}
