// The daily closings of the fiscal memory as the turnover chart reads them
// (dates, amounts and counts as the printer wrote them). Each input line is
// 'H' and the header's keys or 'R' and a record's values, split at ';'. The
// days must come out ordered, each once, with every closing counted either in
// a day or as unreadable, and each period's days found again by its span.

#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/turnover_days.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void appendItems(parvel::FmRecordBuffer& buffer, unsigned char separator, std::string_view items) {
    for (;;) {
        const std::size_t end = items.find(';');
        check(buffer.append(separator, items.substr(0, end)));
        if (end == std::string_view::npos)
            return;
        items.remove_prefix(end + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvel;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    FmRecordBuffer buffer;
    check(buffer.append(fm_separator::kTable, "FP_FMTI_Z_REPORT"));
    std::int64_t records = 0;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.empty())
            continue;
        if (line[0] == 'H') {
            appendItems(buffer, fm_separator::kHeaderField, line.substr(1));
        } else if (line[0] == 'R') {
            check(buffer.append(fm_separator::kRecord));
            appendItems(buffer, fm_separator::kValue, line.substr(1));
            ++records;
        }
    }
    const TurnoverDays days = turnoverDays(buffer);
    std::int64_t closings = days.unreadable;
    for (std::size_t i = 0; i < days.days.size(); ++i) {
        const TurnoverDay& day = days.days[i];
        check(i == 0 || days.days[i - 1].dayNumber < day.dayNumber);
        check(day.dayNumber == daysSinceEpoch(day.year, day.month, day.day));
        check(day.closings >= 1);
        closings += day.closings;
        check(dayNear(days, static_cast<double>(day.dayNumber), {0, days.days.size()}) == i);
    }
    check(closings == records);
    for (const TurnoverScale scale : {TurnoverScale::All, TurnoverScale::Year, TurnoverScale::Month}) {
        std::size_t covered = 0;
        for (const TurnoverPeriod& period : turnoverPeriods(days, scale)) {
            check(period.firstDay <= period.lastDay);
            const DaySpan span = daysWithin(days, period.firstDay, period.lastDay);
            check(span.begin == covered && span.end > span.begin);
            covered = span.end;
            const TurnoverPeak peak = turnoverPeak(days, span);
            check(peak.cents >= 0 && peak.receipts >= 0);
        }
        check(covered == days.days.size());
    }
    return 0;
}
