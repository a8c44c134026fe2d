#pragma once
// Which closing the closings page prints, and which of its controls that
// choice checks and enables. The page forwards its radio clicks here and shows
// the returned view.

namespace parvel {

// Selection codes: the report kind in the high four bits, the limit type in
// the low four.
enum ClosingSelectionCode : int {
    kSelectOverview = 0x00, // X report
    kSelectZReport = 0x01,  // the daily closing (Z report)
    kKindInterval = 0x10,
    kKindSummary = 0x20,
    kLimitByNumber = 0x02,
    kLimitByDate = 0x04,
    kIntervalByNumber = kKindInterval | kLimitByNumber,
    kIntervalByDate = kKindInterval | kLimitByDate,
    kSummaryByNumber = kKindSummary | kLimitByNumber,
    kSummaryByDate = kKindSummary | kLimitByDate,
};

struct ClosingSelectionView {
    bool overviewChecked = false;
    bool dailyChecked = false;
    bool intervalChecked = false;
    bool summaryChecked = false;
    bool byNumberChecked = false;
    bool byDateChecked = false;
    bool limitRadiosEnabled = false;
    bool numberEditsEnabled = false;
    bool datePickersEnabled = false;
    bool detailedEnabled = false;

    bool operator==(const ClosingSelectionView&) const = default;
};

class ClosingSelection {
public:
    // A click: kSelectOverview, kSelectZReport, kKindInterval, kKindSummary,
    // kLimitByNumber or kLimitByDate (or a full code). A kind takes the limit type chosen last, a
    // limit type the kind chosen last.
    ClosingSelectionView select(int code);

    int current() const { return current_; }
    // The last interval or summary selection; it outlives the page's state.
    int lastRangeSelection() const { return lastRange_; }

private:
    int current_ = kSelectOverview;
    int lastRange_ = kIntervalByNumber;
};

} // namespace parvel
