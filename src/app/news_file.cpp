/*
 * Turns the bytes that readRegularFile returns, at most 1 MiB, into news entries; readNewsFile
 * maps any failed read to nothing.
 */
#include "app/news_file.h"

#include "jobs/regular_file.h"

namespace parvel {

std::vector<std::string> splitNewsText(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) == 0xFF) {
            break;
        }
        line.push_back(c);
        // A line of 1500 bytes plus its LF gives two entries, one of 999 bytes and one of 502.
        if (c == '\n' || line.size() == kNewsLineLimit) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    return lines;
}

std::optional<std::vector<std::string>> readNewsFile(const std::filesystem::path& file) {
    const FileRead read = readRegularFile(file, kNewsFileLimit);
    if (read.status != FileReadStatus::Ok) {
        return std::nullopt;
    }
    return splitNewsText(read.bytes);
}

} // namespace parvel
