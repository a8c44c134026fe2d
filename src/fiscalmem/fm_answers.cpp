/*
 * Takes fields out of the printer's TAB-separated answers, which are held as C strings, and turns
 * them into buffer items or a record count. answerField does the cutting for the other functions:
 * appendFmItems splits field 2 as a ';' list, and parseFmRecordCount reads field 1 as a number.
 * fmRecordsFit then checks that number against the room left in the buffer before a read loop
 * relies on it.
 */
#include "fiscalmem/fm_answers.h"

#include "fiscalmem/fm_record_buffer.h"

#include <charconv>

namespace parvel {

std::string_view answerField(std::string_view answer, int number) {
    // The answer is a C string: nothing after a NUL belongs to it.
    answer = answer.substr(0, answer.find('\0'));
    // Skips number-1 TABs, so "a\tb\tc" with number 3 skips two and gives "c". A number of 0 or
    // less skips nothing and gives field 1.
    for (int i = 1; i < number; ++i) {
        const std::size_t tab = answer.find('\t');
        if (tab == std::string_view::npos)
            return {};
        answer.remove_prefix(tab + 1);
    }
    return answer.substr(0, answer.find('\t'));
}

bool appendFmItems(FmRecordBuffer& buffer, unsigned char separator, std::string_view answer) {
    std::string_view field = answerField(answer, 2);
    for (;;) {
        const std::size_t semicolon = field.find(';');
        const std::string_view item = field.substr(0, semicolon);
        if (!buffer.append(separator, item.substr(0, kFmItemSize - 1)))
            return false;
        if (semicolon == std::string_view::npos)
            return true;
        field.remove_prefix(semicolon + 1);
    }
}

std::optional<std::int64_t> parseFmRecordCount(std::string_view answer) {
    const std::string_view first = answerField(answer, 1);
    std::int64_t count = 0;
    const char* end = first.data() + first.size();
    const auto [ptr, ec] = std::from_chars(first.data(), end, count);
    if (first.empty() || ec != std::errc() || ptr != end || count < 0)
        return std::nullopt;
    return count;
}

bool fmRecordsFit(const FmRecordBuffer& buffer, std::int64_t count) {
    return count >= 0 && count <= FmRecordBuffer::kMaxLength - buffer.length();
}

} // namespace parvel
