#pragma once
// One answer of "gNLR" (the printer's log, record by record) and the line the
// log file gets for it.

#include <cstdint>
#include <string>
#include <string_view>

namespace parvel {

// Each field of a log answer is taken into a buffer of this size.
constexpr std::size_t kLogFieldSize = 512;

// The numbers of the log walk that are not record numbers.
constexpr std::int64_t kLogLastRecord = -1; // this record is the last one
constexpr std::int64_t kLogRestart = -2;    // the log changed: start again

struct LogAnswer {
    std::string_view fields[4]; // as received, each cut to kLogFieldSize - 1 bytes
    std::int64_t number = 0;    // field 1 as a signed decimal; 0 when it is none
};

LogAnswer parseLogAnswer(std::string_view answer);

// "<field 1>.\t<field 2>\t<field 3>\t<field 4>" and CR LF.
std::string logLine(const LogAnswer& answer);

} // namespace parvel
