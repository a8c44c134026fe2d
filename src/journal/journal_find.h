#pragma once
// Finding a text in the lines of a journal document: case does not count,
// diacritics do ("č" finds "Č" but not "c"), as a technician types a receipt
// number or a word. Lines and the text sought are CP1250, as the printer
// sends them.
//
// Matches are ordered by line, then by column; a search from a match goes on
// after (or before) it and wraps around the document's ends.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel::journal {

struct FindMatch {
    std::size_t line = 0;   // from 0
    std::size_t column = 0; // byte (character) offset in the line
    std::size_t length = 0;
    bool operator==(const FindMatch&) const = default;
};

enum class FindDirection { Next, Previous };

// The lower-case form of a CP1250 character; a character without one stays.
unsigned char cp1250Lower(unsigned char c);

// The next match after `from` (or the previous one before it); without
// `from`, the first match of the document (or its last one). Wraps: after the
// last match comes the first again. Nothing for an empty text or no match.
std::optional<FindMatch> findInLines(const std::vector<std::string>& lines, std::string_view text,
                                     const std::optional<FindMatch>& from,
                                     FindDirection direction);

// Every match, in order (for counting and for tests).
std::vector<FindMatch> allMatches(const std::vector<std::string>& lines, std::string_view text);

} // namespace parvel::journal
