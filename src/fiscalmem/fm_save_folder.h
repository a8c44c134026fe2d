#pragma once
// A fiscal-memory save folder ("FmDownload_20261213_082240") is complete
// unless it holds the marker file below: the save writes the marker before
// its first table and removes it, flushed, after its last one, so a save that
// failed or was killed leaves its folder plainly marked as incomplete.
// Folders saved by older versions of Parvel never have it.

namespace parvel {

// CP1250 text inside says what happened, for a technician who opens it.
constexpr const char* kFmIncompleteMarker = "NEUPLNE.txt";

} // namespace parvel
