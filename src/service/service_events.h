#pragma once
// The printer's three service events: their table, the record "gIR" fills,
// and the texts of their printout. No widgets here.

#include "service/service_job_data.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvel {

struct ServiceEvent {
    const char* title;      // UTF-8, the dialog's list
    const char* id;         // the argument of "gIR", "aIR", "rIR"
    const char* format;     // UTF-8, the format of the current value
    const char* unit;       // UTF-8, printed after both values; nullptr: a date
    const char* printTitle; // UTF-8, the printout's title line
};

// In the order of the dialog's list; the index selects the row.
std::span<const ServiceEvent> serviceEvents();

constexpr int kBatteryEvent = 0;
constexpr int kInspectionEvent = 1;
constexpr int kFiscalMemoryEvent = 2;

// Fills the record (but its event id) from a "gIR" answer: field 2 the
// current value, 3 the limit, 4 the description, 5 the message, 6 the state,
// each cut to its buffer. Sets and returns `complete`: all six fields there
// and a state that is not empty.
bool fillServiceEvent(std::string_view answer, ServiceEventRecord& record);

// Empties everything the printer fills, and `complete`.
void clearServiceEvent(ServiceEventRecord& record);

// "Aktívna" or "Neaktívna" (UTF-8) for a state text as "gIR" gives it.
const char* serviceStateText(std::string_view state);
bool serviceStateActive(std::string_view state);

// The description on at most two printed lines of 40: cut at the last blank
// of the first 40 characters (which is dropped), or after 40 without one.
std::pair<std::string, std::string> splitServiceDescription(std::string_view description);

// A value as the printout shows it: the event's unit after it, or for the
// inspection DDMMYYYYHHmm as DD-MM-YYYY HH:mm.
std::string formatServiceValue(int eventIndex, std::string_view value);

// A new inspection date as the dialog takes it: twelve digits DDMMYYYYHHmm of
// a date and time that exist.
bool validInspectionDate(std::string_view text);

// The 24 printed lines of an event's printout, between "bNF" and the printer's
// date (CP1250).
std::vector<std::string> serviceEventSheet(int eventIndex, const ServiceEventRecord& record);

} // namespace parvel
