// The graphic logo memory of the virtual printer: logos written row by row,
// programmed, kept as PBM pictures, and printed above a document.

#include "command_fixture.h"

#include <fstream>
#include <iterator>

namespace parvel::test {
namespace {

class SimLogo : public SimCommandFixture {
protected:
    void SetUp() override { startPrinter(); }

    // A logo of `width` × `height` whose row r (from 1) is `rowHex(r)`.
    void writeLogo(int slot, int width, int height, const std::function<std::string(int)>& rowHex) {
        const std::string n = std::to_string(slot);
        answer("sB", n + "\t0\t" + std::to_string(width) + ";" + std::to_string(height));
        for (int r = 1; r <= height; ++r)
            answer("sB", n + "\t" + std::to_string(r) + "\t" + rowHex(r));
    }

    std::string pbm(int slot) const {
        std::ifstream in(sim.stateDir() + "/logo" + std::to_string(slot) + ".pbm",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SimLogo, ProgrammedLogoBecomesAPictureAndTakesItsMemory) {
    EXPECT_EQ(param(30), "32768");
    // Ten pixels: two bytes a row, the last six bits of the second unused.
    writeLogo(3, 10, 2, [](int r) { return r == 1 ? std::string("A5C0") : std::string("0040"); });
    EXPECT_EQ(pbm(3), "") << "written, not yet programmed";
    EXPECT_EQ(param(30), "32768");

    answer("sAB");
    EXPECT_EQ(param(30), "32764");
    EXPECT_EQ(pbm(3), "P1\n# Tervo logo 3\n10 2\n1010010111\n0000000001\n");

    // A new logo for the same slot takes the old one's room once programmed.
    writeLogo(3, 16, 3, [](int) { return std::string("ffff"); });
    answer("sAB");
    EXPECT_EQ(param(30), "32762");
    EXPECT_EQ(pbm(3), "P1\n# Tervo logo 3\n16 3\n1111111111111111\n1111111111111111\n"
                      "1111111111111111\n");

    restartPrinter();
    EXPECT_EQ(param(30), "32762");
    answer("sP", "28\t3");
    answer("bNF");
    answer("eNF");
    EXPECT_TRUE(paperHas("[LOGO 3 16x3]")) << sim.paperText();
}

TEST_F(SimLogo, HeaderLogoIsPrintedAboveTheHeaderLinesOfEveryDocument) {
    answer("sHL", "Potraviny Tatra");
    writeLogo(8, 384, 1, [](int) { return std::string(96, '0'); });
    answer("sAB");
    EXPECT_EQ(run("sP", "28\t9").code, 2) << "eight slots";
    answer("sP", "28\t8");
    answer("bNF");
    answer("pN", "Riadok");
    answer("eNF");
    const std::string paper = sim.paperText();
    EXPECT_NE(paper.find("[LOGO 8 384x1]\nPotraviny Tatra\n"), std::string::npos) << paper;
    // The marker stands for a picture: it is paper only, not a line of the text journal.
    EXPECT_EQ(textJournal(), "Potraviny Tatra\n" + utf8ToCp1250("NEFISKÁLNY DOKLAD") + "\nRiadok\n");

    // An empty slot and 0 print no logo.
    for (const char* selection : {"28\t2", "28\t0"}) {
        answer("sP", selection);
        const std::size_t before = sim.paperText().size();
        answer("bNF");
        answer("eNF");
        EXPECT_EQ(sim.paperText().substr(before).find("[LOGO"), std::string::npos) << selection;
    }
}

TEST_F(SimLogo, SizeAndRowOrderAreChecked) {
    EXPECT_EQ(param(32), "384");
    struct Case {
        const char* arguments;
        int code;
    };
    const Case refused[] = {
        {"1\t0\t385;1", 2},   {"1\t0\t384;513", 2}, {"1\t0\t0;1", 2},     {"1\t0\t8;0", 2},
        {"9\t0\t8;1", 2},     {"0\t0\t8;1", 2},     {"1\t0\t8", 2},       {"1\t0\t8;1\t", 2},
        {"1\t1\tFF", 3}, // no logo started
    };
    for (const Case& c : refused)
        EXPECT_EQ(run("sB", c.arguments).code, c.code) << c.arguments;

    answer("sB", "2\t0\t12;3");
    const Case rows[] = {
        {"2\t2\tFFF0", 2}, // row 1 comes first
        {"1\t1\tFFF0", 2}, // another logo
        {"2\t1\tFFF", 2},  // one digit short
        {"2\t1\tFFFG", 2}, // not hexadecimal
        {"2\t1\tFFF8", 2}, // a pixel past the width
    };
    for (const Case& c : rows)
        EXPECT_EQ(run("sB", c.arguments).code, c.code) << c.arguments;
    answer("sB", "2\t1\tFFF0");
    EXPECT_EQ(run("sB", "2\t1\tFFF0").code, 2) << "a row once only";
    answer("sB", "2\t2\t0000");
    // Unfinished: "sAB" programs nothing, and a new header starts over.
    answer("sAB");
    EXPECT_EQ(param(30), "32768");
    answer("sB", "2\t0\t8;1");
    answer("sB", "2\t1\t81");
    answer("sAB");
    EXPECT_EQ(pbm(2), "P1\n# Tervo logo 2\n8 1\n10000001\n");
    EXPECT_EQ(param(30), "32767");
}

TEST_F(SimLogo, LogosMustFitTheFreeMemory) {
    // 384 pixels are 48 bytes a row: 512 rows take 24576 of the 32768 bytes.
    writeLogo(1, 384, 512, [](int) { return std::string(96, '0'); });
    // Written but not programmed, it already holds its room.
    EXPECT_EQ(run("sB", "2\t0\t384;171").code, 9);
    EXPECT_EQ(answer("gP", "27"), "27\t0x00000903");
    writeLogo(2, 384, 170, [](int) { return std::string(96, '0'); });
    answer("sAB");
    EXPECT_EQ(param(30), "32");
    // Slot 1 gives its room to its own next logo, and to no other slot's.
    EXPECT_EQ(run("sB", "3\t0\t8;5").code, 0);
    EXPECT_EQ(run("sB", "3\t0\t8;33").code, 9);
    EXPECT_EQ(run("sB", "1\t0\t384;512").code, 0);
}

} // namespace
} // namespace parvel::test
