/*
 * Builds a list of printer commands and runs them in order as a job worker. An entry sends once
 * per text. A clock-read entry turns its reply into a formatted date, which later date-line
 * entries send instead of their own text. run() tracks whether a non-fiscal document is open, so
 * that a failure inside one adds a hint to the job's error text.
 */
#include "jobs/printout_sheet.h"

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace parvel {

PrintoutSheet& PrintoutSheet::add(const char* command, std::string arguments) {
    entries_.push_back({command, {std::move(arguments)}, Kind::Plain});
    return *this;
}

PrintoutSheet& PrintoutSheet::repeated(const char* command, std::vector<std::string> texts) {
    entries_.push_back({command, std::move(texts), Kind::Plain});
    return *this;
}

PrintoutSheet& PrintoutSheet::readClock() {
    entries_.push_back({"gDT", {"4"}, Kind::ClockRead});
    return *this;
}

PrintoutSheet& PrintoutSheet::dateLine() {
    // The single empty text makes the entry send exactly once; run() puts the date line in its
    // place.
    entries_.push_back({"pN", {std::string()}, Kind::DateLine});
    return *this;
}

namespace {

// After a failure between "bNF" and "eNF" the printer still holds the open
// non-fiscal document and refuses most else: the technician must know.
void explainOpenDocument() {
    const std::string more =
        utf8ToCp1250("\n\nTlačiareň zostala v otvorenom nefiškálnom doklade. Ukončite ho "
                     "príkazom \"eNF\" (napríklad v konzole) alebo resetom tlačiarne.");
    LockJobState();
    JobState& state = jobState();
    // Only a recorded error gets the hint, appended after the existing message and cut short at
    // the buffer's end.
    if (state.resultCode != 0) {
        const std::size_t used = strnlen(state.errorText, sizeof state.errorText - 1);
        std::snprintf(state.errorText + used, sizeof state.errorText - used, "%s", more.c_str());
    }
    UnlockJobState();
}

} // namespace

void PrintoutSheet::run() const {
    // With four entries, each finished entry adds 25.
    const double step = 100.0 / static_cast<double>(entries_.size());
    std::string date;
    bool documentOpen = false;
    setProgress(0.0);
    for (const Entry& entry : entries_) {
        bool goOn = true;
        for (const std::string& text : entry.texts) {
            const char* arguments = entry.kind == Kind::DateLine ? date.c_str() : text.c_str();
            if (entry.kind == Kind::ClockRead) {
                goOn = runStep(entry.command, arguments, ResponseBuffer, kResponseBufferSize);
                if (goOn) {
                    // Field 2 of the reply is extracted back into the same buffer, then formatted;
                    // with no earlier clock read the date stays empty.
                    ExtractField(ResponseBuffer, ResponseBuffer, kResponseBufferSize, 2);
                    date = printoutDateLine(ResponseBuffer);
                }
            } else {
                goOn = runStep(entry.command, arguments);
            }
            if (!goOn)
                break;
        }
        if (!goOn) {
            if (documentOpen)
                explainOpenDocument();
            break;
        }
        // Marked only after the entry succeeded: a failure in "bNF" itself leaves no document
        // open, while one in "eNF" still counts as open.
        if (std::strcmp(entry.command, "bNF") == 0)
            documentOpen = true;
        else if (std::strcmp(entry.command, "eNF") == 0)
            documentOpen = false;
        raiseProgress(step);
    }
    finishJob();
}

std::string printoutDateLine(const char* dateTime) {
    char c[12];
    std::memset(c, ' ', sizeof c);
    // Example: "abcdefghijkl" becomes "ab-cd-efgh ij:kl"; a shorter input leaves the remaining
    // places as spaces.
    for (std::size_t i = 0; i < sizeof c && dateTime[i] != '\0'; ++i)
        c[i] = dateTime[i];
    char line[32];
    std::snprintf(line, sizeof line, "%c%c-%c%c-%c%c%c%c %c%c:%c%c", c[0], c[1], c[2], c[3], c[4],
                  c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
    return line;
}

} // namespace parvel
