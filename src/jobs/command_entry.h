#pragma once
#include <cstdint>

namespace parvel {

// One command of a batch. The caller owns the texts and the response buffer.
struct CommandEntry {
    const char* command;   // "gP", "sD", ... or a pseudo-command "+++", "---", "***"
    const char* arguments; // TAB-joined arguments; may be null
    char* response;        // receives the printer's response text; may be null
    std::uint32_t responseSize; // size of `response` in bytes; 0 when it is null
};

constexpr std::uint32_t kResponseBufferSize = 16384;

// The process-wide response buffer, used by one job at a time.
extern char ResponseBuffer[kResponseBufferSize];

} // namespace parvel
