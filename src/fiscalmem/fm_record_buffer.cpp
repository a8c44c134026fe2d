/*
 * Keeps the fiscal-memory byte string together with an index of offsets, so that lookups by table,
 * column, record and field never rescan the bytes. append is the only writer. It validates the
 * item and reserves all memory first, then writes bytes and index entries in a phase that cannot
 * fail, so a false return leaves both unchanged. Queries map a table key to an index with
 * findTable and read texts by offset into bytes_. The free functions wrap the one buffer of the
 * program and copy its pointer and length into JobState after each change.
 */
#include "fiscalmem/fm_record_buffer.h"

#include "fiscalmem/fm_catalogue.h"
#include "jobs/job_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace parvel {

int fmSelection = 0;

namespace {

bool isSeparator(unsigned char byte) {
    return byte >= fm_separator::kTable && byte <= fm_separator::kValue;
}

// Room for one more element without a reallocation, so that the append that
// follows cannot throw; growth stays geometric.
template <class T> void makeRoom(std::vector<T>& v, std::size_t more = 1) {
    // For example, size 5, capacity 8 and more 4 reserve max(9, 16) = 16.
    if (v.capacity() - v.size() < more)
        v.reserve(std::max(v.size() + more, v.capacity() * 2));
}

} // namespace

bool FmRecordBuffer::append(unsigned char separator, std::string_view text) {
    if (!isSeparator(separator))
        return false;
    // A record separator takes one byte and no text; any other item takes its separator, its text
    // and a zero byte, so "abc" costs 5 bytes.
    const bool bare = separator == fm_separator::kRecord;
    // A NUL would end the text early; what follows it was never part of it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    const std::size_t itemSize = bare ? 1 : text.size() + 2;
    // The check comes before any change, so an item that is too large fails with the buffer
    // untouched. length() never exceeds kMaxLength, so the subtraction cannot go negative.
    if (static_cast<std::int64_t>(itemSize) > kMaxLength - length())
        return false;

    // current points into tables_. Only the table case reserves tables_, and that case never uses
    // current afterwards, so the pointer stays valid wherever it is read below.
    Table* current = tables_.empty() ? nullptr : &tables_.back();
    try {
        makeRoom(bytes_, itemSize);
        // Each case reserves exactly the index vector that the matching case further down pushes
        // into, under the same condition, so none of the writes after the try block can reallocate
        // or throw.
        switch (separator) {
        case fm_separator::kTable:
            makeRoom(tables_);
            break;
        case fm_separator::kHeaderField:
            if (current != nullptr && current->records.empty())
                makeRoom(current->header);
            break;
        case fm_separator::kRecord:
            if (current != nullptr)
                makeRoom(current->records);
            break;
        case fm_separator::kValue:
            if (current != nullptr && !current->records.empty())
                makeRoom(values_);
            break;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    // From here on nothing allocates.
    const auto at = static_cast<std::uint32_t>(bytes_.size() + 1);
    bytes_.push_back(separator);
    if (!bare) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            // Separator bytes inside a text become '?', so a 0x1E byte inside a value is stored as
            // '?' and cannot start a false record.
            bytes_.push_back(isSeparator(byte) ? static_cast<unsigned char>(kFmSeparatorStandIn)
                                               : byte);
        }
        bytes_.push_back(0);
    }

    switch (separator) {
    case fm_separator::kTable:
        // A new table's records and its valuesEnd both start at the current end of values_, so a
        // table without values reports none.
        tables_.push_back(Table{at, {}, {}, static_cast<std::uint32_t>(values_.size()), false});
        break;
    case fm_separator::kHeaderField:
        // After a table's first record a header field is no longer one.
        if (current != nullptr && current->records.empty())
            current->header.push_back(at);
        break;
    case fm_separator::kRecord:
        // A record is stored as the index its first value will get in values_; where its values
        // end is read from the next record's start or from valuesEnd.
        if (current != nullptr)
            current->records.push_back(static_cast<std::uint32_t>(values_.size()));
        break;
    case fm_separator::kValue:
        // An item with no place in the index is still written to the bytes but is never reported
        // by a query. Examples are a value before a table's first record, and a record or header
        // field before any table.
        if (current != nullptr && !current->records.empty()) {
            values_.push_back(at);
            current->valuesEnd = static_cast<std::uint32_t>(values_.size());
        }
        break;
    }
    return true;
}

void FmRecordBuffer::release() {
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<unsigned char>().swap(bytes_);
    std::vector<Table>().swap(tables_);
    std::vector<std::uint32_t>().swap(values_);
}

const char* FmRecordBuffer::text(std::uint32_t at) const {
    // There is no bounds check here: at must come from the index, and the index holds only offsets
    // of texts that are followed by their zero byte.
    return reinterpret_cast<const char*>(bytes_.data() + at);
}

const FmRecordBuffer::Table* FmRecordBuffer::table(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < tables_.size()
               ? &tables_[static_cast<std::size_t>(index)]
               : nullptr;
}

int FmRecordBuffer::findTable(std::string_view key) const {
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (key == text(tables_[i].keyAt))
            return static_cast<int>(i);
    return -1;
}

const char* FmRecordBuffer::columnKey(int index, int column) const {
    if (column == 0)
        return kFmNumberKey;
    const Table* t = table(index);
    if (t == nullptr || column < 0 || static_cast<std::size_t>(column) > t->header.size())
        return nullptr;
    return text(t->header[static_cast<std::size_t>(column - 1)]);
}

const char* FmRecordBuffer::columnKey(std::string_view tableKey, int column) const {
    // Column 0 is answered before the key is looked up, so "NUM" comes back even for a table that
    // is not in the buffer.
    return column == 0 ? kFmNumberKey : columnKey(findTable(tableKey), column);
}

std::int64_t FmRecordBuffer::headerCount(int index) const {
    const Table* t = table(index);
    return t != nullptr ? static_cast<std::int64_t>(t->header.size()) : 0;
}

std::int64_t FmRecordBuffer::recordCount(int index) const {
    const Table* t = table(index);
    return t != nullptr ? static_cast<std::int64_t>(t->records.size()) : 0;
}

std::int64_t FmRecordBuffer::recordCount(std::string_view tableKey) const {
    return recordCount(findTable(tableKey));
}

const char* FmRecordBuffer::value(int index, std::int64_t record, std::int64_t field) const {
    const Table* t = table(index);
    if (t == nullptr || record < 1 || record > static_cast<std::int64_t>(t->records.size()) ||
        field < 1)
        return nullptr;
    const auto r = static_cast<std::size_t>(record - 1);
    const std::uint32_t first = t->records[r];
    // A record's values run up to the next record's start, or for the last record up to valuesEnd.
    // With records {0, 3} and valuesEnd 5, record 2 has fields 1..2.
    const std::uint32_t end = r + 1 < t->records.size() ? t->records[r + 1] : t->valuesEnd;
    if (field > static_cast<std::int64_t>(end - first))
        return nullptr;
    return text(values_[first + static_cast<std::size_t>(field - 1)]);
}

const char* FmRecordBuffer::value(std::string_view tableKey, std::int64_t record,
                                  std::int64_t field) const {
    return value(findTable(tableKey), record, field);
}

void FmRecordBuffer::markComplete(std::string_view tableKey) {
    const int index = findTable(tableKey);
    if (index >= 0)
        tables_[static_cast<std::size_t>(index)].complete = true;
}

bool FmRecordBuffer::complete(std::string_view tableKey) const {
    const Table* t = table(findTable(tableKey));
    return t != nullptr && t->complete;
}

FmRecordBuffer& fmBuffer() {
    // A function-local static, created on first use and shared by every caller.
    static FmRecordBuffer buffer;
    return buffer;
}

void fmSyncJobState() {
    const FmRecordBuffer& buffer = fmBuffer();
    JobState& state = jobState();
    // An empty buffer is published as nullptr. The data pointer changes whenever bytes_
    // reallocates, so it must be copied again after every append.
    state.fmBytes = buffer.empty() ? nullptr : const_cast<unsigned char*>(buffer.bytes().data());
    state.fmLength = static_cast<std::int32_t>(buffer.length());
}

bool fmAppend(unsigned char separator, const char* text) {
    // A null text becomes an empty item rather than a failure.
    const bool appended = fmBuffer().append(separator, text != nullptr ? text : "");
    fmSyncJobState();
    return appended;
}

void fmRelease() {
    fmBuffer().release();
    fmSyncJobState();
}

const char* fmColumnKey(const char* tableKey, int column) {
    if (column == 0)
        return kFmNumberKey;
    // Column 0 is answered before the null check, so fmColumnKey(nullptr, 0) still gives "NUM".
    return tableKey != nullptr ? fmBuffer().columnKey(tableKey, column) : nullptr;
}

std::int64_t fmRecordCount(const char* tableKey) {
    return tableKey != nullptr ? fmBuffer().recordCount(tableKey) : 0;
}

const char* fmValue(const char* tableKey, std::int64_t record, std::int64_t field) {
    return tableKey != nullptr ? fmBuffer().value(tableKey, record, field) : nullptr;
}

} // namespace parvel
