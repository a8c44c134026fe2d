// The printer's answers to the journal commands as the download and the
// document browser take them, and a previous version file read back line by
// line. The first byte chooses what the rest is:
//   'S' a "gJSI" answer, 'B' a "gBDJI" answer (and its folder name),
//   'D' a "gDJI" answer (and the range read back from its list text),
//   'L' a "gJL" line, anything else a version file.

#include "journal/journal_answers.h"
#include "journal/journal_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}

// The field of a TAB-separated answer, whatever its length.
std::string_view rawField(std::string_view answer, int number) {
    for (int n = 1; n < number; ++n) {
        const std::size_t tab = answer.find('\t');
        if (tab == std::string_view::npos)
            return {};
        answer.remove_prefix(tab + 1);
    }
    return answer.substr(0, answer.find('\t'));
}

void versionFile(std::string_view bytes) {
    const int fd = ::memfd_create("version", 0);
    if (fd < 0)
        return;
    if (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        ::lseek(fd, 0, SEEK_SET) == 0) {
        // A small limit, so that long lines are met often.
        const std::size_t limit = 1 + static_cast<std::size_t>(bytes.empty() ? 0 : bytes[0]) % 64;
        parvel::journal::LineReader reader(fd, limit);
        std::string again;
        std::string_view line;
        parvel::journal::LineReader::Result result;
        while ((result = reader.next(line)) == parvel::journal::LineReader::Result::Line) {
            check(!line.empty() && line.size() <= limit);
            // A line feed only at the end of a line.
            check(line.find('\n') == std::string_view::npos || line.find('\n') == line.size() - 1);
            again.append(line);
        }
        // Lines are never pieces: either the whole file comes back, or it stops at a long line.
        if (result == parvel::journal::LineReader::Result::End)
            check(again == bytes);
        else
            check(result == parvel::journal::LineReader::Result::TooLong &&
                  bytes.substr(0, again.size()) == again);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvel::journal;
    if (size == 0)
        return 0;
    const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0]) {
    case 'S':
        if (const auto summary = parseSummary(answer)) {
            check(summary->blocks >= 0 && summary->lines >= 0);
            check(digits(rawField(answer, 1)) && digits(rawField(answer, 2)));
        }
        break;
    case 'B':
        if (const auto block = parseBlock(answer)) {
            check(block->firstLine > 0 && block->lastLine > 0);
            if (const auto name = blockFolderName(block->date, block->sequence)) {
                // A plain name in the chosen folder: digits and one dot.
                check(name->size() >= 11 && name->find('/') == std::string::npos);
                check(std::count(name->begin(), name->end(), '.') == 1);
                check((*name)[name->size() - 3] == '.');
                check(digits(std::string_view(*name).substr(0, name->size() - 3)));
                check(digits(std::string_view(*name).substr(name->size() - 2)));
            }
        }
        break;
    case 'D':
        if (const auto text = documentText(answer)) {
            const auto range = documentRange(*text);
            check(range.has_value());
            check(std::stoll(std::string(rawField(answer, 3))) == range->first);
            check(std::stoll(std::string(rawField(answer, 4))) == range->last);
        }
        break;
    case 'L': {
        const LineCheck result = checkLine(answer);
        check((result == LineCheck::Ok) ==
              (answer.size() <= kMaxLineLength && answer.find('\n') == std::string_view::npos));
        break;
    }
    default:
        versionFile(answer);
        break;
    }
    return 0;
}
