#pragma once
// The printer's answers to the journal commands, checked before they are
// used: numbers that must be numbers, a date and a sequence number that
// become a folder name, lines that must fit the response buffer, and the
// texts of the journal's document list.

#include "jobs/command_entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvel::journal {

// A field of an answer is taken into a 20-byte buffer: at most 19 bytes. A
// longer one is refused, never cut (a cut number is another number).
constexpr std::size_t kFieldSize = 20;

// Field `number` (from 1) of a TAB-separated answer; nothing when the answer
// has fewer fields or the field does not fit kFieldSize.
std::optional<std::string_view> answerField(std::string_view answer, int number);

// A whole decimal number of at most 18 digits, nothing else.
std::optional<std::int64_t> wholeNumber(std::string_view text);

// "gJSI": field 1 the block count, field 2 the line count.
struct JournalSummary {
    std::int64_t blocks = 0;
    std::int64_t lines = 0;
};
std::optional<JournalSummary> parseSummary(std::string_view answer);

// "gBDJI": field 2 the block's first line, 3 its last line, 4 its date
// (DDMMYYYY), 5 its sequence number; field 1 the block's document count.
struct BlockDescriptor {
    std::int64_t documents = 0; // 0 when field 1 is not a number
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::string date;
    std::string sequence;
};
// Nothing when a line number is missing, 0 or not a number.
std::optional<BlockDescriptor> parseBlock(std::string_view answer);

// The folder of a block: the sequence number as at least four digits, then
// the date's year (last two digits), month, a dot and its day: "12" and
// "15032024" give "00122403.15". Nothing unless the date is
// eight digits and the sequence a whole number: the name must never reach
// outside the download folder.
std::optional<std::string> blockFolderName(std::string_view date, std::string_view sequence);

// A journal line, its line feed and the NUL must fit the response buffer; a
// longer line cannot be told from one the buffer cut.
constexpr std::size_t kMaxLineLength = kResponseBufferSize - 2;
enum class LineCheck { Ok, TooLong, HasLineFeed };
LineCheck checkLine(std::string_view line);

// "gDJI" as the document list shows it: "Fis.doklad z 15.03.2024 14:35
// ( 120 - 135 )". Nothing when the type, the line numbers, the date or the
// time is unusable.
std::optional<std::string> documentText(std::string_view answer);

// The first and last line read back from such a text: the digits after "( "
// and after "- ".
struct LineRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
std::optional<LineRange> documentRange(std::string_view text);

} // namespace parvel::journal
