// A "gIR" answer from the printer: the event record it fills, what the dialog
// shows of it and the printout made from it.

#include "service/service_events.h"
#include "service/service_events_view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

template <std::size_t N> void requireTerminated(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    parvel::ServiceEventRecord record{};
    record.eventId = "1";
    const bool complete = parvel::fillServiceEvent(answer, record);
    requireTerminated(record.description);
    requireTerminated(record.message);
    requireTerminated(record.currentValue);
    requireTerminated(record.limitValue);
    requireTerminated(record.state);
    for (int index = 0; index < 3; ++index) {
        const auto view = parvel::shownServiceEventsView(index, record);
        // Without a whole answer nothing may look like an event, least of all
        // an active one.
        if (view.fieldsEnabled != complete || (!complete && view.confirmEnabled))
            std::abort();
        if (parvel::serviceEventSheet(index, record).size() != 24)
            std::abort();
    }
    const auto [first, second] = parvel::splitServiceDescription(record.description);
    const std::size_t length = std::strlen(record.description);
    if (first.size() > 40 ||
        first.size() + second.size() + (length > 40 && first.size() < 40 ? 1 : 0) != length)
        std::abort();
    return 0;
}
