#pragma once
// The text file of one fiscal-memory table, as the save job writes it: the
// column keys ("NUM" first) joined by ';', then per record its number and its
// values for the header's columns, joined by ';' (an absent value is empty);
// CR LF after every line. Values are the printer's bytes, unquoted.

#include <functional>

namespace parvel {

class FmRecordBuffer;
class ReplacingFile;

// Writes the lines of table `table` (an index of buffer.findTable) into
// `file`; `afterRecord` runs after each record's line. False when a write
// failed.
bool writeFmTableFile(const FmRecordBuffer& buffer, int table, ReplacingFile& file,
                      const std::function<void()>& afterRecord = {});

} // namespace parvel
