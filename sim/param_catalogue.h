#pragma once
// The printer's numbered device parameters: number, name, whether "sP" may
// write it, what values it takes, and the value of a new printer.

#include <cstdint>
#include <span>
#include <string_view>

namespace tervo::sim {

enum class ParamKind {
    Number, // decimal integer within [minValue, maxValue]
    Text,   // bytes 0x01..0xFF, at most maxLength of them
};

struct ParamInfo {
    int number;
    std::string_view name;
    bool writable;
    ParamKind kind;
    std::int64_t minValue;
    std::int64_t maxValue;
    std::size_t maxLength;
    std::string_view initialUtf8; // converted to CP1250 when the printer is created
};

std::span<const ParamInfo> paramCatalogue();
const ParamInfo* findParam(int number);

// Numbers with a meaning of their own in the printer.
namespace param {
constexpr int kPrinterState = 1;
constexpr int kFiscalState = 2;
constexpr int kDayOpened = 3;
constexpr int kSerialNumber = 11;
constexpr int kErrorString = 17;
constexpr int kCurrSymbol = 23;
constexpr int kErrorExtension = 27;
constexpr int kDisplayColumns = 61;
constexpr int kDisplayRows = 62;
constexpr int kDrawerOpened = 72;
} // namespace param

} // namespace tervo::sim
