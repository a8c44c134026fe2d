/*
 * Turns a click on the closings page into a full selection code and the view of checked and
 * enabled controls. current_ follows every recognised code, and lastRange_ keeps the last interval
 * or summary code so that a kind or limit click can be completed from it. An unrecognised code
 * changes neither field and returns an all-false view.
 */
#include "device/closing_selection.h"

namespace parvel {

ClosingSelectionView ClosingSelection::select(int code) {
    // Example: with lastRange_ 0x12, a click on kLimitByDate (0x04) becomes 0x14, kIntervalByDate;
    // a click on kKindSummary (0x20) becomes 0x22, kSummaryByNumber.
    if (code == kLimitByNumber || code == kLimitByDate)
        code |= lastRange_ & 0xF0;
    else if (code == kKindInterval || code == kKindSummary)
        code |= lastRange_ & 0x0F;

    ClosingSelectionView view;
    switch (code) {
    case kSelectOverview:
        view.overviewChecked = true;
        current_ = code;
        break;
    case kSelectZReport:
        view.dailyChecked = true;
        current_ = code;
        break;
    case kIntervalByNumber:
    case kIntervalByDate:
    case kSummaryByNumber:
    case kSummaryByDate: {
        const bool byNumber = (code & 0x0F) == kLimitByNumber;
        view.intervalChecked = (code & 0xF0) == kKindInterval;
        view.summaryChecked = !view.intervalChecked;
        view.byNumberChecked = byNumber;
        view.byDateChecked = !byNumber;
        view.limitRadiosEnabled = true;
        view.numberEditsEnabled = byNumber;
        view.datePickersEnabled = !byNumber;
        view.detailedEnabled = view.intervalChecked;
        current_ = code;
        lastRange_ = code;
        break;
    }
    default:
        break;
    }
    return view;
}

} // namespace parvel
