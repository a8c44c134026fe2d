#pragma once
// Checking a journal archive against the fiscal memory: every version file of
// every block folder that a download wrote is hashed the way the printer
// hashes a closed block (SHA-1 over each line and its line feed, i.e. over
// the file's bytes) and compared with the digest that the closing of that
// block wrote into fiscal-memory table 6 ("Kód TXT žurnálu" for T_ files,
// "Kód BIN žurnálu" for B_ files).
//
// The check fails closed: the archive agrees only when at least one closed
// block was compared and nothing the archive holds speaks against it.
//  - A block is closed when table 6 has the record of its closing on the day
//    in its folder's name. A record of that closing on another day fails.
//  - At most one block is the business day that is still open, whose digest
//    does not exist yet: the newest block, numbered one past the table's
//    last closing, and, with the records from the printer, only while the
//    printer reports an open day or reports that block as the last, still
//    open block of that journal. Any other block without a record fails; of
//    a saved copy of the fiscal memory, one past the copy's last closing is
//    "not in this copy" (the copy is older than the block).
//  - Every version named as closed (T_0001.txt) must agree: it is evidence.
//    When one version of a block agrees and another does not, the printer's
//    journal changed after the first download.
//  - A version of the open day (T_0001_otvoreny.txt) whose day has closed
//    since is a snapshot: it passes when it agrees or is the start of a
//    version that agrees (the superseded file that a download breaking off
//    between publishing and removing leaves); when no version of the block
//    agrees, the closed block is not in the archive whole.
//  - A folder or file that cannot be read fails, so does any file in a block
//    folder that the download never writes ("notes.txt", "T_10000.txt").
//    An empty version file is the reservation a download on FAT or exFAT left
//    when it broke off: not a version, never reported. A leftover temporary
//    file of a download is listed and does not fail (the next download
//    removes it).
//  - At the top of the archive only block folders count; other names are
//    passed over (a stick's "System Volume Information", a save folder), but
//    a block's name on anything but a folder of its own fails.
//
// Texts are CP1250, as everywhere in the core.

#include "journal/digest_table.h"
#include "journal/version_names.h"

#include "platform/folder_reader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel::journal {

// The codes of a check that did not pass.
namespace verify_code {
constexpr int kDiffers = 3064;   // the archive does not agree, or nothing was compared
constexpr int kBadTable = 3065;  // the digest table cannot be read or makes no sense
constexpr int kNoArchive = 3066; // the archive folder cannot be read or holds no block
} // namespace verify_code

// A block folder's name as the download makes it ("00122403.15": the closing
// number with at least four digits, the year's last two digits, the month, a
// dot, the day) read back; nothing for any other name. The century is not in
// the name: the date holds the year's last two digits only.
struct BlockName {
    std::int64_t closing = 0;
    std::string day;   // DD
    std::string month; // MM
    std::string year2; // YY
};
std::optional<BlockName> parseBlockFolderName(std::string_view name);

// What the archive holds, by names and sizes, before anything is read: the
// check of the folder comes before the fiscal memory is asked.
struct ScannedFile {
    std::string name;
    platform::EntryKind kind = platform::EntryKind::Other;
    std::uint64_t size = 0;
};
struct ScannedBlock {
    std::string name;
    BlockName block;
    bool folder = true;      // false: the name is on a file or a link
    bool unreadable = false; // the folder cannot be opened or listed
    std::vector<ScannedFile> files;
};
enum class ArchiveProblem {
    None,
    Missing,    // no folder by that name
    Unreadable, // not a folder, or it cannot be listed
    NoBlock,    // no block folder in it
};
struct ArchiveScan {
    std::filesystem::path folder;
    ArchiveProblem problem = ArchiveProblem::None;
    std::vector<ScannedBlock> blocks; // by name
    std::uint64_t bytes = 0;          // of every file that will be hashed
    std::uint32_t files = 0;
};
ArchiveScan scanArchive(const std::filesystem::path& folder);
std::string archiveProblemText(ArchiveProblem problem);

// The last block of one of the printer's journals, as the printer reports it.
struct PrinterBlock {
    char journal = 'T';
    std::int64_t closing = 0; // its sequence number
    std::string day;          // DDMMYYYY
};

// The records and what the printer said beside them.
struct DigestSource {
    DigestTable table;
    bool savedCopy = false; // a saved copy of the fiscal memory (the printer was not asked)
    bool dayOpen = false;   // from the printer: a business day is open ("DayOpened")
    // From the printer: the last block of each journal that has one. A line
    // printed while no day is open (a test print, an overview closing) opens
    // a block as well, which only the next daily closing closes.
    std::vector<PrinterBlock> lastBlocks;
    std::string where; // the file read, for a saved copy (in the file system's encoding)
};

enum class Verdict {
    Agrees,     // the version's digest is the one in the fiscal memory
    Differs,    // it is not
    NoRecord,   // the block is not the open day, and the fiscal memory has no digest for it
    NotInCopy,  // past the last closing of a saved copy of the fiscal memory
    WrongDate,  // the fiscal memory's record of the block's closing is of another day
    OpenDay,    // the printer's open business day: no digest exists yet
    Superseded, // an open day's version, the start of a closed version that agrees
    Unfinished, // an open day's version of a day closed since, and no version agrees
    Unreadable, // the file or the folder cannot be read
    Foreign,    // a name the download never writes
    Leftover,   // the temporary file of a download that broke off
};
// Whether a finding with this verdict fails the check.
bool failsCheck(Verdict verdict);
// Its name in the command line's JSON ("agrees", "noRecord", ...).
const char* verdictKey(Verdict verdict);

struct VersionFinding {
    std::string block; // folder name
    std::string file;  // the file's name, shown safe; empty: the block folder itself
    char journal = 0;  // 'T' text, 'B' binary; 0 for a name that is no version
    int version = 0;   // 0 for a name that is no version
    bool openDayName = false;
    bool newest = false; // the highest version of its block and journal
    Verdict verdict = Verdict::Agrees;
    std::string digest;      // of the file (empty when it was not read)
    std::string recorded;    // in the fiscal memory (empty without a record)
    std::string recordedDay; // WrongDate: the day of the record of that closing, DDMMYYYY
};

// A block of which one version agrees and another does not: the printer's
// journal changed after the first download.
struct Tampering {
    std::string block;
    char journal = 'T';
    int agreeingVersion = 0;
    int changedVersion = 0;
};

struct VerifyCounts {
    int agrees = 0;
    int differs = 0;
    int noRecord = 0;
    int notInCopy = 0;
    int wrongDate = 0;
    int openDay = 0;
    int superseded = 0;
    int unfinished = 0;
    int unreadable = 0;
    int foreign = 0;
    int leftover = 0;
};

struct VerifyReport {
    bool cancelled = false;               // stopped on request; nothing below is whole
    bool savedCopy = false;               // the digests came from a saved copy, read from:
    std::string sourceFile;               // (in the file system's encoding)
    bool dayOpen = false;                 // the printer reported an open business day
    std::vector<VersionFinding> findings; // block by block, T before B, by version
    std::vector<Tampering> tampering;
    VerifyCounts counts;
    int blocks = 0;        // block folders with a version or a finding
    int journalBlocks = 0; // blocks of one journal with a version
    int compared = 0;      // of those, closed and compared with their digest
    int failures() const;
    // At least one closed block compared, and no finding that fails.
    bool allAgree() const;
};

// How far the hashing is, and whether to stop.
struct VerifyProgress {
    std::function<bool()> cancelled;
    std::function<void(std::uint64_t bytesDone, std::uint32_t filesDone)> advanced;
};

VerifyReport verifyArchive(const ArchiveScan& scan, const DigestSource& source,
                           const VerifyProgress& progress = {});

// The hexadecimal SHA-1 of a regular file's bytes, read through a fixed
// buffer; nothing when it cannot be read.
std::optional<std::string> fileDigestHex(const platform::ReadFolder& folder,
                                         const std::string& name);

// The report's texts, the same in the window and on the command line.
std::string verdictText(Verdict verdict);
std::string findingText(const VersionFinding& finding);
std::string tamperingText(const Tampering& tampering);
// The verdict with the number of blocks compared, then the counts.
std::string headlineText(const VerifyReport& report);
std::string countsText(const VerifyReport& report);
// Where the digests came from, and what to do about what was found.
std::vector<std::string> noteTexts(const VerifyReport& report);
// The findings, those that fail first with the changed blocks, then the others.
struct ReportRow {
    std::string text;
    bool fails = false;
};
std::vector<ReportRow> reportRows(const VerifyReport& report);
// Every line of the report: the headline, the counts, the notes, the rows.
std::vector<std::string> reportLines(const VerifyReport& report);

} // namespace parvel::journal
