#pragma once
// Code page 1250 is the program's text encoding: the printer, the settings and
// every file speak it. Sources hold Slovak text in UTF-8; cpText converts it
// once.

#include <string>
#include <string_view>

namespace parvel {

// UTF-8 to CP1250. A character without a CP1250 code becomes '?'.
std::string utf8ToCp1250(std::string_view utf8);

// CP1250 to UTF-8. Every byte maps to a character (the five unassigned bytes to
// the C1 controls of the same value), so the conversion round-trips.
std::string cp1250ToUtf8(std::string_view cp1250);

// A UTF-8 literal as a CP1250 C string that lives for the whole run.
const char* cpText(const char* utf8Literal);

} // namespace parvel
