#pragma once
// How wide the viewer's list and its columns are for a table: the columns'
// catalogue widths, the list at least 500 and at most 800 pixels wide, and
// the spare width of a narrow table, less 5 pixels, shared out over the
// columns after the first (a wide table's columns give up about 5 pixels in
// all instead).

#include <vector>

namespace parvel {

constexpr int kFmListMinWidth = 500;
constexpr int kFmListMaxWidth = 800;

struct FmViewerLayout {
    int listWidth = 0;
    std::vector<int> columnWidths; // column 0 first
};

// For the table at catalogue `position` (0 for table 1).
FmViewerLayout fmViewerLayout(int position);

} // namespace parvel
