#pragma once
// Finds the COM ports that exist on this machine, as the connection settings
// dialog offers them.

#include <string>
#include <vector>

namespace parvel {

struct ComPortEntry {
    int number;         // n of COMn
    std::string device; // the device the number resolves to
};

// Tries COM1 to COMlast through the COM port rule of the library. A port is
// listed when it opens, or when it exists but another program holds it or
// this user may not open it.
std::vector<ComPortEntry> findComPorts(int last = 255);

} // namespace parvel
