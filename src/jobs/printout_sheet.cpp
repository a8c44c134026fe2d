#include "jobs/printout_sheet.h"

#include "jobs/batch.h"
#include "jobs/job_steps.h"

#include <cstdio>
#include <cstring>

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
    entries_.push_back({"pN", {std::string()}, Kind::DateLine});
    return *this;
}

void PrintoutSheet::run() const {
    const double step = 100.0 / static_cast<double>(entries_.size());
    std::string date;
    setProgress(0.0);
    for (const Entry& entry : entries_) {
        bool goOn = true;
        for (const std::string& text : entry.texts) {
            const char* arguments = entry.kind == Kind::DateLine ? date.c_str() : text.c_str();
            if (entry.kind == Kind::ClockRead) {
                goOn = runStep(entry.command, arguments, ResponseBuffer, kResponseBufferSize);
                if (goOn) {
                    ExtractField(ResponseBuffer, ResponseBuffer, kResponseBufferSize, 2);
                    date = printoutDateLine(ResponseBuffer);
                }
            } else {
                goOn = runStep(entry.command, arguments);
            }
            if (!goOn)
                break;
        }
        if (!goOn)
            break;
        raiseProgress(step);
    }
    finishJob();
}

std::string printoutDateLine(const char* dateTime) {
    char c[12];
    std::memset(c, ' ', sizeof c);
    for (std::size_t i = 0; i < sizeof c && dateTime[i] != '\0'; ++i)
        c[i] = dateTime[i];
    char line[32];
    std::snprintf(line, sizeof line, "%c%c-%c%c-%c%c%c%c %c%c:%c%c", c[0], c[1], c[2], c[3], c[4],
                  c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
    return line;
}

} // namespace parvel
