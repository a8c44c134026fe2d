#include <tervocomm_ports.h>

#include <sys/stat.h>

namespace tervo {

std::string comPortDevice(int n) {
    if (n < 1)
        return {};
    std::string link = "ports/COM" + std::to_string(n);
    struct stat st;
    if (::lstat(link.c_str(), &st) == 0)
        return link;
    if (n <= 32)
        return "/dev/ttyS" + std::to_string(n - 1);
    if (n <= 64)
        return "/dev/ttyUSB" + std::to_string(n - 33);
    if (n <= 96)
        return "/dev/ttyACM" + std::to_string(n - 65);
    return {};
}

bool comPortExists(int n) {
    const std::string path = comPortDevice(n);
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace tervo
