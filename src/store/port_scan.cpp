#include "store/port_scan.h"

#include "cp1250.h"
#include "jobs/regular_file.h"

#include <tervocomm_ports.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace parvel {
namespace {

// The kernel keeps a UART type for every serial port it manages; 0 means
// that it found no UART at that port. Devices without the record (USB
// adapters, pseudo-terminals) are taken as they are.
bool kernelSaysNoUart(const std::filesystem::path& sysfs, dev_t device) {
    const std::filesystem::path record = sysfs / "dev" / "char" /
                                         (std::to_string(major(device)) + ":" +
                                          std::to_string(minor(device))) /
                                         "type";
    const FileRead type = readRegularFile(record, 16);
    if (type.status != FileReadStatus::Ok) {
        return false;
    }
    std::string text = type.bytes;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text == "0";
}

// The group that may open the device, when membership would let this user.
std::string groupAllowedToOpen(const struct stat& st) {
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        return {};
    }
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return std::to_string(st.st_gid);
    }
    return found->gr_name;
}

} // namespace

std::vector<ComPortEntry> findComPorts(int last, const std::filesystem::path& sysfs) {
    std::vector<ComPortEntry> ports;
    for (int n = 1; n <= last; ++n) {
        std::string device = tervo::comPortDevice(n);
        struct stat st {};
        if (device.empty() || ::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) ||
            kernelSaysNoUart(sysfs, st.st_rdev)) {
            continue;
        }
        // Non-blocking so that a modem line without carrier does not hang the
        // dialog; no controlling terminal so that a probe never takes one.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ComPortEntry entry{n, std::move(device)};
        if (fd < 0 && (error == EACCES || error == EPERM)) {
            entry.openable = false;
            entry.group = groupAllowedToOpen(st);
        } else if (fd < 0 && error != EBUSY) {
            continue; // nothing answers behind the node
        }
        ports.push_back(std::move(entry));
    }
    return ports;
}

std::string portEntryText(const ComPortEntry& port) {
    std::string text = "COM" + std::to_string(port.number);
    if (!port.openable) {
        text += cpText(" (bez prístupu)");
    }
    return text;
}

std::string portAccessHint(const std::vector<ComPortEntry>& ports) {
    std::vector<std::string> groups;
    bool ownerOnly = false;
    for (const ComPortEntry& port : ports) {
        if (port.openable) {
            continue;
        }
        if (port.group.empty()) {
            ownerOnly = true;
        } else if (std::find(groups.begin(), groups.end(), port.group) == groups.end()) {
            groups.push_back(port.group);
        }
    }
    if (groups.empty() && !ownerOnly) {
        return {};
    }
    std::string hint = cpText("Porty „bez prístupu“ tento používateľ nemôže otvoriť.");
    if (!groups.empty()) {
        std::string names;
        for (const std::string& group : groups) {
            names += (names.empty() ? "" : ", ") + group;
        }
        hint += cpText(groups.size() == 1 ? " Pridajte ho do skupiny " : " Pridajte ho do skupín ");
        hint += names + cpText(" (napríklad: sudo usermod -aG ") + groups.front() +
                cpText(" meno) a prihláste sa znova.");
    }
    if (ownerOnly) {
        hint += cpText(groups.empty() ? " O prístup požiadajte správcu systému."
                                      : " O prístup k ostatným portom požiadajte správcu systému.");
    }
    return hint;
}

} // namespace parvel
