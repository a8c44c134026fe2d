#include "app/news_file.h"

#include <fstream>
#include <iterator>

namespace parvel {

std::optional<std::vector<std::string>> readNewsFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        const char c = *it;
        if (static_cast<unsigned char>(c) == 0xFF) {
            break;
        }
        line.push_back(c);
        if (c == '\n' || line.size() == kNewsLineLimit) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    return lines;
}

} // namespace parvel
