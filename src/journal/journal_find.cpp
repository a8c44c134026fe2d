#include "journal/journal_find.h"

#include <array>

namespace parvel::journal {

namespace {

// CP1250 keeps most of its capitals 0x20 below their small letters, as Latin-2
// does; the letters of 0x8A..0xBF pair up one by one.
constexpr std::array<unsigned char, 256> kLower = [] {
    std::array<unsigned char, 256> lower{};
    for (int c = 0; c < 256; ++c)
        lower[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        lower[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 0x20);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) // the multiplication sign
            lower[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 0x20);
    const std::pair<unsigned char, unsigned char> pairs[] = {
        {0x8A, 0x9A}, // Š š
        {0x8C, 0x9C}, // Ś ś
        {0x8D, 0x9D}, // Ť ť
        {0x8E, 0x9E}, // Ž ž
        {0x8F, 0x9F}, // Ź ź
        {0xA3, 0xB3}, // Ł ł
        {0xA5, 0xB9}, // Ą ą
        {0xAA, 0xBA}, // Ş ş
        {0xAF, 0xBF}, // Ż ż
        {0xBC, 0xBE}, // Ľ ľ
    };
    for (const auto& [upper, small] : pairs)
        lower[upper] = small;
    return lower;
}();

bool matchesAt(const std::string& line, std::size_t column, const std::string& folded) {
    if (column + folded.size() > line.size())
        return false;
    for (std::size_t i = 0; i < folded.size(); ++i)
        if (kLower[static_cast<unsigned char>(line[column + i])] !=
            static_cast<unsigned char>(folded[i]))
            return false;
    return true;
}

// The first match in `line` at a column in [begin, end).
std::optional<std::size_t> firstIn(const std::string& line, const std::string& folded,
                                   std::size_t begin, std::size_t end) {
    for (std::size_t column = begin; column < end && column + folded.size() <= line.size(); ++column)
        if (matchesAt(line, column, folded))
            return column;
    return std::nullopt;
}

// The last match in `line` at a column in [0, end).
std::optional<std::size_t> lastIn(const std::string& line, const std::string& folded,
                                  std::size_t end) {
    if (line.size() < folded.size())
        return std::nullopt;
    std::size_t column = std::min(end, line.size() - folded.size() + 1);
    while (column > 0) {
        --column;
        if (matchesAt(line, column, folded))
            return column;
    }
    return std::nullopt;
}

std::string fold(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(kLower[static_cast<unsigned char>(c)]);
    return folded;
}

} // namespace

unsigned char cp1250Lower(unsigned char c) {
    return kLower[c];
}

std::optional<FindMatch> findInLines(const std::vector<std::string>& lines, std::string_view text,
                                     const std::optional<FindMatch>& from,
                                     FindDirection direction) {
    if (text.empty() || lines.empty())
        return std::nullopt;
    const std::string folded = fold(text);
    const std::size_t count = lines.size();
    auto found = [&](std::size_t line, std::size_t column) {
        return FindMatch{line, column, folded.size()};
    };
    const bool fromMatch = from && from->line < count;
    if (direction == FindDirection::Next) {
        std::size_t line = fromMatch ? from->line : 0;
        // The match's own line after the match; every other line in turn;
        // then the same line again up to the match itself (wrapped).
        std::size_t begin = fromMatch ? from->column + 1 : 0;
        for (std::size_t step = 0; step <= count; ++step) {
            const std::string& current = lines[line];
            const std::size_t start = step == count ? 0 : begin;
            const std::size_t end = step == count ? from->column + 1 : current.size() + 1;
            if (auto column = firstIn(current, folded, start, end))
                return found(line, *column);
            line = (line + 1) % count;
            begin = 0;
            if (!fromMatch && step + 1 == count)
                break;
        }
        return std::nullopt;
    }
    std::size_t line = fromMatch ? from->line : count - 1;
    std::size_t end = fromMatch ? from->column : lines[line].size() + 1;
    for (std::size_t step = 0; step <= count; ++step) {
        const std::string& current = lines[line];
        if (step == count) {
            // Back on the match's own line, from its end down to the match
            // itself (wrapped).
            if (auto column = lastIn(current, folded, current.size() + 1);
                column && *column >= from->column)
                return found(line, *column);
            break;
        }
        if (auto column = lastIn(current, folded, end))
            return found(line, *column);
        line = line == 0 ? count - 1 : line - 1;
        end = lines[line].size() + 1;
        if (!fromMatch && step + 1 == count)
            break;
    }
    return std::nullopt;
}

std::vector<FindMatch> allMatches(const std::vector<std::string>& lines, std::string_view text) {
    std::vector<FindMatch> matches;
    if (text.empty())
        return matches;
    const std::string folded = fold(text);
    for (std::size_t line = 0; line < lines.size(); ++line)
        for (std::size_t column = 0; column + folded.size() <= lines[line].size(); ++column)
            if (matchesAt(lines[line], column, folded))
                matches.push_back({line, column, folded.size()});
    return matches;
}

} // namespace parvel::journal
