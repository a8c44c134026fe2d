/*
 * Checks findComPorts on a ports folder of COMn symbolic links to real pseudo-terminals, set up by
 * PtyPair inside a TempCwd. Links to nothing are left out, links beyond the device ranges are
 * still found, and results are sorted by number. A sysfs-like tree passed as the second argument
 * removes ports whose recorded type is 0. A forked child running without root reports over a pipe
 * which ports it could open and which group it is told to join, and portEntryText and
 * portAccessHint turn such entries into shown text.
 */
#include "store/port_scan.h"

#include "cp1250.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace parvel {
namespace {

// True when any entry has this COM number.
bool listed(const std::vector<ComPortEntry>& ports, int number) {
    return std::any_of(ports.begin(), ports.end(),
                       [number](const ComPortEntry& p) { return p.number == number; });
}

TEST(PortScan, ListsLinkedPseudoTerminalsFreeAndBusy) {
    test::TempCwd cwd;
    test::PtyPair free;
    test::PtyPair busy;
    ASSERT_TRUE(free.ok() && busy.ok());
    free.linkAs(5);
    busy.linkAs(200); // beyond the device ranges: only the link leads there
    ASSERT_TRUE(busy.holdBusy());
    // A COM7 link whose target does not exist must not be listed.
    std::filesystem::create_symlink("/dev/pts/no-such-terminal", "ports/COM7");

    const auto ports = findComPorts(255);
    EXPECT_TRUE(listed(ports, 5));
    EXPECT_TRUE(listed(ports, 200));
    EXPECT_FALSE(listed(ports, 7)) << "a link to nothing is not a port";
    const auto com5 =
        std::find_if(ports.begin(), ports.end(), [](auto& p) { return p.number == 5; });
    // The device reported is the link in ports, not the pseudo-terminal it points to.
    EXPECT_EQ(com5->device, "ports/COM5");
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(),
                               [](auto& a, auto& b) { return a.number < b.number; }));
}

// The kernel's record of a serial port without a UART (type 0), as the
// standard ttyS nodes have whether or not there is hardware behind them.
TEST(PortScan, LeavesOutPortsTheKernelFoundNoUartFor) {
    test::TempCwd cwd;
    test::PtyPair noUart, uart, noRecord;
    ASSERT_TRUE(noUart.ok() && uart.ok() && noRecord.ok());
    noUart.linkAs(1);
    uart.linkAs(2);
    noRecord.linkAs(3);
    // A sysfs-like tree inside the temp folder, passed to findComPorts in place of the system one.
    const std::filesystem::path sysfs = cwd.path() / "sys";
    const auto record = [&](const test::PtyPair& pty, const char* type) {
        struct stat st {};
        ASSERT_EQ(::stat(pty.slavePath().c_str(), &st), 0);
        // Records are keyed by the slave's device numbers as "major:minor", the layout of sysfs's
        // dev/char folder.
        const auto folder = sysfs / "dev" / "char" /
                            (std::to_string(major(st.st_rdev)) + ":" +
                             std::to_string(minor(st.st_rdev)));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "type") << type;
    };
    // noRecord gets no record and stays listed, like the port with type 4; only type 0 removes a
    // port.
    record(noUart, "0\n");
    record(uart, "4\n");

    const auto ports = findComPorts(10, sysfs);
    EXPECT_FALSE(listed(ports, 1));
    EXPECT_TRUE(listed(ports, 2));
    EXPECT_TRUE(listed(ports, 3));
}

// What findComPorts lists when an ordinary user runs it: number, whether it
// opens, and the group named for it.
struct SeenPort {
    int number;
    bool openable;
    std::string group;
};

// Forks a child that drops to user and group 65534 and runs the scan, writing one "number openable
// group" line per port to the pipe. The child exits with 2 when dropping rights fails and 3 on a
// short write, and the parent expects 0.
std::vector<SeenPort> scanAsNobody() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Groups and gid are dropped before the uid, because after setuid the child could no
        // longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        std::string report;
        for (const ComPortEntry& port : findComPorts(255)) {
            report += std::to_string(port.number) + ' ' + (port.openable ? '1' : '0') + ' ' +
                      port.group + '\n';
        }
        if (::write(pipeFds[1], report.data(), report.size()) !=
            static_cast<ssize_t>(report.size())) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[256];
    // Reading to end of file works because the parent closed its own write end; with that end
    // open, read would never return 0.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<SeenPort> seen;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        SeenPort port{};
        int openable = 0;
        // An empty group leaves the third field missing, so extraction stops and group stays
        // empty.
        fields >> port.number >> openable >> port.group;
        port.openable = openable == 1;
        seen.push_back(port);
    }
    return seen;
}

TEST(PortScan, MarksPortsAnOrdinaryUserMayNotOpenWithTheGroupToJoin) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to set up ports another user cannot open";
    }
    test::TempCwd cwd;
    // Mode 0755 lets the unprivileged child enter the folder and follow the links.
    std::filesystem::permissions(cwd.path(), std::filesystem::perms(0755));
    test::PtyPair forbidden, ownerOnly, busy, free;
    ASSERT_TRUE(forbidden.ok() && ownerOnly.ok() && busy.ok() && free.ok());
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    // COM140 is owned by root and dialout with mode 0660, so the child is refused and is told to
    // join dialout.
    ASSERT_EQ(::chown(forbidden.slavePath().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(forbidden.slavePath().c_str(), 0660), 0); // EACCES
    // COM141 is left to its owner alone, with no group the child could join, so no group is named.
    ASSERT_EQ(::chmod(ownerOnly.slavePath().c_str(), 0600), 0);
    ASSERT_EQ(::chmod(busy.slavePath().c_str(), 0666), 0);
    ASSERT_TRUE(busy.holdBusy()); // TIOCEXCL: EBUSY for anyone but root
    ASSERT_EQ(::chmod(free.slavePath().c_str(), 0666), 0);
    forbidden.linkAs(140);
    ownerOnly.linkAs(141);
    busy.linkAs(142);
    free.linkAs(143);
    // This dangling link must stay absent from the child's scan as well.
    std::filesystem::create_symlink("/dev/pts/no-such-terminal", "ports/COM144");

    const auto seen = scanAsNobody();
    const auto find = [&](int n) {
        return std::find_if(seen.begin(), seen.end(), [n](auto& p) { return p.number == n; });
    };
    ASSERT_NE(find(140), seen.end());
    EXPECT_FALSE(find(140)->openable);
    EXPECT_EQ(find(140)->group, "dialout");
    ASSERT_NE(find(141), seen.end());
    EXPECT_FALSE(find(141)->openable);
    EXPECT_EQ(find(141)->group, "");
    // The port held busy and the free one must both count as openable for the child.
    for (int n : {142, 143}) {
        ASSERT_NE(find(n), seen.end()) << "COM" << n;
        EXPECT_TRUE(find(n)->openable) << "COM" << n;
    }
    EXPECT_EQ(find(144), seen.end());
}

// Entries are built from number, device, openability and group. portEntryText marks a port that
// cannot be opened. portAccessHint is empty when every port opens, names a repeated group only
// once, lists several groups together, and sends the user to the administrator for ports with no
// group. Results come back in CP1250 and are converted before comparing.
TEST(PortScan, MarkedPortsAreNamedAndExplained) {
    const ComPortEntry open{3, "/dev/ttyS2"};
    const ComPortEntry dialout{1, "/dev/ttyS0", false, "dialout"};
    const ComPortEntry uucp{33, "/dev/ttyUSB0", false, "uucp"};
    const ComPortEntry ownerOnly{65, "/dev/ttyACM0", false, ""};
    EXPECT_EQ(portEntryText(open), "COM3");
    EXPECT_EQ(cp1250ToUtf8(portEntryText(dialout)), "COM1 (bez prístupu)");

    EXPECT_EQ(portAccessHint({open}), "");
    EXPECT_EQ(cp1250ToUtf8(portAccessHint({open, dialout, dialout})),
              "Porty „bez prístupu“ tento používateľ nemôže otvoriť. Pridajte ho do skupiny "
              "dialout (napríklad: sudo usermod -aG dialout meno) a prihláste sa znova.");
    const std::string both = cp1250ToUtf8(portAccessHint({dialout, uucp, ownerOnly}));
    EXPECT_NE(both.find("do skupín dialout, uucp"), std::string::npos) << both;
    EXPECT_NE(both.find("ostatným portom požiadajte správcu"), std::string::npos) << both;
    EXPECT_NE(cp1250ToUtf8(portAccessHint({ownerOnly})).find("O prístup požiadajte správcu"),
              std::string::npos);
}

} // namespace
} // namespace parvel
