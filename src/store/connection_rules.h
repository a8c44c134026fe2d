#pragma once
// What the connection settings dialog decides without its widgets.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace parvel::connection_settings {

// Control ids of dialog 410.
constexpr int kResource = 410;
constexpr int kRadioUsb = 1018;
constexpr int kRadioRs232 = 1021;
constexpr int kRadioEthernet = 1024;
constexpr int kSerialGroup = 1028;
constexpr int kPortLabel = 1040;
constexpr int kPortList = 1032;
constexpr int kSpeedLabel = 1042;
constexpr int kSpeedList = 1034;
constexpr int kLinkLabel = 1004;
constexpr int kLinkAddress = 1056;
constexpr int kEthernetGroup = 1031;
constexpr int kAddressLabel = 1045;
constexpr int kAddress = 1049;
constexpr int kSaveButton = 1036;
constexpr int kDiscardButton = 1039;

// Message codes.
constexpr int kCreateFailed = 3007;
constexpr int kSaveFailed = 3011;
constexpr int kAddressRefused = 3401;

constexpr int kLinkAddressMin = 2;
constexpr int kLinkAddressMax = 250;
constexpr int kAddressLimit = 128; // characters of the network address
constexpr int kLastComPort = 255;

inline constexpr std::array<int, 5> kSpeeds{9600, 19200, 38400, 57600, 115200};

// The ten controls that the connection type switches, in table order.
inline constexpr std::array<int, 10> kSwitchedControls{
    kSerialGroup, kPortLabel,   kPortList,      kSpeedLabel,   kSpeedList,
    kLinkLabel,   kLinkAddress, kEthernetGroup, kAddressLabel, kAddress};

// Whether `control` (one of kSwitchedControls) is enabled for `connectionType`
// (0 USB, 1 RS232, 2 Ethernet, anything else none).
bool enabledFor(int connectionType, int control);

// The link address a typed number becomes when the field is left.
long clampLinkAddress(long typed);

// The leading decimal number of `text` as strtol reads it (0 when none).
long leadingNumber(std::string_view text);

// The COM port a port-list entry stands for: the number after "COM".
// Nothing for an entry of 3 characters or fewer (nothing is stored then).
std::optional<long> comNumberOfEntry(std::string_view entry);

// What is wrong with a printer address for Ethernet, before it is saved. The
// address is a host (a name, an IPv4 address or an IPv6 address) optionally
// followed by ":port", port 1 to 65535; an IPv6 address with a port goes in
// brackets ("[fe80::1]:9101"). Blanks around it do not count.
enum class AddressProblem { None, Empty, BadHost, BadPort };
AddressProblem checkPrinterAddress(std::string_view address);

// The message for a refused address (CP1250); `address` as typed (CP1250).
std::string addressProblemText(AddressProblem problem, std::string_view address);

} // namespace parvel::connection_settings
