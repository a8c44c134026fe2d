/*
 * Turns a record read by "gIR" into what the dialog shows: the selected row, which controls can be
 * used, and CP1250 texts. An incomplete record, or an index outside the event table, gives the
 * empty view, so nothing half-read is ever shown.
 */
#include "service/service_events_view.h"

#include "cp1250.h"
#include "service/service_events.h"

#include <cstring>

namespace parvel {
namespace {

template <std::size_t N> std::string textOf(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}

} // namespace

ServiceEventsView emptyServiceEventsView() {
    return {};
}

ServiceEventsView shownServiceEventsView(int index, const ServiceEventRecord& record) {
    const auto events = serviceEvents();
    if (record.complete != 1 || index < 0 || index >= static_cast<int>(events.size()))
        return emptyServiceEventsView();
    const std::string state = textOf(record.state);
    ServiceEventsView view;
    view.selection = index;
    view.fieldsEnabled = true;
    // Only the inspection's limit can be typed, and the fiscal memory event cannot be reset.
    // Confirming is possible only while the state text is not "0".
    view.limitEditable = index == kInspectionEvent;
    view.resetEnabled = index != kFiscalMemoryEvent;
    view.confirmEnabled = serviceStateActive(state);
    view.printEnabled = true;
    view.description = textOf(record.description);
    view.message = textOf(record.message);
    view.currentValue = textOf(record.currentValue);
    view.limitValue = textOf(record.limitValue);
    // The state is shown as "Aktívna" or "Neaktívna" rather than the printer's raw code.
    view.state = utf8ToCp1250(serviceStateText(state));
    view.format = utf8ToCp1250(events[static_cast<std::size_t>(index)].format);
    return view;
}

} // namespace parvel
