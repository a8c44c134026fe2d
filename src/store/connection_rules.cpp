#include "store/connection_rules.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace parvel::connection_settings {

bool enabledFor(int connectionType, int control) {
    switch (connectionType) {
    case 0:
        return control == kSerialGroup || control == kPortLabel || control == kPortList;
    case 1:
        return control != kEthernetGroup && control != kAddressLabel && control != kAddress;
    case 2:
        return control == kEthernetGroup || control == kAddressLabel || control == kAddress;
    default:
        return false;
    }
}

long clampLinkAddress(long typed) {
    return std::clamp<long>(typed, kLinkAddressMin, kLinkAddressMax);
}

long leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Saturate like strtol instead of overflowing.
        value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<long> comNumberOfEntry(std::string_view entry) {
    if (entry.size() <= 3) {
        return std::nullopt;
    }
    return leadingNumber(entry.substr(3));
}

} // namespace parvel::connection_settings
