#pragma once
// Checking a journal archive against the fiscal memory: every version file of
// every block folder that a download wrote is hashed the way the printer
// hashes a closed block (SHA-1 over each line and its line feed, i.e. over
// the file's bytes) and compared with the digest that the closing of that
// block wrote into fiscal-memory table 6 ("Kód TXT žurnálu" for T_ files,
// "Kód BIN žurnálu" for B_ files).
//
// The records of table 6 come from the printer (the read job's buffer) or
// from the table's file in a folder that the fiscal-memory save wrote. Both
// readers are fed outside input and check what they take.
//
// Texts are CP1250, as everywhere in the core.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel {
class FmRecordBuffer;
}

namespace parvel::journal {

// The codes of a check that did not pass.
namespace verify_code {
constexpr int kDiffers = 3064;   // a closed block's newest version is not what the fiscal memory holds
constexpr int kBadTable = 3065;  // the digest table cannot be read or makes no sense
constexpr int kNoArchive = 3066; // the archive folder cannot be read or holds no block
} // namespace verify_code

// The key of table 6 and its file in a fiscal-memory save folder.
constexpr const char* kDigestTableKey = "FP_FMTI_DIGEST";
constexpr const char* kDigestTableFile = "FP_FMTI_DIGEST.txt";

// One record of table 6: the closing that wrote it, its business day and the
// digests of the two journal blocks it closed (empty when a journal had no
// open block then), as 40 upper-case hexadecimal digits.
struct DigestRecord {
    std::int64_t closing = 0;
    std::string businessDay; // DDMMYYYY
    std::string textDigest;
    std::string binaryDigest;
};

class DigestTable {
public:
    void add(DigestRecord record);
    // The record of `closing` whose business day has the day, month and the
    // year's last two digits of `block`; when no record carries that day, the
    // last record of the closing.
    const DigestRecord* find(std::int64_t closing, std::string_view day, std::string_view month,
                             std::string_view year2) const;
    // The highest closing number of any record (0: none).
    std::int64_t lastClosing() const { return lastClosing_; }
    std::size_t size() const { return count_; }

private:
    std::multimap<std::int64_t, DigestRecord> records_;
    std::int64_t lastClosing_ = 0;
    std::size_t count_ = 0;
};

// Why a source of records could not be used.
enum class DigestSourceError {
    None,
    Missing,     // no table file in the folder (nor in a save folder under it)
    Unreadable,  // not a regular file, or it cannot be read
    TooLarge,    // larger than kMaxDigestFileSize
    BadHeader,   // the first line does not name the table's columns
    BadRecord,   // a record line with a column missing or a value that is no value
};

// The most a table file may take: a printer's whole life of closings is far less.
constexpr std::size_t kMaxDigestFileSize = 256u << 20;

// The text of a table file as the save writes it: the column keys joined by
// ';' ("NUM" first), then one line per record, CR LF (or LF) after each line.
// The columns are found by their keys, so that their order does not matter.
struct DigestParse {
    DigestSourceError error = DigestSourceError::None;
    std::int64_t badLine = 0; // 1-based line of a BadHeader or BadRecord
    DigestTable table;
};
DigestParse parseDigestTableFile(std::string_view bytes);

// Reads the table file from `folder`: the folder the save made, or a folder
// holding such folders ("FmDownload_..."; the newest by name is taken).
// `usedFile` receives the file that was read.
DigestParse readDigestTableFolder(const std::filesystem::path& folder,
                                  std::filesystem::path* usedFile = nullptr);

// The records of table 6 in the fiscal-memory buffer, as the read job left
// them; the same checks as for a file.
DigestParse digestTableFrom(const FmRecordBuffer& buffer);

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

enum class Verdict {
    Agrees,     // the version's digest is the one in the fiscal memory
    Differs,    // it is not
    NoRecord,   // the block is closed, but the fiscal memory has no digest for it
    OpenDay,    // the block's day is not closed yet: no digest exists
    Unreadable, // the version file cannot be read
};

struct VersionFinding {
    std::string block;   // folder name
    char journal = 'T';  // 'T' text, 'B' binary
    int version = 0;
    bool newest = false; // the highest version of its block and journal
    Verdict verdict = Verdict::Agrees;
    std::string digest;   // of the file (empty when unreadable)
    std::string recorded; // in the fiscal memory (empty without a record)
};

// A block whose newest version differs while an older one agrees: the
// printer's journal changed after the first download.
struct Tampering {
    std::string block;
    char journal = 'T';
    int agreeingVersion = 0;
    int newestVersion = 0;
};

struct VerifyCounts {
    int agrees = 0;
    int differs = 0;
    int noRecord = 0;
    int openDay = 0;
    int unreadable = 0;
};

struct VerifyReport {
    // 0, or why the archive could not be checked at all (no folder).
    bool folderMissing = false;
    std::vector<VersionFinding> findings; // block by block, T before B, by version
    std::vector<Tampering> tampering;
    VerifyCounts counts;
    int blocks = 0;       // block folders with at least one version file
    int closedBlocks = 0; // block-journal pairs with a closed day
    // Every closed block's newest version agrees (and at least one was found).
    bool allAgree() const;
};

// Hashes every version file of every block folder in `folder` and compares.
// Folders and files with other names are passed over; symbolic links are not
// followed; only regular files are read.
VerifyReport verifyArchive(const std::filesystem::path& folder, const DigestTable& table);

// The hexadecimal SHA-1 of a regular file's bytes, read through a fixed
// buffer; nothing when it cannot be read.
std::optional<std::string> fileDigestHex(int folderFd, const std::string& name);

// The report's texts (CP1250), the same in the window and on the command line.
std::string verdictText(Verdict verdict);
std::string findingText(const VersionFinding& finding);
std::string tamperingText(const Tampering& tampering);
std::string countsText(const VerifyReport& report);
std::string digestSourceErrorText(const DigestParse& parse);
// Every line of the report, in order: the findings, the tampered blocks, the counts.
std::vector<std::string> reportLines(const VerifyReport& report);

} // namespace parvel::journal
