#include "store/port_scan.h"

#include <tervocomm_ports.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace parvel {

std::vector<ComPortEntry> findComPorts(int last) {
    std::vector<ComPortEntry> ports;
    for (int n = 1; n <= last; ++n) {
        std::string device = tervo::comPortDevice(n);
        if (device.empty()) {
            continue;
        }
        // Non-blocking so that a modem line without carrier does not hang the
        // dialog; no controlling terminal so that a probe never takes one.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (fd >= 0 || error == EBUSY || error == EACCES || error == EPERM) {
            ports.push_back({n, std::move(device)});
        }
    }
    return ports;
}

} // namespace parvel
