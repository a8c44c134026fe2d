#pragma once
// The "what is new" file shown by the news box, read by its historic rules.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parvel {

// The longest entry, line end included; a longer line goes on in the next entry.
constexpr std::size_t kNewsLineLimit = 999;

// One entry per line, line end included, CP1250 bytes as stored. Reading stops
// at the end of the file or at a byte 0xFF; a last line without a line end is
// not returned. Nothing when the file cannot be opened.
std::optional<std::vector<std::string>> readNewsFile(const std::filesystem::path& file);

} // namespace parvel
