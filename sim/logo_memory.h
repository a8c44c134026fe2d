#pragma once
// The printer's graphic logo memory: eight slots, each with the logo it has
// programmed and, until "sAB" programs it, one written over "sB". A logo is
// packed one bit per pixel, eight to a byte, the leftmost pixel in the most
// significant bit, a set bit black.
//
// Parameter 31 (BitmapMemorySize) is the memory's size in bytes, parameter 30
// (BitmapMemoryFreeSpace) what the programmed logos leave of it; a logo takes
// (width + 7) / 8 bytes per row. Every programmed logo is also kept as a
// plain PBM picture DIR/logoN.pbm, so that a person can look at it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervo::sim {

class Printer;

namespace logo_memory {

constexpr int kSlots = 8;
constexpr int kMaxRows = 512;

struct Head {
    int slot = 0;
    int width = 0;
    int height = 0;
    int received = 0; // rows written so far; all of them once complete
    bool complete() const { return received == height; }
};

struct Logo {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows; // (width + 7) / 8 bytes each, the top row first
};

std::int64_t bytesOf(int width, int height);

// The logo being written, if one is not complete yet.
std::optional<Head> writing(Printer& printer);
// Written logos waiting for "sAB", complete ones only.
std::vector<Head> written(Printer& printer);
// The head of the programmed logo in `slot`.
std::optional<Head> programmedHead(Printer& printer, int slot);
std::optional<Logo> programmed(Printer& printer, int slot);

// A new logo for `slot`: an unfinished one (of any slot) and one written for
// `slot` are dropped.
void startWriting(Printer& printer, int slot, int width, int height);
// The next row of the logo being written.
void appendRow(Printer& printer, const std::string& bits);
// Programs every complete written logo into its slot, writes its PBM file and
// sets parameter 30. Returns how many were programmed.
int programWritten(Printer& printer);

// "P1" with the logo's size and one digit per pixel (1 black).
std::string toPbm(const Logo& logo, int slot);
std::string pbmPath(const Printer& printer, int slot);

} // namespace logo_memory
} // namespace tervo::sim
