#pragma once
// The ten fiscal-memory tables the printer serves ("gFTH", "gFTR", "gD"
// 71..80): key, Slovak title, the field keys the program knows with their
// labels, and the width of each column in the viewer. The keys a table really
// has come from the printer; the catalogue only lends them labels and widths.

#include <span>

namespace parvel {

// Column 0 of every table: the record number.
constexpr const char* kFmNumberKey = "NUM";
constexpr int kFmNumberWidth = 35;

struct FmFieldInfo {
    const char* key;   // "FM_ZRPT_GROSS1"
    const char* label; // UTF-8; fmFieldLabel gives it in CP1250
    int width;         // pixels
};

struct FmTableInfo {
    const char* key;                     // "FP_FMTI_Z_REPORT"; nullptr ends the list
    const char* title;                   // UTF-8; fmTableTitle gives it in CP1250
    std::span<const FmFieldInfo> fields; // columns 1..n, "NUM" not included
};

// The catalogue in table order (table number = position + 1), ended by an
// entry whose key is nullptr.
extern const FmTableInfo kFmTables[];

// The number of tables, found by walking the list to its empty entry.
int fmTableCount();

// Table at `position` (0 for table 1), or nullptr outside the catalogue.
const FmTableInfo* fmTableAt(int position);

// A table's title in CP1250 ("" outside the catalogue).
const char* fmTableTitle(int position);

// The label of the first catalogue field with exactly this key ("NUM" first),
// in CP1250; a key the catalogue does not know is its own label; nullptr
// gives "".
const char* fmFieldLabel(const char* key);

// Column widths of the table at `position`, column 0 first; the number of
// widths is the number of columns the viewer shows.
int fmColumnCount(int position);
int fmColumnWidth(int position, int column);

} // namespace parvel
