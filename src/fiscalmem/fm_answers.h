#pragma once
// What the read job takes from the printer's answers to "gFTH", "gD" and
// "gFTR", apart from the job so that it can be checked (and fuzzed) alone.

#include <cstdint>
#include <optional>
#include <string_view>

namespace parvel {

class FmRecordBuffer;

// Field `number` (from 1) of a TAB-separated answer; empty when it has fewer.
std::string_view answerField(std::string_view answer, int number);

// An item of a ';'-separated list is taken into a buffer of this size.
constexpr std::size_t kFmItemSize = 8192;

// Splits the second field of `answer` at ';' (an empty field is one empty
// item) and appends each item, cut to kFmItemSize - 1 bytes, with
// `separator`. False at the first item that cannot be appended.
bool appendFmItems(FmRecordBuffer& buffer, unsigned char separator, std::string_view answer);

// The record count at the start of a "gD" answer: its first field, a whole
// decimal number from 0 up. Nothing for any other answer (empty, "abc",
// "-1", "12abc", a number beyond 64 bits).
std::optional<std::int64_t> parseFmRecordCount(std::string_view answer);

// Whether `count` more records fit in the buffer at all: each takes at least
// its one separator byte, and the buffer's length is a signed 32-bit count.
bool fmRecordsFit(const FmRecordBuffer& buffer, std::int64_t count);

} // namespace parvel
