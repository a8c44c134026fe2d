#include "cp1250.h"

#include <gtest/gtest.h>

#include <string>

using parvel::cp1250ToUtf8;
using parvel::cpText;
using parvel::utf8ToCp1250;

TEST(Cp1250, SlovakLettersMapToTheirBytes) {
    // The letters a technician types in a header line, with their CP1250 bytes.
    EXPECT_EQ(utf8ToCp1250("ľščťžýáíéäôúňď"),
              "\xBE\x9A\xE8\x9D\x9E\xFD\xE1\xED\xE9\xE4\xF4\xFA\xF2\xEF");
    EXPECT_EQ(utf8ToCp1250("ĽŠČŤŽÝÁÍÉ"), "\xBC\x8A\xC8\x8D\x8E\xDD\xC1\xCD\xC9");
    EXPECT_EQ(utf8ToCp1250("\u00A0€"), "\xA0\x80");
}

TEST(Cp1250, EveryByteRoundTrips) {
    // Journal lines and fiscal-memory values are kept byte for byte, so no byte
    // may be lost on its way through a widget and back.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1250(cp1250ToUtf8(all)), all);
}

TEST(Cp1250, UnmappableAndMalformedInputBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1250("a\u4E2Db"), "a?b");         // a character CP1250 lacks
    EXPECT_EQ(utf8ToCp1250("a\xC3"), "a?");             // cut sequence at the end
    EXPECT_EQ(utf8ToCp1250("a\xE1\x28\xA1z"), "a?(?z"); // broken continuation bytes
}

TEST(Cp1250, CpTextConvertsOnceAndKeepsThePointer) {
    const char* first = cpText("Prerušiť");
    EXPECT_STREQ(first, "Preru\x9Ai\x9D");
    EXPECT_EQ(cpText("Prerušiť"), first);
}
