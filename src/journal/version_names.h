#pragma once
// The names of the files in a block folder of a journal archive, written by
// the download and read back by the next download and by the verification.
//
//   T_0001.txt ... T_9999.txt   a version written while its block was closed,
//                               or by a Parvel that did not yet tell the open
//                               day apart: evidence, never replaced or changed
//   T_0001_otvoreny.txt         a version of the business day that was open at
//                               the download: the only kind that may grow
//   .parvel-*.tmp               a download's temporary file (on file systems
//                               without unnamed files); never a version
//
// "B_" in place of "T_" for the binary journal. The number has exactly four
// digits. An empty "T_0001.txt" is not a version either: it is the name a
// download on FAT or exFAT reserved before it broke off, which the next
// download fills.

#include <optional>
#include <string>
#include <string_view>

namespace parvel::journal {

constexpr int kMaxVersion = 9999;

enum class VersionState {
    Closed,  // the block was closed when the version was written
    OpenDay, // the block was the printer's open business day
};

struct VersionName {
    char journal = 'T'; // 'T' text, 'B' binary
    int version = 0;    // 1 to kMaxVersion
    VersionState state = VersionState::Closed;
};

// The journal's letter for the journal type text of the printer's commands:
// "1" the text journal, "2" the binary journal.
char journalLetter(std::string_view journalType);

std::string versionName(char journal, int version, VersionState state = VersionState::Closed);
std::string versionName(const VersionName& name);

// The name read back; nothing for a name the download never writes
// ("T_12345.txt", "T_0000.txt", "t_0001.txt", "T_0001.txt~").
std::optional<VersionName> parseVersionName(std::string_view fileName);

// ".parvel-<anything>.tmp"
constexpr std::string_view kTemporaryPrefix = ".parvel-";
constexpr std::string_view kTemporarySuffix = ".tmp";
bool isTemporaryName(std::string_view fileName);

} // namespace parvel::journal
