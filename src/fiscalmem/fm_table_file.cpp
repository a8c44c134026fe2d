/*
 * Writes one table of the record buffer as its text file: a header line of column keys, then one
 * line per record numbered from 1. Each line goes to the ReplacingFile as soon as it is built, and
 * the first failed write stops the work and returns false.
 */
#include "fiscalmem/fm_table_file.h"

#include "fiscalmem/fm_record_buffer.h"
#include "jobs/replacing_file.h"

#include <charconv>
#include <string>

namespace parvel {

bool writeFmTableFile(const FmRecordBuffer& buffer, int table, ReplacingFile& file,
                      const std::function<void()>& afterRecord) {
    std::string line;
    for (int column = 0; const char* key = buffer.columnKey(table, column); ++column) {
        if (column > 0)
            line += ';';
        line += key;
    }
    line += "\r\n";
    if (!file.write(line))
        return false;

    const std::int64_t columns = buffer.headerCount(table);
    const std::int64_t records = buffer.recordCount(table);
    for (std::int64_t record = 1; record <= records; ++record) {
        line.clear();
        char number[24];
        // The record number is formatted without any locale; 24 bytes hold every 64-bit value with
        // its sign.
        const auto end = std::to_chars(number, number + sizeof number, record).ptr;
        line.append(number, end);
        line += ';';
        for (std::int64_t field = 1; field <= columns; ++field) {
            if (const char* value = buffer.value(table, record, field))
                line += value;
            line += field < columns ? ";" : "\r\n";
        }
        // With no columns the field loop adds no CR LF, so the line ends here as "<number>;".
        if (columns == 0)
            line += "\r\n";
        if (!file.write(line))
            return false;
        if (afterRecord)
            afterRecord();
    }
    return true;
}

} // namespace parvel
