// The service events: the three read, one confirmed, one's interval started
// again, with the events dialog's checks.

#include "cli_command_support.h"

#include "jobs/job_engine.h"
#include "service/service_events.h"
#include "service/service_job_data.h"

#include <algorithm>

namespace parvel::cli {

using nlohmann::json;

namespace {

// Outcome codes of the events dialog's own checks, used where no job outcome applies.
constexpr int kMsgIncompleteAnswer = 3701;
constexpr int kMsgBadInspectionDate = 3702;

// The index of event `id` ("1" to "3"), or none.
std::optional<int> findEvent(const std::string& id) {
    // A linear search of serviceEvents() by exact id. Any id not in the list, such as "4" or an
    // empty word, gives none.
    const auto list = serviceEvents();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (id == list[i].id)
            return static_cast<int>(i);
    return std::nullopt;
}

// `index` goes to operator[] unchecked, so callers pass only an index from findEvent or from the
// loop over serviceEvents().
json eventJson(int index, const ServiceEventRecord& record) {
    const auto& event = serviceEvents()[static_cast<std::size_t>(index)];
    return {{"id", event.id},
            {"title", event.title},
            {"description", field(record.description)},
            {"message", field(record.message)},
            {"currentValue", field(record.currentValue)},
            {"limitValue", field(record.limitValue)},
            {"active", serviceStateActive(record.state)},
            {"state", serviceStateText(record.state)}};
}

// Runs an event job for event `index`; the record in the job data afterwards.
bool runEventJob(Result& result, int jobCode, int index, const std::string& limit = {}) {
    // The record is zeroed before each job, so no answer from an earlier event stays in it. The
    // limit is copied up to one byte short of the field, which keeps a zero at its end.
    JobState& state = GetJobState();
    auto& record = jobDataAs<ServiceEventRecord>(state);
    std::memset(&record, 0, sizeof record);
    record.eventId = serviceEvents()[static_cast<std::size_t>(index)].id;
    std::memcpy(record.limitValue, limit.data(),
                std::min(limit.size(), sizeof record.limitValue - 1));
    if (!run(result, jobCode))
        return false;
    // A job that succeeds can still leave an incomplete record. Unless `complete` is exactly 1,
    // the outcome is replaced with kMsgIncompleteAnswer and the call fails.
    if (record.complete != 1) {
        result.outcome = {kMsgIncompleteAnswer,
                          "Tlačiareň neposlala úplné údaje udalosti, chýba jej stav."};
        return false;
    }
    return true;
}

// Always adds the state line and the value line. The description and message are added only when
// they are not empty.
void addEventLines(Result& result, const json& event) {
    result.lines.push_back(event["id"].get<std::string>() + " " +
                           event["title"].get<std::string>() + ": " +
                           event["state"].get<std::string>());
    result.lines.push_back("  Aktuálna hodnota: " + event["currentValue"].get<std::string>() +
                           ", limit: " + event["limitValue"].get<std::string>());
    if (!event["description"].get<std::string>().empty())
        result.lines.push_back("  " + event["description"].get<std::string>());
    if (!event["message"].get<std::string>().empty())
        result.lines.push_back("  " + event["message"].get<std::string>());
}

// Reads the events in list order and stops at the first failure. "events" is set in any case and
// holds only the events read before it, possibly none.
Result events(const Request&) {
    Result result;
    json list = json::array();
    for (int i = 0; i < static_cast<int>(serviceEvents().size()); ++i) {
        if (!runEventJob(result, job::kServiceEventRead, i))
            break;
        const json event = eventJson(i, jobDataAs<ServiceEventRecord>(jobState()));
        addEventLines(result, event);
        list.push_back(event);
    }
    result.data["events"] = list;
    return result;
}

Result eventsConfirm(const Request& request) {
    const auto index = findEvent(request.words.at(0));
    if (!index)
        return usage(kUsageCode, "the event id is 1, 2 or 3");
    Result result;
    if (runEventJob(result, job::kServiceEventConfirm, *index)) {
        result.data["event"] = eventJson(*index, jobDataAs<ServiceEventRecord>(jobState()));
        addEventLines(result, result.data["event"]);
    }
    return result;
}

Result eventsReset(const Request& request) {
    const auto index = findEvent(request.words.at(0));
    if (!index)
        return usage(kUsageCode, "the event id is 1, 2 or 3");
    const std::string& limit = request.words.at(1);
    // The inspection event takes "0" or a date and time that validInspectionDate accepts. Every
    // other event takes a whole number from 0 to 1000000. Both checks run before the printer is
    // asked anything.
    if (*index == kInspectionEvent) {
        if (limit != "0" && !validInspectionDate(limit))
            return usage(kMsgBadInspectionDate,
                         "Zadajte termín prehliadky ako dátum a čas DDMMRRRRHHmm (napríklad "
                         "150620271200), alebo 0.");
    } else if (!wholeNumber(limit, 0, 1000000)) {
        return usage(kUsageCode, "the limit of this event is a whole number");
    }
    Result result;
    // The limit goes into the record's limitValue, which is zeroed and filled in runEventJob.
    if (runEventJob(result, job::kServiceEventReset, *index, limit)) {
        result.data["event"] = eventJson(*index, jobDataAs<ServiceEventRecord>(jobState()));
        addEventLines(result, result.data["event"]);
        // Added only after a successful reset.
        result.lines.push_back("Zmeny sa prejavia až po vypnutí/zapnutí zariadenia");
    }
    return result;
}

} // namespace

// "events" has its own function, so it lists the events and also leads to "events confirm" and
// "events reset".
std::vector<Command> eventCommands() {
    return {
        {"events", "the service events; 'events confirm ID', 'events reset ID LIMIT'", {}, events},
        {"events confirm",
         "confirm service event ID (1-3)",
         {{"ID", "1 battery, 2 inspection, 3 fiscal memory"}},
         eventsConfirm},
        {"events reset",
         "start event ID's interval again with LIMIT",
         {{"ID", "1-3"}, {"LIMIT", "0, or for event 2 the next inspection DDMMYYYYHHmm"}},
         eventsReset},
    };
}

} // namespace parvel::cli
