/*
 * Checks and converts the printer's TAB-separated answers to the journal commands. answerField
 * cuts out one field and refuses any that would not fit kFieldSize. wholeNumber accepts only plain
 * digits, and the parsers build on both to fill JournalSummary, BlockDescriptor and the
 * document-list text. documentRange reads the line numbers back out of such a text, and
 * blockFolderName turns a block's date and sequence into a folder name.
 */
#include "journal/journal_answers.h"

#include "cp1250.h"

#include <algorithm>
#include <charconv>

namespace parvel::journal {

namespace {

// 18 digits always fit in int64_t, so the conversion in wholeNumber cannot overflow.
constexpr std::size_t kMaxDigits = 18;

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* typePrefix(std::int64_t type) {
    switch (type) {
    case 1:
        return "Fis.doklad z ";
    case 2:
        return "Uzávierka z ";
    case 3:
        return "Vklad z ";
    case 4:
        return "Nefis.doklad z ";
    case 5:
        return "Výber z ";
    default:
        return "Neznámy doklad z ";
    }
}

} // namespace

std::optional<std::string_view> answerField(std::string_view answer, int number) {
    // Fields before the wanted one are skipped one TAB at a time. Asking for field 3 of "a\tb"
    // finds no second TAB and gives nothing.
    for (int i = 1; i < number; ++i) {
        const std::size_t tab = answer.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        answer.remove_prefix(tab + 1);
    }
    const std::string_view field = answer.substr(0, answer.find('\t'));
    // A field of 20 or more bytes is refused, not shortened, even when the answer itself holds it
    // whole.
    if (field.size() >= kFieldSize)
        return std::nullopt;
    return field;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (!allDigits(text) || text.size() > kMaxDigits)
        return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<JournalSummary> parseSummary(std::string_view answer) {
    const auto blocks = answerField(answer, 1);
    const auto lines = answerField(answer, 2);
    if (!blocks || !lines)
        return std::nullopt;
    const auto b = wholeNumber(*blocks);
    const auto l = wholeNumber(*lines);
    if (!b || !l)
        return std::nullopt;
    return JournalSummary{*b, *l};
}

std::optional<BlockDescriptor> parseBlock(std::string_view answer) {
    const auto first = answerField(answer, 2);
    const auto last = answerField(answer, 3);
    if (!first || !last)
        return std::nullopt;
    const auto f = wholeNumber(*first);
    const auto t = wholeNumber(*last);
    // A line number of 0 is refused as firmly as a non-number. The document count and the text
    // fields below only fall back to 0 or "" when they are unusable.
    if (!f || !t || *f == 0 || *t == 0)
        return std::nullopt;
    BlockDescriptor block;
    block.firstLine = *f;
    block.lastLine = *t;
    if (const auto documents = answerField(answer, 1))
        block.documents = wholeNumber(*documents).value_or(0);
    block.date = std::string(answerField(answer, 4).value_or(std::string_view()));
    block.sequence = std::string(answerField(answer, 5).value_or(std::string_view()));
    return block;
}

std::optional<std::string> blockFolderName(std::string_view date, std::string_view sequence) {
    const auto number = wholeNumber(sequence);
    if (date.size() != 8 || !allDigits(date) || !number)
        return std::nullopt;
    std::string name = std::to_string(*number);
    // "12" becomes "0012", while numbers of four or more digits stay as they are. Leading zeros in
    // the answer are dropped first, because the value passes through std::to_string.
    if (name.size() < 4)
        name.insert(0, 4 - name.size(), '0');
    // With date "15032024" the order year, month, '.', day appends "24", "03", ".", "15".
    name.append(date.substr(6, 2));
    name.append(date.substr(2, 2));
    name += '.';
    name.append(date.substr(0, 2));
    return name;
}

LineCheck checkLine(std::string_view line) {
    if (line.size() > kMaxLineLength)
        return LineCheck::TooLong;
    if (line.find('\n') != std::string_view::npos)
        return LineCheck::HasLineFeed;
    return LineCheck::Ok;
}

std::optional<std::string> documentText(std::string_view answer) {
    const auto type = answerField(answer, 1);
    const auto first = answerField(answer, 3);
    const auto last = answerField(answer, 4);
    const auto date = answerField(answer, 5);
    const auto time = answerField(answer, 6);
    if (!type || !first || !last || !date || !time)
        return std::nullopt;
    const auto kind = wholeNumber(*type);
    const auto f = wholeNumber(*first);
    const auto l = wholeNumber(*last);
    // The date must be exactly 8 digits and the time exactly 4, because they are cut at fixed
    // positions below.
    if (!kind || !f || !l || date->size() != 8 || !allDigits(*date) || time->size() != 4 ||
        !allDigits(*time))
        return std::nullopt;
    std::string text = cpText(typePrefix(*kind));
    text.append(date->substr(0, 2)).append(".");
    text.append(date->substr(2, 2)).append(".");
    text.append(date->substr(4, 4)).append(" ");
    text.append(time->substr(0, 2)).append(":");
    text.append(time->substr(2, 2)).append(" ( ");
    text.append(std::to_string(*f)).append(" - ");
    text.append(std::to_string(*l)).append(" )");
    return text;
}

std::optional<LineRange> documentRange(std::string_view text) {
    const std::size_t open = text.find("( ");
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::string_view afterOpen = text.substr(open + 2);
    const std::size_t dash = afterOpen.find("- ");
    if (dash == std::string_view::npos)
        return std::nullopt;
    auto digitsAt = [](std::string_view from) {
        // When no non-digit follows, find_first_not_of gives npos and min limits it to the text's
        // size. Leading zeros are accepted, but no digits at all gives nothing.
        const std::size_t end = std::min(from.find_first_not_of("0123456789"), from.size());
        return wholeNumber(from.substr(0, end));
    };
    const auto first = digitsAt(afterOpen);
    // The last line is read after the first "- " following "( ", so any "- " earlier in the text
    // is not taken.
    const auto last = digitsAt(afterOpen.substr(dash + 2));
    if (!first || !last)
        return std::nullopt;
    return LineRange{*first, *last};
}

} // namespace parvel::journal
