#pragma once
// Whether a block's new download repeats, extends or changes its latest
// version: a state machine fed line by line, and what becomes of the two
// files once the block is through. One run per block; nothing carries over.

#include <string_view>

namespace parvel::journal {

enum class CompareState {
    NoPrevious,       // the block's first version
    Comparing,        // no line compared yet
    Equal,            // every line so far is the previous version's
    Differs,          // a line is not the previous version's
    PreviousIsPrefix, // the previous version ended while the download went on
    ReadError,        // the previous version could not be read
};

// A line read from the previous version; the line feed belongs to the line.
struct PreviousLine {
    enum class Outcome { Line, End, Failed } outcome = Outcome::End;
    std::string_view text;
};

// Whether the next download line needs a line of the previous version.
bool readsPrevious(CompareState state);

// The state after download line `line` (with its line feed), given what the
// previous version had at the same place (read only when readsPrevious).
CompareState compareLine(CompareState state, std::string_view line, const PreviousLine& previous);

// After the block's last line: a previous version that still has a line, or
// cannot be read to its end, is not equal.
CompareState finishCompare(CompareState state, const PreviousLine& afterLast);

enum class Settle {
    DropNew,         // equal: the previous version stays the latest
    ReplacePrevious, // grown: the new content takes the previous number
    KeepNew,         // first, changed or unreadable: the new version stays
};
Settle settleFor(CompareState state);

} // namespace parvel::journal
