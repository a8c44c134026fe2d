/*
 * Decides the connection settings dialog's rules without its widgets: which controls each
 * connection type enables, how typed link-address and port-list text become numbers, and whether a
 * printer network address can be stored. checkPrinterAddress trims the blanks, splits off the host
 * by brackets or colons and hands the host to isIpv6 or isNameOrIpv4 and the port to isPort.
 * addressProblemText then turns the verdict into the CP1250 message. The functions share no state.
 */
#include "store/connection_rules.h"

#include "cp1250.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <climits>

namespace parvel::connection_settings {

// USB (0) turns on only the serial group, the port label and the port list, so speed and link
// address stay off. RS232 (1) turns on all but the three Ethernet controls, and Ethernet (2) only
// those three. Any other type, such as -1 for no radio, turns all ten off.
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

// Examples: 0 becomes 2, 300 becomes 250 and 17 stays 17.
long clampLinkAddress(long typed) {
    return std::clamp<long>(typed, kLinkAddressMin, kLinkAddressMax);
}

// Reads the blanks, then one sign, then digits, and stops at the first other character. "  -12ab"
// gives -12, while "" or "abc" gives 0.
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

// The first three characters are skipped without checking that they read "COM". "COM12 (bez
// prístupu)" gives 12, because the number ends at the blank, and "COMx" gives 0.
std::optional<long> comNumberOfEntry(std::string_view entry) {
    if (entry.size() <= 3) {
        return std::nullopt;
    }
    return leadingNumber(entry.substr(3));
}

namespace {

// Only spaces are removed, not tabs.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// "fe80::1%eth0" is parsed as "fe80::1"; a lone "%eth0" leaves nothing and fails.
bool isIpv6(std::string_view host) {
    // A zone ("%eth0") names the interface of a link-local address.
    const std::string address(host.substr(0, host.find('%')));
    in6_addr parsed{};
    return !address.empty() && ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// from_chars takes no sign or blanks, so " 80" and "+80" fail, as do "0", "65536" and "91x".
bool isPort(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 1 &&
           value <= 65535;
}

// A host name of letters, digits, '-' and '_' in dot-separated labels, or an
// IPv4 address in dotted form.
bool isNameOrIpv4(std::string_view host) {
    if (!host.empty() && host.back() == '.') {
        host.remove_suffix(1); // the root of the name space
    }
    if (host.empty() || host.size() > 253) {
        return false;
    }
    bool allNumeric = true;
    int labels = 0;
    // The loop runs while start <= size so that the last label, which has no dot after it, is
    // checked too. An empty label such as in "a..b" is refused.
    for (std::size_t start = 0; start <= host.size();) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (const char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
                return false;
            }
            allNumeric = allNumeric && std::isdigit(static_cast<unsigned char>(c));
        }
        ++labels;
        start = dot + 1;
    }
    if (allNumeric) {
        // Only digits and dots: an IPv4 address or nothing.
        in_addr parsed{};
        return labels == 4 && ::inet_pton(AF_INET, std::string(host).c_str(), &parsed) == 1;
    }
    return true;
}

} // namespace

AddressProblem checkPrinterAddress(std::string_view address) {
    address = trimmed(address);
    if (address.empty()) {
        return AddressProblem::Empty;
    }
    // "[fe80::1]:9101" and "[fe80::1]" pass. "[fe80::1]9101" is BadPort, and "[fe80::1" with no
    // closing bracket is BadHost.
    if (address.front() == '[') {
        const std::size_t close = address.find(']');
        if (close == std::string_view::npos || !isIpv6(address.substr(1, close - 1))) {
            return AddressProblem::BadHost;
        }
        const std::string_view rest = address.substr(close + 1);
        if (rest.empty()) {
            return AddressProblem::None;
        }
        return rest.front() == ':' && isPort(rest.substr(1)) ? AddressProblem::None
                                                             : AddressProblem::BadPort;
    }
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) {
        return isNameOrIpv4(address) ? AddressProblem::None : AddressProblem::BadHost;
    }
    // Because of this, "fe80::1:9101" is read as one IPv6 address and not as a host with a port.
    if (address.find(':', colon + 1) != std::string_view::npos) {
        // Several colons: an IPv6 address without a port.
        return isIpv6(address) ? AddressProblem::None : AddressProblem::BadHost;
    }
    if (!isNameOrIpv4(address.substr(0, colon))) {
        return AddressProblem::BadHost;
    }
    // "printer:" has an empty port and gives BadPort.
    return isPort(address.substr(colon + 1)) ? AddressProblem::None : AddressProblem::BadPort;
}

std::string addressProblemText(AddressProblem problem, std::string_view address) {
    // Shows the address without the blanks that the check ignored.
    const std::string quoted = cpText("„") + std::string(trimmed(address)) + cpText("“");
    const std::string form = cpText(" Zadajte ju v tvare adresa alebo adresa:port, napríklad "
                                    "192.168.1.50:9101.");
    switch (problem) {
    case AddressProblem::None:
        // For None the result is empty, and the format hint is added only to Empty and BadHost.
        return {};
    case AddressProblem::Empty:
        return cpText("Pre pripojenie cez Ethernet zadajte adresu tlačiarne.") + form;
    case AddressProblem::BadHost:
        return cpText("Adresa ") + quoted +
               cpText(" nie je platný názov ani IP adresa tlačiarne.") + form;
    case AddressProblem::BadPort:
        return cpText("Port v adrese ") + quoted + cpText(" musí byť číslo od 1 do 65535.");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace parvel::connection_settings
