#pragma once
// The printer's side of the link limits (docs/wire-protocol.md, "Limits"):
// what keeps one client from holding the printer, its memory or its time.
// The limits both ends share are in wire/limits.h.

#include "wire/frame.h"

#include <chrono>
#include <cstddef>

namespace tervo::sim {

// While a command runs, BUSY goes out this often.
constexpr std::chrono::milliseconds kBusyInterval{300};

// A TCP link with no command running that has brought no frame for this long
// is closed when another client waits for the printer. Short enough that the
// waiting client's HELLO, resent for 4.5 s, is still answered.
constexpr std::chrono::milliseconds kIdleSessionLimit{3000};

// A frame whose next byte does not come within this time is dropped as noise.
constexpr std::chrono::milliseconds kPartialFrameLimit = wire::kFrameGapLimit;

// Frames queued for a link that does not read them. Beyond this a TCP client
// is dropped; on a serial line the queued frames are lost, as a line would.
constexpr std::size_t kOutgoingLimit =
    4 * (wire::kHeaderSize + wire::kMaxPayload + wire::kTrailerSize);

// Connections taken while another client is served; further ones wait in
// the listen backlog.
constexpr std::size_t kWaitingClients = 8;

} // namespace tervo::sim
