/*
 * Keeps one 188-byte settings record in memory and mirrors it to "Parvel.db" in the store folder.
 * The first getter or setter calls load(), which fills in defaults (every int field -1, an empty
 * address, the digest of the empty password) and then lays the file's bytes over them. Each setter
 * compares the new value with the stored one and calls save() only on a change, and save()
 * rewrites the whole record. If the existing file could not be read, its reason is kept in
 * store.unreadable and every save() refuses. passwordSet and addressSet are flags held only in
 * memory and are never written to the file.
 */
#include "store/settings_store.h"

#include "jobs/regular_file.h"
#include "jobs/sha1.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace parvel::settings {
namespace {

// Layout of the 188-byte record, little-endian.
constexpr std::size_t kSaltedDigestAt = 0;
constexpr std::size_t kReversedDigestAt = 20;
constexpr std::size_t kConnectionTypeAt = 40;
constexpr std::size_t kComPortAt = 44;
constexpr std::size_t kBaudRateAt = 48;
constexpr std::size_t kReservedAt = 52;
constexpr std::size_t kLinkAddressAt = 56;
constexpr std::size_t kNetworkAddressAt = 57;
constexpr std::size_t kNetworkAddressMax = 128; // characters; the field has room for the NUL
// Both 20-byte digests and no more: a file that ends before the connection type counts as not
// useful.
constexpr std::size_t kMinimumUsefulFile = 40;

constexpr const char* kFileName = "Parvel.db";
constexpr const char* kBackupName = "Parvel.db~";

// Part of every stored digest: changing it makes every stored password fail.
constexpr std::string_view kPasswordSalt = "Vetrik nad lukou hopsa-hejsa";
constexpr std::size_t kPasswordMax = 127; // the password field's 128-byte buffer

// The only state of the module, shared by every function below; resetForTests() swaps it for a
// fresh one but keeps the folder.
struct Store {
    std::array<std::uint8_t, kRecordSize> record{};
    bool loaded = false;
    // 1 when a network address counts as set; worked out at load from the address length and
    // changed by setNetworkAddress().
    int addressSet = 0;
    // Starts at 1 and is changed only through setPasswordSet(); nothing here reads it or saves it.
    int passwordSet = 1;
    std::string unreadable; // why the existing file could not be read
    std::filesystem::path folder;
};

Store store;

// Reads little-endian: the bytes 80 25 00 00 give 0x2580, which is 9600; the bytes FF FF FF FF
// give -1.
std::int32_t readI32(std::size_t at) {
    const auto* b = &store.record[at];
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                     std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
}

void writeI32(std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        store.record[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The address field holds up to 128 characters followed by a NUL, so the count stops at 128 even
// when no NUL is found.
std::size_t storedAddressLength() {
    const auto* text = reinterpret_cast<const char*>(&store.record[kNetworkAddressAt]);
    return strnlen(text, kNetworkAddressMax);
}

std::filesystem::path inFolder(const char* name) {
    return store.folder.empty() ? std::filesystem::path(name) : store.folder / name;
}

// Calls fsync on the folder so that the rename in save() also reaches the disk; if the folder
// cannot be opened, this step is skipped.
void syncFolder() {
    const std::filesystem::path folder = store.folder.empty() ? "." : store.folder;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Shared by the int setters; an unchanged value returns true without touching the file.
bool setI32(std::size_t at, int value) {
    load();
    if (readI32(at) == value)
        return true;
    writeI32(at, value);
    return save();
}

} // namespace

void setStoreFolder(const std::filesystem::path& folder) {
    resetForTests();
    store.folder = folder;
}

void resetForTests() {
    const std::filesystem::path folder = store.folder;
    store = Store{};
    store.folder = folder;
}

// Once store.loaded is set, later calls return true at once, whatever the first call found.
bool load() {
    if (store.loaded)
        return true;
    // Defaults come first, so a missing or short file still leaves every field defined: -1 for the
    // int fields and the digest of the empty password.
    store.record.fill(0);
    writeI32(kConnectionTypeAt, -1);
    writeI32(kComPortAt, -1);
    writeI32(kBaudRateAt, -1);
    writeI32(kReservedAt, -1);
    store.addressSet = 0;
    const Digest40 empty = passwordDigest({});
    std::copy(empty.begin(), empty.end(), store.record.begin() + kSaltedDigestAt);
    // Set before the read, so a failed read is not tried again during this run.
    store.loaded = true;

    const FileRead file = readRegularFile(inFolder(kFileName), kRecordSize);
    if (file.status != FileReadStatus::Ok) {
        store.unreadable = fileProblemText(file);
        return false;
    }
    // A shorter file overrides only the bytes it holds.
    std::copy(file.bytes.begin(), file.bytes.end(), store.record.begin());
    // An address of five characters or fewer does not count as set, for example "10.1" (4
    // characters).
    store.addressSet = storedAddressLength() > 5 ? 1 : 0;
    // A file of 40 to 43 bytes overwrites the digests but leaves the default connection type of
    // -1, so load() returns false.
    return file.bytes.size() >= kMinimumUsefulFile && readI32(kConnectionTypeAt) >= 0;
}

// The record goes to a temporary file in the same folder, is flushed to disk
// and then renamed over "Parvel.db": whenever the program dies, the folder
// holds either the previous file or the new one, whole.
bool save() {
    // Writing defaults over a file that could not be read would lose the address and password it
    // holds.
    if (!store.unreadable.empty())
        return false;
    const std::filesystem::path target = inFolder(kFileName);
    std::string temp = inFolder("Parvel.db.XXXXXX").string();
    const int fd = ::mkstemp(temp.data()); // created 0600: only its owner reads the digests
    if (fd < 0)
        return false;
    // The order matters: write, fsync, close, then rename. Any failure removes the temporary file,
    // and "Parvel.db" stays as it was.
    bool ok = writeAll(fd, store.record.data(), store.record.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder();
    // A backup left by an older version of the program is of no use now.
    std::error_code ignored;
    std::filesystem::remove(inFolder(kBackupName), ignored);
    return true;
}

const std::string& unreadableReason() {
    return store.unreadable;
}

int connectionType() {
    load();
    return readI32(kConnectionTypeAt);
}
int comPort() {
    load();
    return readI32(kComPortAt);
}
int baudRate() {
    load();
    return readI32(kBaudRateAt);
}
std::uint8_t linkAddress() {
    load();
    return store.record[kLinkAddressAt];
}

std::string networkAddress() {
    load();
    return {reinterpret_cast<const char*>(&store.record[kNetworkAddressAt]), storedAddressLength()};
}

// Does not call load(), so before the first load it returns the reset value 0.
int addressSet() {
    return store.addressSet;
}

bool setConnectionType(int value) {
    return setI32(kConnectionTypeAt, value);
}
bool setComPort(int value) {
    return setI32(kComPortAt, value);
}
bool setBaudRate(int value) {
    return setI32(kBaudRateAt, value);
}

bool setLinkAddress(int value) {
    load();
    // Only the low byte is stored; for example, 258 is stored as 2.
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    if (store.record[kLinkAddressAt] == low)
        return true;
    store.record[kLinkAddressAt] = low;
    return save();
}

bool setNetworkAddress(const char* address) {
    load();
    auto* field = &store.record[kNetworkAddressAt];
    const std::size_t fieldSize = kNetworkAddressMax + 1;
    // Clearing only lowers the flag and rewrites the file; the bytes stay in place unless they are
    // empty already.
    if (address == nullptr || address[0] == '\0') {
        store.addressSet = 0;
        if (storedAddressLength() == 0) {
            std::memset(field, 0, fieldSize);
            return true;
        }
        // The text stays in the record: the connection settings dialog offers
        // it again, and the file is rewritten as before.
        return save();
    }
    // Input longer than 128 characters is cut to its first 128.
    const std::string_view text(address, strnlen(address, kNetworkAddressMax));
    // Entering the stored address again makes it count as set, also when a
    // short address was not counted at load.
    store.addressSet = 1;
    if (text == networkAddress())
        return true;
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), text.size());
    return save();
}

bool resetConnectionType() {
    return setConnectionType(-1);
}
bool resetComPort() {
    return setComPort(-1);
}
bool resetBaudRate() {
    return setBaudRate(-1);
}
// The default link address is 2, the lowest value that startupCheck() accepts.
bool resetLinkAddress() {
    return setLinkAddress(2);
}
bool resetNetworkAddress() {
    return setNetworkAddress(nullptr);
}

// Bytes 0 to 19 hold the SHA-1 of the salt followed by the password; bytes 20 to 39 hold the SHA-1
// of the password reversed, without salt. For example, "ab" is hashed as salt+"ab" and as "ba".
Digest40 passwordDigest(std::string_view password) {
    password = password.substr(0, std::min(password.size(), kPasswordMax));
    Sha1 salted;
    salted.update(kPasswordSalt);
    salted.update(password);
    const Sha1Digest first = salted.finish();

    const std::string reversed(password.rbegin(), password.rend());
    const Sha1Digest second = sha1(reversed);

    Digest40 result{};
    std::copy(first.begin(), first.end(), result.begin());
    std::copy(second.begin(), second.end(), result.begin() + 20);
    return result;
}

// Compares all 40 bytes, so both digests must match.
int verifyPassword(std::string_view password) {
    load();
    const Digest40 digest = passwordDigest(password);
    return std::equal(digest.begin(), digest.end(), store.record.begin() + kSaltedDigestAt) ? 0
                                                                                            : 3051;
}

// Unlike the other setters, this one writes nothing when load() reports a missing, short or
// unreadable file.
bool storePasswordDigest(const Digest40& digest) {
    if (!load())
        return false;
    auto stored = store.record.begin() + kSaltedDigestAt;
    if (std::equal(digest.begin(), digest.end(), stored))
        return true;
    std::copy(digest.begin(), digest.end(), stored);
    return save();
}

int passwordSet() {
    return store.passwordSet;
}
void setPasswordSet(int value) {
    store.passwordSet = value;
}

// Every field out of range is reset, but only the fields that the connection type depends on make
// the result -1. For example, type 1 with a baud rate of 4800 gives -1, while type 2 with a baud
// rate of 4800 stays 1.
int startupCheck() {
    load();
    const int type = connectionType();
    int result = 1;
    if (type < 0 || type > 2) {
        resetConnectionType();
        result = -1;
    }
    const int port = comPort();
    // The port is ignored for type 2; a type that was invalid and reset to -1 still counts as
    // needing it.
    if (port < 1 || port > 256) {
        resetComPort();
        if (type != 2)
            result = -1;
    }
    const int baud = baudRate();
    if (baud < 9600 || baud > 115200) {
        resetBaudRate();
        if (type == 1)
            result = -1;
    }
    // Any type other than 2 keeps an address that is not set, but the flag is cleared and the file
    // rewritten.
    if (addressSet() == 0) {
        resetNetworkAddress();
        if (type == 2)
            result = -1;
    }
    const int address = linkAddress();
    if (address < 2 || address > 250) {
        resetLinkAddress();
        if (type == 1)
            result = -1;
    }
    return result;
}

} // namespace parvel::settings
