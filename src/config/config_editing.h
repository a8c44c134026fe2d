#pragma once
// The rules the configuration editors apply to what a technician typed before
// it goes into the set: the blank-line rule of the header and trailer lines,
// the VAT rate normaliser, the flag a list without a selection stands for, and
// the removal of characters that would split the printer's TAB-joined
// arguments. Texts are CP1250.

#include "config/configuration_set.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace parvel {

// What the offline editors show.
constexpr int kOfflineVatCount = 7;
constexpr int kOfflineLineCount = 9;

// Read-back limits of the editors' fields, in characters.
constexpr std::size_t kEditedLineLength = 68;
constexpr std::size_t kRateFieldLength = 29;
constexpr std::size_t kEditedIdentifierLength = kIdentifierSize - 1;
constexpr std::size_t kServiceInfoLength = kServiceInfoSize - 1;

// Lines 1..count of `lines` (each in a slot of `slotSize` bytes), walked from
// the last to the first: while no text has been met, a line of one space
// becomes empty; after the last text, every empty line becomes one space. So
// a gap inside the block survives the printer, and nothing trails it.
void applyBlankLineRule(char* lines, std::size_t slotSize, int count);
template <std::size_t N> void applyBlankLineRule(char (*lines)[N], int count) {
    applyBlankLineRule(lines[0], N, count);
}

// `text` without TAB, line breaks and other control characters, cut to
// `limit` characters.
std::string cleanEditText(std::string_view text, std::size_t limit);

// A rate field's value: every comma read as a point, the leading decimal
// fraction (0 when there is none), 100 above 100 and 0 below 0, rounded to
// the two decimals it is shown and sent with.
double normaliseRate(std::string_view text);

// The flag that a flag list's selection stands for: "Nepoužitá" for none.
std::int32_t normaliseFlag(int selection);

// The service text of a new set: each label of the device description on a
// line of its own, nothing after it.
std::string newSetServiceTemplate();

} // namespace parvel
