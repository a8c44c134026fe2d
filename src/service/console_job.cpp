// Job 53: one console line, sent as a single command over the link that the
// console's own CONNECT and DISCONNECT lines keep open.

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/comm_api.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "service/console_syntax.h"
#include "service/service_job_data.h"
#include "service/service_jobs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace parvel {
namespace {

void recordFailure(int code, const char* text) {
    JobState& state = jobState();
    LockJobState();
    state.resultCode = code;
    std::snprintf(state.errorText, sizeof state.errorText, "%s", text);
    UnlockJobState();
}

// True for what the batch executor sends to the printer, which then has an
// answer to read.
bool reachesPrinter(std::string_view command, std::string_view arguments) {
    return command != "+++" && command != "---" && command != "***" &&
           !(command == "pN" && arguments.empty());
}

// Reads the answer into the 16384-byte response buffer, where every answer
// the library can carry fits. A read that fails is the command's failure: an
// answer that was lost must not show as an empty success.
void readAnswer(ConsoleJobData& data) {
    JobState& state = jobState();
    LockJobState();
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    const int read = commApi().readResponse(LinkHandle, ResponseBuffer, kResponseBufferSize);
    if (read < 0) {
        std::memset(ResponseBuffer, 0, kResponseBufferSize);
        state.resultCode = read;
        if (commApi().errorText(read, state.errorText, sizeof state.errorText) < 0)
            std::snprintf(state.errorText, sizeof state.errorText, "%s", cpText("Neznáma chyba"));
        state.errorText[sizeof state.errorText - 1] = '\0';
    } else {
        data.responseLength =
            static_cast<std::int32_t>(std::min<int>(read, kResponseBufferSize - 1));
    }
    UnlockJobState();
}

} // namespace

void consoleJob(void*) {
    auto& data = jobDataAs<ConsoleJobData>(jobState());
    data.line[kConsoleLineSize - 1] = '\0';
    data.responseLength = 0;
    std::memset(ResponseBuffer, 0, kResponseBufferSize);

    const auto parsed = parseConsoleLine(data.line);
    if (!parsed) {
        recordFailure(kConsoleSyntaxError, kConsoleSyntaxErrorText);
        finishJob();
        return;
    }
    setProgress(0.0);
    CommandEntry entry{parsed->command.c_str(), parsed->arguments.c_str(), nullptr, 0};
    RunBatch(&entry, 1, 0);
    if (jobMayGoOn() && reachesPrinter(parsed->command, parsed->arguments))
        readAnswer(data);
    if (jobMayGoOn())
        setProgress(100.0);
    finishJob();
}

} // namespace parvel
