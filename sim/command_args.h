#pragma once
// Parsing helpers shared by the command groups.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tervo::sim {

// A whole decimal integer (optional leading '-'), nothing before or after it.
inline std::optional<std::int64_t> parseInt(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

inline std::optional<std::int64_t> parseInt(std::string_view text, std::int64_t lo,
                                            std::int64_t hi) {
    auto value = parseInt(text);
    if (!value || *value < lo || *value > hi)
        return std::nullopt;
    return value;
}

} // namespace tervo::sim
