// The settings file on real files in a temporary folder, and SHA-1.

#include "store_fixture.h"

#include "jobs/sha1.h"
#include "ordinary_user.h"

#include <cstring>
#include <sys/stat.h>

namespace parvel::test {
namespace {

// Lowercase hex with two digits per byte, high nibble first, so digests compare as readable
// strings.
std::string hex(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Four bytes of the value's two's-complement bits, low byte first: -1 gives four 0xFF bytes, and
// 19200 (0x4B00) gives 00 4B 00 00.
std::string le32(std::int32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    return out;
}

// The record a first run writes: digests of the empty password, -1 fields,
// link address 0 (before the start-up check), no address.
std::string defaultRecord() {
    const auto digest = settings::passwordDigest({});
    std::string record(digest.begin(), digest.end());
    // The four -1 fields sit at offsets 40, 44, 48 and 52. The link address byte at 56 is left to
    // the zero padding.
    record += le32(-1) + le32(-1) + le32(-1) + le32(-1);
    // 56 bytes so far, so 132 zeros bring the record to its fixed 188 bytes.
    record += std::string(188 - record.size(), '\0');
    return record;
}

// A full record in which every field differs from its default.
std::string customRecord() {
    // The digest field is 40 bytes of 0x11, which matches the Digest40 filled with 0x11 in
    // SettingTheStoredValueWritesNothing.
    std::string record(40, '\x11');
    record += le32(1) + le32(5) + le32(19200) + le32(0x12345678);
    // The link address goes at offset 56, and the address's 129 bytes start at 57.
    record += '\x07';
    std::string address = "printer.local";
    address.resize(129, '\0');
    record += address;
    // Two padding bytes make 40 + 16 + 1 + 129 + 2 = 188.
    record += "\xAB\xCD";
    return record;
}

using StoreTest = StoreFixture;

TEST_F(StoreTest, FirstRunCreatesTheDefaultsOwnerOnly) {
    EXPECT_EQ(settings::startupCheck(), -1);
    std::string expected = defaultRecord();
    expected[56] = 2; // the start-up check's repair of the link address
    EXPECT_EQ(readFile(), expected);
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(settings::verifyPassword(""), 0);
    // The folder must hold exactly one entry: the settings file, with no temporary or backup file
    // left over.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

class ShortFileTest : public StoreFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ShortFileTest, BytesPresentOverrideTheDefaults) {
    const std::size_t size = GetParam();
    writeFile(customRecord().substr(0, size));
    // For sizes below 44, load reports failure, yet the bytes present still override the defaults,
    // as the comparison after the save shows.
    EXPECT_EQ(settings::load(), size >= 44); // at least 40 bytes and a connection type
    ASSERT_TRUE(settings::save());
    std::string expected = defaultRecord();
    // For size 57, the digest, the four fields and link address 7 come from the file, while the
    // address and padding stay zero.
    expected.replace(0, size, customRecord().substr(0, size));
    EXPECT_EQ(readFile(), expected);
}

// The sizes sit at field boundaries: 0, 39, 40, 43 and 44 around the digest and connection type;
// 56 and 57 either side of the link address; 60 and 185 inside the address; 187 and 188 inside and
// at the end of the padding.
INSTANTIATE_TEST_SUITE_P(Sizes, ShortFileTest,
                         ::testing::Values(0, 39, 40, 43, 44, 56, 57, 60, 185, 187, 188));

TEST_F(StoreTest, UntouchedBytesSurviveASave) {
    writeFile(customRecord());
    // No load is called, yet every other custom byte survives, so the setter must read the file
    // before it saves.
    ASSERT_TRUE(settings::setComPort(9));
    std::string expected = customRecord();
    expected.replace(44, 4, le32(9));
    EXPECT_EQ(readFile(), expected); // reserved, link address, address and padding as loaded
}

TEST_F(StoreTest, SettingTheStoredValueWritesNothing) {
    writeFile(customRecord());
    ASSERT_TRUE(settings::load());
    writeFile("marker"); // a write would replace it
    EXPECT_TRUE(settings::setConnectionType(1));
    EXPECT_TRUE(settings::setComPort(5));
    EXPECT_TRUE(settings::setBaudRate(19200));
    // 263 has low byte 7, the stored link address.
    EXPECT_TRUE(settings::setLinkAddress(7 + 256)); // compares the low 8 bits
    EXPECT_TRUE(settings::setNetworkAddress("printer.local"));
    EXPECT_TRUE(settings::storePasswordDigest([] {
        settings::Digest40 d;
        d.fill(0x11);
        return d;
    }()));
    EXPECT_EQ(readFile(), "marker");
}

TEST_F(StoreTest, FailedWriteKeepsThePreviousFileAndLeavesNothingBehind) {
    writeFile(customRecord());
    {
        // A 100-byte limit lies below the record's 188 bytes, so the new file's write fails
        // partway.
        FileSizeLimit limit(100);
        EXPECT_FALSE(settings::setComPort(9));
    }
    EXPECT_EQ(readFile(), customRecord());
    // No partly written temporary file may remain beside the original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
    EXPECT_EQ(settings::comPort(), 9); // the run goes on with the new value
}

TEST_F(StoreTest, StaleBackupIsRemovedOrIgnored) {
    writeFile(customRecord());
    std::ofstream(folder_ / "Parvel.db~") << "old";
    ASSERT_TRUE(settings::setComPort(9));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Parvel.db~"));

    // A backup that cannot be deleted does not stop the save.
    std::filesystem::create_directories(folder_ / "Parvel.db~" / "inside");
    // A folder that still holds an entry cannot be removed like a file; the save must still
    // succeed and put port 10 at offset 44.
    ASSERT_TRUE(settings::setComPort(10));
    EXPECT_EQ(readFile().substr(44, 4), le32(10));
}

TEST_F(StoreTest, FolderThatCannotHoldTheFileFailsTheSave) {
    settings::setStoreFolder(folder_ / "missing");
    // The store does not create the missing folder, so the setter reports failure.
    EXPECT_FALSE(settings::setComPort(3));
}

// A "Parvel.db" that is there but cannot be read: no defaults are written
// over it (they would drop its address and its password), and nothing waits
// on something that is not a file.
struct UnreadableCase {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    bool asOrdinaryUser; // the rights count only for a user without root's
};
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableFileTest : public StoreFixture,
                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, IsReportedAndNeverOverwritten) {
    GetParam().make(file());
    // Open to others, so that a user without rights could still replace the file.
    std::filesystem::permissions(folder_, std::filesystem::perms::all);
    // The entry's kind is compared afterwards, so a regular file written in place of a folder or
    // fifo would show up.
    const auto before = std::filesystem::status(file()).type();
    const auto tryToUse = [this] {
        settings::setStoreFolder(folder_);
        // Each wrong outcome sets its own bit: 1 if load succeeded, 2 if no reason was given, 4 if
        // a setter reported success. Only 0 passes.
        int faults = 0;
        if (settings::load())
            faults |= 1;
        if (settings::unreadableReason().empty())
            faults |= 2;
        // The result is not checked; the check only has to leave the entry as it is, which the
        // expectations after the lambda confirm.
        settings::startupCheck();
        if (settings::setConnectionType(2) || settings::setNetworkAddress("x.example"))
            faults |= 4;
        return faults;
    };
    EXPECT_EQ(GetParam().asOrdinaryUser ? runAsOrdinaryUser(tryToUse) : tryToUse(), 0);
    EXPECT_EQ(std::filesystem::status(file()).type(), before);
    if (before == std::filesystem::file_type::regular) {
        // The unreadable file must keep every byte, its address and digest included.
        EXPECT_EQ(readFile(), customRecord());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"NoReadRights",
                       [](const std::filesystem::path& f) {
                           std::ofstream(f, std::ios::binary) << customRecord();
                           // With no permission bits at all, only a user without root's rights is
                           // refused.
                           std::filesystem::permissions(f, std::filesystem::perms::none);
                       },
                       true},
        UnreadableCase{"Folder",
                       [](const std::filesystem::path& f) {
                           std::filesystem::create_directory(f);
                       },
                       false},
        UnreadableCase{"Fifo", [](const std::filesystem::path& f) { ::mkfifo(f.c_str(), 0666); },
                       false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StoreTest, PasswordsAreCutTo127Characters) {
    const std::string long200(200, 'p');
    const std::string first127 = long200.substr(0, 127);
    // 200 p's and their first 127 give the same digest, so characters after the 127th are dropped
    // before hashing.
    EXPECT_EQ(settings::passwordDigest(long200), settings::passwordDigest(first127));
    // The first run's check creates the file that storePasswordDigest then rewrites.
    ASSERT_TRUE(settings::startupCheck() == -1); // first run: the file exists now
    ASSERT_TRUE(settings::storePasswordDigest(settings::passwordDigest(long200)));
    restart();
    // 0 means the password matches; each mismatch here returns 3051.
    EXPECT_EQ(settings::verifyPassword(first127), 0);
    EXPECT_EQ(settings::verifyPassword(long200.substr(0, 126)), 3051);
    // The empty default no longer matches once another digest is stored.
    EXPECT_EQ(settings::verifyPassword(""), 3051);
}

TEST_F(StoreTest, DigestIsSaltedThenReversed) {
    const auto digest = settings::passwordDigest("ab\x9a");
    Sha1 salted;
    // The first half is SHA-1 of the salt followed by the password, fed in two updates.
    salted.update("Vetrik nad lukou hopsa-hejsa");
    salted.update("ab\x9a");
    EXPECT_EQ(hex(digest.data(), 20), hex(salted.finish().data(), 20));
    // The second half is SHA-1 of the password's bytes in reverse order. The literal is split so
    // that the \x9a escape cannot take the following "ba" as more hex digits.
    EXPECT_EQ(hex(digest.data() + 20, 20), hex(sha1("\x9a"
                                                    "ba")
                                                   .data(),
                                               20));
    // Reversing an empty password leaves no bytes, so the second half is SHA-1 of empty input.
    const auto empty = settings::passwordDigest("");
    EXPECT_EQ(hex(empty.data() + 20, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(StoreTest, ShortAddressCountsOnlyInTheRunThatEnteredIt) {
    ASSERT_TRUE(settings::setConnectionType(2));
    ASSERT_TRUE(settings::setNetworkAddress("a.b.c"));
    EXPECT_EQ(settings::addressSet(), 1);
    // The five-character address passes the check in the run that entered it.
    EXPECT_EQ(settings::startupCheck(), 1);
    restart();
    // After a restart, the same five characters fail the check, even though the address is still
    // stored.
    EXPECT_EQ(settings::startupCheck(), -1);
    EXPECT_EQ(settings::networkAddress(), "a.b.c");    // offered again by the dialog
    ASSERT_TRUE(settings::setNetworkAddress("a.b.c")); // entered again
    EXPECT_EQ(settings::addressSet(), 1);
    // Six characters pass the check even after a restart.
    ASSERT_TRUE(settings::setNetworkAddress("a.b.cd"));
    restart();
    EXPECT_EQ(settings::startupCheck(), 1);
}

TEST_F(StoreTest, AddressIsCutTo128CharactersAndClearingIt) {
    const std::string long200(200, 'h');
    ASSERT_TRUE(settings::setNetworkAddress(long200.c_str()));
    // Only 128 characters are kept in the 129-byte field.
    EXPECT_EQ(settings::networkAddress(), long200.substr(0, 128));
    writeFile("marker");
    // 200 characters cut to 128 compare equal to what is stored, so nothing is written and the
    // marker stays.
    EXPECT_TRUE(settings::setNetworkAddress(long200.c_str())); // the same as stored
    EXPECT_EQ(readFile(), "marker");
    EXPECT_TRUE(settings::setNetworkAddress(""));
    // Clearing the address counts as not set, and the save replaces the marker with a full record.
    EXPECT_EQ(settings::addressSet(), 0);
    EXPECT_EQ(readFile().size(), 188u);
    // A file whose address has no terminator is read as 128 characters.
    std::string record = customRecord();
    // All 129 bytes of the field are filled, so it holds no zero.
    record.replace(57, 129, std::string(129, 'x'));
    writeFile(record);
    restart();
    EXPECT_EQ(settings::networkAddress(), std::string(128, 'x'));
}

struct CheckCase {
    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    // type, port, baud and linkAddress are written into the record. expected is startupCheck's
    // result, and the After fields are what a fresh load reads once the check has saved.
    int type, port, baud, linkAddress;
    const char* address;
    int expected;
    int portAfter, baudAfter, linkAddressAfter;
};

class StartupCheckTest : public StoreFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StartupCheckTest, KeepsValidValuesAndResetsOthers) {
    const CheckCase& c = GetParam();
    std::string record = defaultRecord();
    // Type, port and baud go at offsets 40, 44 and 48; the field at 52 keeps -1.
    record.replace(40, 12, le32(c.type) + le32(c.port) + le32(c.baud));
    record[56] = static_cast<char>(c.linkAddress);
    // Only the address's characters are copied; the rest of its 129 bytes stay zero.
    record.replace(57, std::strlen(c.address), c.address);
    writeFile(record);
    EXPECT_EQ(settings::startupCheck(), c.expected);
    restart(); // what was written
    EXPECT_EQ(settings::comPort(), c.portAfter);
    EXPECT_EQ(settings::baudRate(), c.baudAfter);
    EXPECT_EQ(settings::linkAddress(), c.linkAddressAfter);
}

// The cases pin the limits. For type 1, ports 1 and 256 and bauds 9600 and 115200 are kept, port
// 257 and baud 9599 become -1, and link addresses 2 and 250 are kept while 1 and 251 become 2. Any
// such reset returns -1. Type 0 still returns 1 after resetting baud 9599 or link address 0. Type
// 2 needs neither port nor baud.
INSTANTIATE_TEST_SUITE_P(
    Limits, StartupCheckTest,
    ::testing::Values(CheckCase{"rs232Low", 1, 1, 9600, 2, "", 1, 1, 9600, 2},
                      CheckCase{"rs232High", 1, 256, 115200, 250, "", 1, 256, 115200, 250},
                      CheckCase{"port257", 1, 257, 9600, 2, "", -1, -1, 9600, 2},
                      CheckCase{"port0", 0, 0, 9600, 2, "", -1, -1, 9600, 2},
                      CheckCase{"baud9599", 1, 3, 9599, 2, "", -1, 3, -1, 2},
                      CheckCase{"baudIrrelevantForUsb", 0, 3, 9599, 2, "", 1, 3, -1, 2},
                      CheckCase{"address1", 1, 3, 9600, 1, "", -1, 3, 9600, 2},
                      CheckCase{"address251", 1, 3, 9600, 251, "", -1, 3, 9600, 2},
                      CheckCase{"address0Usb", 0, 3, 9600, 0, "", 1, 3, 9600, 2},
                      CheckCase{"ethernetWithoutPort", 2, -1, -1, 2, "10.0.0.10", 1, -1, -1, 2},
                      CheckCase{"ethernetShortAddress", 2, -1, -1, 2, "1.2.3", -1, -1, -1, 2},
                      CheckCase{"rs232WithoutBaud", 1, 3, -1, 2, "10.0.0.10", -1, 3, -1, 2},
                      CheckCase{"typeUnknown", 7, 3, 9600, 2, "", -1, 3, 9600, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// FIPS 180-1, appendix A and B, and the million 'a' of appendix C, fed in
// uneven runs.
TEST(Sha1, PublishedVectors) {
    EXPECT_EQ(hex(sha1("abc").data(), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").data(), 20),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    Sha1 million;
    const std::string chunk(997, 'a');
    std::size_t left = 1000000;
    // Run lengths cycle 1, 2, …, 997, 1, …, so updates start and end at many offsets within
    // SHA-1's 64-byte blocks. The last run is cut to what is left.
    for (std::size_t run = 1; left > 0; run = run % 997 + 1) {
        const std::size_t n = std::min(run, left);
        million.update(chunk.data(), n);
        left -= n;
    }
    EXPECT_EQ(hex(million.finish().data(), 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

} // namespace
} // namespace parvel::test
