#pragma once
// The wire protocol's limits, for both ends of a link (docs/wire-protocol.md,
// "Limits"). The host's own timers live in tervocomm/src/link.cpp, the
// printer's in sim/link_limits.h; what both sides must agree on is here.

#include <tervocomm.h>

#include <chrono>
#include <cstddef>

namespace tervo::wire {

// Sizes, in bytes.
constexpr std::size_t kSessionIdSize = 4;                         // HELLO, HELLO-ACK payload
constexpr std::size_t kMaxCommandText = TERVO_MAX_COMMAND;        // name plus arguments
constexpr std::size_t kMaxCommandPayload = kMaxCommandText + 1;   // with the NUL between them
constexpr std::size_t kMaxResponseText = TERVO_MAX_RESPONSE;      // fits 16384 bytes with a NUL
constexpr std::size_t kMaxResponsePayload = 4 + kMaxResponseText; // the result code first
// The largest `length` a header may announce; anything above it is noise.
constexpr std::size_t kMaxPayload = 16400;
static_assert(kMaxCommandPayload <= kMaxPayload && kMaxResponsePayload <= kMaxPayload);

// A frame whose bytes stop coming for this long is given up: the receiver
// drops its start mark and looks for the next one. A sender never pauses
// inside a frame, so this is far above what a line needs between two bytes.
constexpr std::chrono::milliseconds kFrameGapLimit{1000};

} // namespace tervo::wire
