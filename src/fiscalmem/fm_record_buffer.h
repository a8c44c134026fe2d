#pragma once
// The fiscal-memory record buffer: the tables a read job got from the printer,
// as one byte string of items, each a separator byte and, but for a record
// separator, a text with its terminating zero byte:
//
//   0x1C key  NUL   begins a table           0x1E           begins a record
//   0x1D key  NUL   one header field          0x1F value NUL one value of it
//
// The bytes keep exactly this format (what the save job and any later reader
// see); beside them an index of tables, header fields, records and values is
// kept up to date as items are appended, so that a query costs the same
// whatever the size of the buffer. The answers are those of a scan of the
// bytes from the start: the first table with a key wins, header fields are
// the 0x1D items of a table before its first record, values the 0x1F items
// after a record's 0x1E. A table without records has its own header fields
// only, never those of the table after it.
//
// Texts are the printer's CP1250 bytes. A byte 0x1C..0x1F inside a text would
// read as a separator and shift every later column; appending stores it as
// '?' instead.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace parvel {

namespace fm_separator {
constexpr unsigned char kTable = 0x1C;
constexpr unsigned char kHeaderField = 0x1D;
constexpr unsigned char kRecord = 0x1E;
constexpr unsigned char kValue = 0x1F;
} // namespace fm_separator

// What a separator byte inside a text is stored as.
constexpr char kFmSeparatorStandIn = '?';

class FmRecordBuffer {
public:
    // The buffer's length is a signed 32-bit count, as JobState keeps it.
    static constexpr std::int64_t kMaxLength = INT32_MAX;

    // Appends one item. `text` is ignored for a record separator. False when
    // the separator is not one of the four or the buffer cannot grow (memory,
    // or the length would pass kMaxLength); the buffer is then unchanged.
    bool append(unsigned char separator, std::string_view text = {});
    // Empties the buffer and gives its memory back.
    void release();

    std::span<const unsigned char> bytes() const { return bytes_; }
    std::int64_t length() const { return static_cast<std::int64_t>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }

    // A table, found once, for queries in a loop (-1: none).
    int findTable(std::string_view key) const;

    // Column 0 is "NUM" for any table; column n >= 1 the key of the n-th
    // header field. nullptr when there is none. Texts point into the buffer
    // and stay valid until the next append or release.
    const char* columnKey(std::string_view tableKey, int column) const;
    const char* columnKey(int table, int column) const;
    std::int64_t headerCount(int table) const;

    std::int64_t recordCount(std::string_view tableKey) const;
    std::int64_t recordCount(int table) const;

    // Value `field` (from 1) of record `record` (from 1), or nullptr.
    const char* value(std::string_view tableKey, std::int64_t record, std::int64_t field) const;
    const char* value(int table, std::int64_t record, std::int64_t field) const;

    // Set by the read job once every record of a table has arrived; the save
    // job writes no table without it.
    void markComplete(std::string_view tableKey);
    bool complete(std::string_view tableKey) const;

private:
    struct Table {
        std::uint32_t keyAt;                // offset of the key text
        std::vector<std::uint32_t> header;  // offsets of header keys
        std::vector<std::uint32_t> records; // index into values_ of each record's first value
        std::uint32_t valuesEnd = 0;        // one past the table's last value in values_
        bool complete = false;
    };

    const Table* table(int index) const;
    const char* text(std::uint32_t at) const;

    std::vector<unsigned char> bytes_;
    std::vector<Table> tables_;
    std::vector<std::uint32_t> values_; // offsets of value texts, table after table
};

// The buffer of the program: filled by the read job, read by the viewer and
// the save job, released by the viewer's launcher. Only one job touches it at
// a time, and the user-interface thread only while no job runs.
FmRecordBuffer& fmBuffer();

// The program's buffer under the names the rest of the program knows it by.
// Each change through these is mirrored in JobState (fmBytes, fmLength); after
// appending through fmBuffer() directly, fmSyncJobState() does it.
void fmSyncJobState();
bool fmAppend(unsigned char separator, const char* text);
void fmRelease();
const char* fmColumnKey(const char* tableKey, int column);
std::int64_t fmRecordCount(const char* tableKey);
const char* fmValue(const char* tableKey, std::int64_t record, std::int64_t field);

// The combo position of the last read: 0 all tables, 1..10 one table.
extern int fmSelection;

} // namespace parvel
