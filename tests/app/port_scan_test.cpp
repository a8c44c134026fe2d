#include "store/port_scan.h"

#include "pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>

namespace parvel {
namespace {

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
    std::filesystem::create_symlink("/dev/pts/no-such-terminal", "ports/COM7");

    const auto ports = findComPorts(255);
    EXPECT_TRUE(listed(ports, 5));
    EXPECT_TRUE(listed(ports, 200));
    EXPECT_FALSE(listed(ports, 7)) << "a link to nothing is not a port";
    const auto com5 =
        std::find_if(ports.begin(), ports.end(), [](auto& p) { return p.number == 5; });
    EXPECT_EQ(com5->device, "ports/COM5");
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(),
                               [](auto& a, auto& b) { return a.number < b.number; }));
}

// The numbers findComPorts lists when an ordinary user runs it.
std::vector<int> scanAsNobody() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        for (const ComPortEntry& port : findComPorts(255)) {
            const int n = port.number;
            if (::write(pipeFds[1], &n, sizeof n) != sizeof n) {
                ::_exit(3);
            }
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::vector<int> numbers;
    int n = 0;
    while (::read(pipeFds[0], &n, sizeof n) == sizeof n) {
        numbers.push_back(n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return numbers;
}

TEST(PortScan, ListsPortsAnOrdinaryUserMayNotOpenOrFindsBusy) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to set up ports another user cannot open";
    }
    test::TempCwd cwd;
    std::filesystem::permissions(cwd.path(), std::filesystem::perms(0755));
    test::PtyPair forbidden, busy, free;
    ASSERT_TRUE(forbidden.ok() && busy.ok() && free.ok());
    ASSERT_EQ(::chmod(forbidden.slavePath().c_str(), 0600), 0); // EACCES
    ASSERT_EQ(::chmod(busy.slavePath().c_str(), 0666), 0);
    ASSERT_TRUE(busy.holdBusy()); // TIOCEXCL: EBUSY for anyone but root
    ASSERT_EQ(::chmod(free.slavePath().c_str(), 0666), 0);
    forbidden.linkAs(140);
    busy.linkAs(141);
    free.linkAs(142);
    std::filesystem::create_symlink("/dev/pts/no-such-terminal", "ports/COM143");

    const auto numbers = scanAsNobody();
    for (int n : {140, 141, 142}) {
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end()) << "COM" << n;
    }
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), 143), numbers.end());
}

} // namespace
} // namespace parvel
