// Jobs 10, 11 and 12 read, confirm and reset a service event, each ending
// with a fresh "gIR"; jobs 55 to 57 print the event last shown.

#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "jobs/printout_sheet.h"
#include "service/service_events.h"
#include "service/service_jobs.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace parvel {
namespace {

constexpr CommandEntry kOpen{"+++", nullptr, nullptr, 0};
constexpr CommandEntry kClose{"---", nullptr, nullptr, 0};

// "+++", `before` (when it has a command), "gIR", "---" as one batch; then
// the record from the answer. A job that did not reach the end leaves the
// record empty: nothing of an earlier event or job can be shown for it.
void runEventBatch(const CommandEntry& before) {
    auto& record = jobDataAs<ServiceEventRecord>(jobState());
    clearServiceEvent(record);
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    const char* id = record.eventId != nullptr ? record.eventId : "";
    const CommandEntry read{"gIR", id, ResponseBuffer, kResponseBufferSize};
    if (before.command == nullptr) {
        CommandEntry entries[] = {kOpen, read, kClose};
        RunBatch(entries, static_cast<int>(std::size(entries)), 1);
    } else {
        CommandEntry entries[] = {kOpen, before, read, kClose};
        RunBatch(entries, static_cast<int>(std::size(entries)), 1);
    }
    if (jobMayGoOn())
        fillServiceEvent(
            std::string_view(ResponseBuffer, strnlen(ResponseBuffer, kResponseBufferSize)), record);
}

} // namespace

void serviceEventReadJob(void*) {
    runEventBatch({});
}

void serviceEventConfirmJob(void*) {
    const auto& record = jobDataAs<ServiceEventRecord>(jobState());
    runEventBatch({"aIR", record.eventId, nullptr, 0});
}

void serviceEventResetJob(void*) {
    const auto& record = jobDataAs<ServiceEventRecord>(jobState());
    const std::string arguments =
        std::string(record.eventId != nullptr ? record.eventId : "") + '\t' +
        std::string(record.limitValue, strnlen(record.limitValue, sizeof record.limitValue));
    runEventBatch({"rIR", arguments.c_str(), nullptr, 0});
}

void serviceEventPrintJob(void* eventId) {
    const char* id = static_cast<const char*>(eventId);
    int index = 0;
    for (const ServiceEvent& event : serviceEvents()) {
        if (std::strcmp(event.id, id) == 0)
            break;
        ++index;
    }
    if (index >= static_cast<int>(serviceEvents().size())) {
        finishJob();
        return;
    }
    // Thirty entries, one at a time; an empty line (the description's second,
    // mostly) is not sent.
    PrintoutSheet sheet;
    sheet.add("+++").add("bNF");
    for (std::string& line : serviceEventSheet(index, jobDataAs<ServiceEventRecord>(jobState())))
        sheet.line(std::move(line));
    sheet.readClock().dateLine().add("eNF", "1").add("---");
    sheet.run();
}

} // namespace parvel
