#pragma once
// The "what is new" file shown by the news box, read by its historic rules.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel {

// The longest entry, line end included; a longer line goes on in the next entry.
constexpr std::size_t kNewsLineLimit = 999;
// More than any news file holds; what lies beyond is not shown.
constexpr std::size_t kNewsFileLimit = 1 << 20;

// One entry per line, line end included, CP1250 bytes as stored. Reading stops
// at the end of the text or at a byte 0xFF; a last line without a line end is
// not returned.
std::vector<std::string> splitNewsText(std::string_view text);

// The entries of the news file. Nothing when it cannot be read: missing, not
// a regular file, or unreadable.
std::optional<std::vector<std::string>> readNewsFile(const std::filesystem::path& file);

} // namespace parvel
