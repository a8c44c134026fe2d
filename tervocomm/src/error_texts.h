#pragma once
// Slovak texts for result codes, in CP1250.

#include <string_view>

namespace tervo {

// The text for `code`, or an empty view when the library has none.
std::string_view errorText(int code);

} // namespace tervo
