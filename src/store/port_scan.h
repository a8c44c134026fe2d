#pragma once
// Finds the COM ports that exist on this machine, as the connection settings
// dialog offers them.

#include <filesystem>
#include <string>
#include <vector>

namespace parvel {

struct ComPortEntry {
    int number;         // n of COMn
    std::string device; // the device the number resolves to
    // False when this user may not open the device: listed, but marked.
    bool openable = true;
    // When not openable: the group whose members may open it; empty when
    // joining a group would not help (the device is its owner's alone).
    std::string group;
};

// Tries COM1 to COMlast through the COM port rule of the library. A port is
// listed when a device is behind it: it opens, another program holds it, or
// this user may not open it. A serial port whose kernel record says that no
// UART is behind it (the standard ttyS nodes exist whether or not the
// hardware does) is not listed. `sysfs` is where the kernel's records are.
std::vector<ComPortEntry> findComPorts(int last = 255,
                                       const std::filesystem::path& sysfs = "/sys");

// The text of a port in the port list (CP1250): "COM5", or "COM5 (bez
// prístupu)" for a port this user may not open.
std::string portEntryText(const ComPortEntry& port);

// What the user can do about the ports marked as not openable (CP1250);
// empty when every port opens.
std::string portAccessHint(const std::vector<ComPortEntry>& ports);

} // namespace parvel
