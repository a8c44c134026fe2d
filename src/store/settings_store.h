#pragma once
// The settings file "Parvel.db": connection parameters and password digests.
// Loaded once per run; every change rewrites the whole file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace parvel::settings {

constexpr std::size_t kRecordSize = 188;
using Digest40 = std::array<std::uint8_t, 40>;

// The folder that holds "Parvel.db" (the working directory unless set; tests
// point it at a temporary folder). Setting it forgets the loaded record.
void setStoreFolder(const std::filesystem::path& folder);
// Forgets the loaded record and flags, as at program start.
void resetForTests();

// Reads "Parvel.db" once per run. False when it is missing, short or holds no
// connection type, and when it exists but cannot be read.
bool load();
// False, writing nothing, after the file could not be read (unreadableReason).
bool save();

// Why the existing "Parvel.db" could not be read (CP1250, for a message), or
// empty. While it is set nothing is written: defaults in place of a file that
// could not be read would drop its address and its password.
const std::string& unreadableReason();

int connectionType();
int comPort();
int baudRate();
std::uint8_t linkAddress();
std::string networkAddress(); // CP1250
int addressSet();             // no load

bool setConnectionType(int value);
bool setComPort(int value);
bool setBaudRate(int value);
bool setLinkAddress(int value); // low 8 bits
bool setNetworkAddress(const char* address); // null or "" clears

bool resetConnectionType();
bool resetComPort();
bool resetBaudRate();
bool resetLinkAddress();
bool resetNetworkAddress();

// The 40 digest bytes of a password (CP1250, cut to 127 characters).
Digest40 passwordDigest(std::string_view password);
// 0 when the password's digests equal the stored ones, 3051 otherwise.
int verifyPassword(std::string_view password);
bool storePasswordDigest(const Digest40& digest);

int passwordSet();
void setPasswordSet(int value);

// Validates and repairs the connection settings: 1 usable, -1 not usable.
int startupCheck();

} // namespace parvel::settings
