#pragma once
// The printer's numbered device parameters. "gP" with the number reads one
// (field 2 of the answer is the value); "sP" with "number\tvalue" writes one.

#include <array>
#include <cstddef>

namespace parvel {

struct DeviceParameter {
    const char* number; // decimal text, as sent with "gP"
    const char* name;
};

constexpr std::size_t kParameterCount = 49;

// Every parameter the printer knows, in ascending order of number; the gaps
// (25, 38-40, 45, 51-60, 63-70) do not exist on the printer.
extern const std::array<DeviceParameter, kParameterCount> kParameterCatalogue;

// The name of parameter `number`, or nullptr when it is not in the catalogue.
const char* parameterName(int number);

} // namespace parvel
