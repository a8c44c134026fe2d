#pragma once
// Fiscal-memory table 6, the digests that each daily closing wrote of the
// journal blocks it closed, as the archive check reads it: from the printer
// (the read job's buffer) or from the table's file in a folder that the
// fiscal-memory save wrote. Both readers are fed outside input and check
// what they take.
//
// Texts are CP1250, as everywhere in the core.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace parvel {
class FmRecordBuffer;
}

namespace parvel::journal {

// The key of table 6 and its file in a fiscal-memory save folder.
constexpr const char* kDigestTableKey = "FP_FMTI_DIGEST";
constexpr const char* kDigestTableFile = "FP_FMTI_DIGEST.txt";
// The table's number in the printer's commands.
constexpr int kDigestTableNumber = 6;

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
    // The record of `closing` on the business day with the day, month and the
    // year's last two digits given; nothing when no record of that closing
    // has that day.
    const DigestRecord* find(std::int64_t closing, std::string_view day, std::string_view month,
                             std::string_view year2) const;
    // Some record of `closing`, whatever its day (nothing: none).
    const DigestRecord* anyOf(std::int64_t closing) const;
    // The highest closing number of any record (0: none).
    std::int64_t lastClosing() const { return lastClosing_; }
    std::size_t size() const { return records_.size(); }

private:
    std::multimap<std::int64_t, DigestRecord> records_;
    std::int64_t lastClosing_ = 0;
};

// Why a source of records could not be used.
enum class DigestSourceError {
    None,
    Missing,    // no table file in the folder, nor in a complete save folder under it
    Incomplete, // the folder is a save that did not finish (its marker file is there)
    Unreadable, // not a regular file, or it cannot be read
    TooLarge,   // larger than kMaxDigestFileSize
    BadHeader,  // the first line does not name the table's columns
    BadRecord,  // a record line with a column missing or a value that is no value
    CutShort,   // the last line has no line end: the file was cut off
};

// The most a table file may take: a printer's whole life of closings is far less.
constexpr std::size_t kMaxDigestFileSize = 256u << 20;

struct DigestParse {
    DigestSourceError error = DigestSourceError::None;
    std::int64_t badLine = 0; // 1-based line of a BadHeader, BadRecord or CutShort
    DigestTable table;
};

// The text of a table file as the save writes it: the column keys joined by
// ';' ("NUM" first), then one line per record, CR LF (or LF) after each line.
// The columns are found by their keys, so that their order does not matter.
DigestParse parseDigestTableFile(std::string_view bytes);

// The records of table 6 in the fiscal-memory buffer, as the read job left
// them; the same checks as for a file.
DigestParse digestTableFrom(const FmRecordBuffer& buffer);

// Table 6 from a saved copy of the fiscal memory. `folder` is a save folder
// ("FmDownload_20261213_082240") or a folder that holds such folders: then
// the newest complete one that holds the table's file is read, by the date
// and time in its name. A save folder with the incomplete marker is never
// read.
struct SavedDigestTable {
    DigestParse parse;
    std::filesystem::path file; // the file read (empty when none was)
    // Missing or Incomplete: which save folders were there and why none
    // served (CP1250; empty when there were none).
    std::string passedOver;
};
SavedDigestTable readSavedDigestTable(const std::filesystem::path& folder);

// Why a source could not be used (CP1250), for a message.
std::string digestSourceErrorText(const DigestParse& parse);
std::string savedDigestTableErrorText(const SavedDigestTable& saved);

} // namespace parvel::journal
