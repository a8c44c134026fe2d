/*
 * Writes configuration values as the argument texts of printer commands and reads numbers, counts,
 * VAT entries and the device clock out of the printer's answers, all without the locale.
 * leadingDecimal and leadingInteger skip blanks and a sign through the same numberStart, and
 * leadingDecimal uses leadingInteger for the exponent of an out-of-range number. copyField writes
 * fixed NUL-terminated fields and fieldView reads them; lineArgument uses fieldView on each slot.
 */
#include "config/config_layouts.h"

#include "jobs/batch.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace parvel {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Past leading blanks and one sign, as strtod and atoi skip them.
std::size_t numberStart(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // Reset on every call; "  -7" returns 3 with negative set.
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

} // namespace

std::string formatRate(double rate) {
    char text[400];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, rate, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return "0.00";
    return std::string(text, end);
}

double leadingDecimal(std::string_view text) {
    bool negative = false;
    const std::size_t i = numberStart(text, negative);
    // from_chars reads a '-' itself; a second sign is not a number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return 0.0;
    double value = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Text with no digits, such as "abc" or ".", gives 0.
    if (end == first)
        return 0.0;
    if (ec == std::errc::result_out_of_range) {
        // As strtod: beyond a double is an infinity, below its smallest is 0.
        // The decimal magnitude tells which.
        const std::string_view number(first, static_cast<std::size_t>(end - first));
        const std::size_t e = number.find_first_of("eE");
        const std::string_view mantissa = number.substr(0, e);
        const long long exponent =
            e == std::string_view::npos ? 0 : leadingInteger(number.substr(e + 1));
        // Example: "1e400" has mantissa "1", point 1 and its first nonzero digit at 0, so the
        // magnitude is 400 + 1 > 0 and the value is HUGE_VAL; "0.001e-400" has point 1 and digit
        // 4, so the magnitude is -403 and the value is 0.
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const std::size_t digit = mantissa.find_first_of("123456789");
        long long magnitude = exponent;
        if (digit != std::string_view::npos)
            magnitude += digit < point ? static_cast<long long>(point - digit)
                                       : -static_cast<long long>(digit - point);
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

long long leadingInteger(std::string_view text) {
    bool negative = false;
    std::size_t i = numberStart(text, negative);
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // The test comes before the multiply so value never overflows; on overflow the remaining
        // digits are skipped and LLONG_MAX is clamped to INT_MAX below.
        if (value > (LLONG_MAX - digit) / 10) {
            value = LLONG_MAX;
            while (i < text.size() && isDigit(text[i]))
                ++i;
            break;
        }
        value = value * 10 + digit;
    }
    // "  -42x" gives -42; "-99999999999" gives INT_MIN.
    long long result = negative ? -value : value;
    if (result > INT_MAX)
        result = INT_MAX;
    if (result < INT_MIN)
        result = INT_MIN;
    return result;
}

std::string vatArgument(const ConfigurationSet& set) {
    std::string argument;
    // The cap keeps the loop inside vatRate. Example: vatCount 2 with flags 0 and 3 and rates 20
    // and 10 gives "1;1;20.00<TAB>2;4;10.00".
    const int count = set.vatCount < kMaxVatRates ? set.vatCount : kMaxVatRates;
    for (int n = 1; n <= count; ++n) {
        if (n > 1)
            argument += '\t';
        argument += std::to_string(n);
        argument += ';';
        argument += std::to_string(set.vatFlag[n - 1] + 1);
        argument += ';';
        argument += formatRate(set.vatRate[n - 1]);
    }
    return argument;
}

std::string lineArgument(const char* lines, std::size_t slotSize, int count) {
    std::string argument;
    // slotSize lets the 71-byte slots of ConfigurationSet and the 70-byte slots of LineList share
    // this routine, and the cap keeps it inside either array.
    const int n = count < kMaxTextLines ? count : kMaxTextLines;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            argument += '\t';
        argument += fieldView(lines + static_cast<std::size_t>(i) * slotSize, slotSize);
    }
    return argument;
}

std::optional<int> parseCount(std::string_view value, int capacity) {
    int count = 0;
    const char* last = value.data() + value.size();
    const auto [end, ec] = std::from_chars(value.data(), last, count);
    // empty() is tested before front() is read; a leading digit rules out blanks and signs, end !=
    // last rules out trailing text, and ec catches overflow. With capacity 30, "30" gives 30,
    // while "31", "+5" and "5x" give nothing.
    if (value.empty() || !isDigit(value.front()) || ec != std::errc() || end != last ||
        count > capacity)
        return std::nullopt;
    return count;
}

VatEntry parseVatEntry(const char* answer) {
    char flag[20];
    char rate[20];
    ExtractField(answer, flag, sizeof flag, 2);
    ExtractField(answer, rate, sizeof rate, 3);
    const long long wire = leadingInteger(flag);
    // leadingInteger keeps wire within int, so subtracting one can overflow only at INT_MIN, which
    // the guard keeps as it is. Example: "1<TAB>4<TAB>20.00" gives flag 3 and rate 20.0.
    return {static_cast<std::int32_t>(wire > INT_MIN ? wire - 1 : INT_MIN), leadingDecimal(rate)};
}

DeviceDateTime splitDeviceDateTime(const char* answer) {
    char field[15];
    ExtractField(answer, field, sizeof field, 2);
    char c[14];
    // The copy stops at a NUL or after 14 characters, and blanks fill the rest: a field of "0102"
    // gives the date "01-02-" followed by four blanks.
    std::memset(c, ' ', sizeof c);
    for (std::size_t i = 0; i < sizeof c && field[i] != '\0'; ++i)
        c[i] = field[i];
    DeviceDateTime out{};
    const char date[] = {c[0], c[1], '-', c[2], c[3], '-', c[4], c[5], c[6], c[7], '\0'};
    const char time[] = {c[8], c[9], ':', c[10], c[11], ':', c[12], c[13], '\0'};
    std::memcpy(out.date, date, sizeof date);
    std::memcpy(out.time, time, sizeof time);
    return out;
}

void copyField(char* field, std::size_t size, std::string_view text) {
    if (size == 0)
        return;
    // Longer text keeps size - 1 bytes and the whole rest is zero-filled, so a NUL always ends the
    // field; a size of 0 writes nothing.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

std::string_view fieldView(const char* field, std::size_t size) {
    return std::string_view(field, strnlen(field, size));
}

} // namespace parvel
