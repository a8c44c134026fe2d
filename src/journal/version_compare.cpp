/*
 * Runs the comparison state machine. compareLine moves the state one download line at a time,
 * consulting the previous version only while readsPrevious holds. finishCompare checks that the
 * previous version also ended, and settleFor maps the final state to what becomes of the two
 * files.
 */
#include "journal/version_compare.h"

namespace parvel::journal {

bool readsPrevious(CompareState state) {
    return state == CompareState::Comparing || state == CompareState::Equal;
}

CompareState compareLine(CompareState state, std::string_view line, const PreviousLine& previous) {
    if (!readsPrevious(state))
        return state;
    switch (previous.outcome) {
    case PreviousLine::Outcome::Line:
        return previous.text == line ? CompareState::Equal : CompareState::Differs;
    case PreviousLine::Outcome::End:
        return CompareState::PreviousIsPrefix;
    case PreviousLine::Outcome::Failed:
        break;
    }
    return CompareState::ReadError;
}

CompareState finishCompare(CompareState state, const PreviousLine& afterLast) {
    // Only Equal is rechecked. A download with no lines stays Comparing and settles as KeepNew,
    // and PreviousIsPrefix stays as it is because readsPrevious no longer holds.
    if (state == CompareState::Equal && afterLast.outcome != PreviousLine::Outcome::End)
        return CompareState::Differs;
    return state;
}

Settle settleFor(CompareState state) {
    switch (state) {
    case CompareState::Equal:
        return Settle::DropNew;
    case CompareState::PreviousIsPrefix:
        return Settle::ReplacePrevious;
    default:
        return Settle::KeepNew;
    }
}

} // namespace parvel::journal
