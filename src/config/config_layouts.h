#pragma once
// The argument and answer layouts of the configuration commands, as pure
// functions. Numbers are written and read without the locale: a Slovak
// desktop must not send "20,00" to the printer.

#include "config/configuration_set.h"

#include <optional>
#include <string>
#include <string_view>

namespace parvel {

// "%0.2f" without the locale: 19.999 gives "20.00".
std::string formatRate(double rate);

// The leading decimal fraction of `text` as the C library reads it in the
// "C" locale (leading blanks, a sign, digits, '.', an exponent); 0 when there
// is none. Infinities and NaN come through as such: the caller decides.
double leadingDecimal(std::string_view text);

// The leading decimal integer, saturated to the int range; 0 when none.
long long leadingInteger(std::string_view text);

// "sVT": "n;flag+1;rate" for n = 1..vatCount, joined by TAB; empty below 1.
std::string vatArgument(const ConfigurationSet& set);

// "sHL"/"sTL": lines 1..count joined by TAB, each up to its NUL within
// `slotSize` bytes.
std::string lineArgument(const char* lines, std::size_t slotSize, int count);

// A count answered by the printer ("gP" field 2): a whole decimal number
// from 0 to `capacity`, nothing else.
std::optional<int> parseCount(std::string_view value, int capacity);

// "gVE" answer "n<TAB>FLAG<TAB>RATE": field 2 is the wire flag (stored minus
// one), field 3 the rate. Each field counts up to 19 characters.
struct VatEntry {
    std::int32_t flag;
    double rate;
};
VatEntry parseVatEntry(const char* answer);

// "gDT" "4" answer: field 2 holds DDMMYYYYhhmmss. A short answer is padded
// with blanks, never read past its end.
struct DeviceDateTime {
    char date[11]; // DD-MM-YYYY
    char time[9];  // hh:mm:ss
};
DeviceDateTime splitDeviceDateTime(const char* answer);

// Copies `text` into a fixed field, cut to size - 1 bytes and NUL-terminated.
void copyField(char* field, std::size_t size, std::string_view text);
template <std::size_t N> void copyField(char (&field)[N], std::string_view text) {
    copyField(field, N, text);
}

// The text of a fixed field, up to its NUL or its end.
std::string_view fieldView(const char* field, std::size_t size);
template <std::size_t N> std::string_view fieldView(const char (&field)[N]) {
    return fieldView(field, N);
}

} // namespace parvel
