#include "store/port_scan.h"

#include "pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>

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

} // namespace
} // namespace parvel
