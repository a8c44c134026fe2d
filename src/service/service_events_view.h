#pragma once
// What the service events dialog shows and lets the technician do, decided
// without widgets: its empty state, and an event that a job has just read.

#include "service/service_job_data.h"

#include <string>

namespace parvel {

struct ServiceEventsView {
    int selection = -1;          // the list's row; -1: none, "Vyberte udalosť..." shown
    bool fieldsEnabled = false;  // the three groups, their labels and the six fields
    bool limitEditable = false;  // the limit field takes a new limit (event "2" only)
    bool resetEnabled = false;   // "Reset intervalu"
    bool confirmEnabled = false; // "Potvrdenie"
    bool printEnabled = false;   // "Vytlačiť info na Tervoe"
    // CP1250 texts of the six fields.
    std::string description;
    std::string message;
    std::string currentValue;
    std::string limitValue;
    std::string state; // "Aktívna" or "Neaktívna"
    std::string format;
};

// Nothing chosen; also after any job that failed, was cancelled or did not
// bring a whole answer.
ServiceEventsView emptyServiceEventsView();

// The event of row `index` from its record; the empty state when the record
// is not complete.
ServiceEventsView shownServiceEventsView(int index, const ServiceEventRecord& record);

} // namespace parvel
