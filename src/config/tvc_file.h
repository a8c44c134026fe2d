#pragma once
// Configuration files (*.tvc): "KEY=value" lines in CP1250 with CR LF line
// ends and "#" comments, carrying the VAT rates and flags, the header and
// trailer lines, the two identifiers and the service text of a
// ConfigurationSet, but no counts.

#include "config/configuration_set.h"

#include <iosfwd>

namespace parvel {

// Import failures, as the import reports them.
constexpr int kTvcCannotOpen = 3023;
constexpr int kTvcReadFailed = 3024;
constexpr int kTvcBadFlag = 3028;
constexpr int kTvcBadRate = 3029;
constexpr int kTvcBadLine = 3030;
// Export failures.
constexpr int kTvcCannotCreate = 3032;
constexpr int kTvcWriteFailed = 3033;

// Writes the whole file: all 30 VAT pairs whatever vatCount is, the
// non-empty lines, and every line break of the service text as TAB and space.
void writeTvc(const ConfigurationSet& set, std::ostream& out);

// Reads a file into `set`, line by line; lines before a faulty one stay
// applied. Fields the file does not name keep their values, and the counts
// are not touched. Returns 0 at the end of the file, or the code of the first
// error. A file that starts with a UTF-8 or UTF-16 byte order mark is read in
// that encoding.
int readTvc(std::istream& in, ConfigurationSet& set);

// The longest line the reader takes, its line end included; a longer line is
// skipped whole.
constexpr std::size_t kTvcLineLimit = 16432;

// The largest file an import reads: far above anything the set can hold.
constexpr std::size_t kTvcFileLimit = 4 * 1024 * 1024;

} // namespace parvel
