#pragma once
// The words of a command line and of a printers file as values: whole
// numbers in a range, days. Nothing but the value itself is taken: "12x" is
// no 12.

#include <optional>
#include <string>

namespace parvel::cli {

// A whole decimal number from `min` to `max`, nothing else.
std::optional<int> wholeNumber(const std::string& text, int min, int max);

struct Date {
    int year, month, day;
};
// "YYYY-MM-DD" of a day that exists.
std::optional<Date> parseDate(const std::string& text);

} // namespace parvel::cli
