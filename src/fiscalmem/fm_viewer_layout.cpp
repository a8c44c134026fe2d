#include "fiscalmem/fm_viewer_layout.h"

#include "fiscalmem/fm_catalogue.h"

#include <algorithm>

namespace parvel {

FmViewerLayout fmViewerLayout(int position) {
    FmViewerLayout layout;
    const int columns = fmColumnCount(position);
    int sum = 0;
    for (int i = 0; i < columns; ++i)
        sum += fmColumnWidth(position, i);
    const int spare = sum < kFmListMinWidth ? kFmListMinWidth - sum : 0;
    layout.listWidth = std::clamp(sum, kFmListMinWidth, kFmListMaxWidth);

    // Column i >= 1 gets trunc(x * (i + 1)) - trunc(x * i): the shares
    // telescope, so no pixel is lost to rounding on the way.
    const double x = columns > 1 ? static_cast<double>(spare - 5) / (columns - 1) : 0.0;
    for (int i = 0; i < columns; ++i) {
        const int share = i == 0 ? 0 : static_cast<int>(x * (i + 1)) - static_cast<int>(x * i);
        layout.columnWidths.push_back(fmColumnWidth(position, i) + share);
    }
    return layout;
}

} // namespace parvel
