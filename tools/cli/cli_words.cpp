/*
 * Turns words into checked values: a decimal integer within bounds, and a YYYY-MM-DD day from 2000
 * to 2099 that exists. parseDate checks the layout, then each field through wholeNumber, and then
 * the month's length.
 */
#include "cli_words.h"

#include <charconv>

namespace parvel::cli {

namespace {

bool dayExists(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // The Gregorian rule: 2000 is a leap year because it divides by 400, and 2024 because it
    // divides by 4 and not by 100.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

std::optional<int> wholeNumber(const std::string& text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a failed or overflowing parse, and trailing characters (the end check) all give
    // nothing, so "12x" is refused.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min ||
        value > max)
        return std::nullopt;
    return value;
}

std::optional<Date> parseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = wholeNumber(text.substr(0, 4), 2000, 2099);
    const auto month = wholeNumber(text.substr(5, 2), 1, 12);
    const auto day = wholeNumber(text.substr(8, 2), 1, 31);
    if (!year || !month || !day || !dayExists(*year, *month, *day))
        return std::nullopt;
    return Date{*year, *month, *day};
}

} // namespace parvel::cli
