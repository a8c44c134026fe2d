/*
 * Maps COM port numbers to device paths; a ports/COMn link in the working directory takes
 * precedence.
 */
#include <tervocomm_ports.h>

#include "platform/wait.h"

namespace tervo {

std::string comPortDevice(int n) {
    if (n < 1)
        return {};
    std::string link = "ports/COM" + std::to_string(n);
    if (platform::entryExists(link))
        return link;
    if (n <= 32)
        return "/dev/ttyS" + std::to_string(n - 1);
    // COM40 gives /dev/ttyUSB7; COM97 without a link gives an empty path, which comPortExists
    // reports as false.
    if (n <= 64)
        return "/dev/ttyUSB" + std::to_string(n - 33);
    if (n <= 96)
        return "/dev/ttyACM" + std::to_string(n - 65);
    return {};
}

bool comPortExists(int n) {
    const std::string path = comPortDevice(n);
    return !path.empty() && platform::isCharacterDevice(path);
}

} // namespace tervo
