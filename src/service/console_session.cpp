/*
 * Carries one typed line through the console. The line is echoed into the transcript and added to
 * the history, then either answered locally (help or a refusal) or packed into the shared job
 * state as job 53 and run. Afterwards the job state is checked in a fixed order: error code,
 * unusable settings, cancellation, and otherwise the response buffer. The outcome becomes
 * Rsp/Text/Data lines followed by a fresh prompt.
 */
#include "service/console_session.h"

#include "cp1250.h"
#include "jobs/batch.h"
#include "service/console_syntax.h"
#include "service/console_templates.h"
#include "service/service_job_data.h"

#include <algorithm>
#include <cstring>

namespace parvel {
namespace {

constexpr int kSettingsUnusable = 3010;
constexpr int kCancelled = 3009;

} // namespace

ConsoleSession::ConsoleSession(std::size_t maxLines, std::size_t maxHistory)
    : transcript_(maxLines), history_(maxHistory) {}

void ConsoleSession::begin(std::string_view typed) {
    transcript_.echo(typed);
    history_.add(std::string(typed));
}

void ConsoleSession::answer(int code, std::string_view text, std::string_view response) {
    for (const std::string& line : formatConsoleAnswer(code, text, response))
        transcript_.add(line);
    transcript_.prompt();
}

void ConsoleSession::refuse(std::string_view typed, int code, std::string_view text) {
    // Browsing ends even for an empty line, before the early return.
    history_.stopBrowsing();
    if (typed.empty())
        return;
    begin(typed.substr(0, kConsoleTypedLength));
    answer(code, text, {});
}

void ConsoleSession::send(std::string_view typed, WindowHandle window) {
    history_.stopBrowsing();
    // The line is cut before the empty check and before the echo, so the transcript and the
    // history get the same text as the job.
    typed = typed.substr(0, kConsoleTypedLength);
    if (typed.empty())
        return;
    begin(typed);
    if (typed == "help") {
        for (const std::string& line : consoleHelpLines())
            transcript_.add(line);
        transcript_.prompt();
        return;
    }

    const std::string line = expandConsoleEscapes(typed);
    JobState& state = GetJobState();
    auto& data = jobDataAs<ConsoleJobData>(state);
    std::memset(&data, 0, sizeof data);
    // At most kConsoleLineSize - 1 bytes are copied, so after the memset the line stays
    // zero-terminated; a longer expanded line is cut.
    std::memcpy(data.line, line.data(), std::min(line.size(), kConsoleLineSize - 1));
    // A code or a text of an earlier job must not pass for this one's.
    state.resultCode = 0;
    state.errorText[0] = '\0';
    state.jobCode = kConsoleJob;
    state.quiet = 1;
    state.closeOnFailure = 0;
    RunJob(window);

    // A job error takes precedence over the settings and cancel flags.
    if (state.resultCode != 0) {
        answer(state.resultCode,
               std::string_view(state.errorText, strnlen(state.errorText, sizeof state.errorText)),
               {});
    } else if (state.settingsInvalid == 1) {
        // The link was not opened: a bare "Rsp: 0" would look connected.
        answer(kSettingsUnusable,
               cpText("Prvé spustenie programu, alebo boli nastavenia programu poškodené. "
                      "Skontrolujte prosím svoje nastavenia."),
               {});
    } else if (state.cancelRequested == 1 && state.cancelAcknowledged == 1) {
        answer(kCancelled, cpText("Operácia bola prerušená užívateľom"), {});
    } else {
        // The job's length is clamped to 0 through the buffer size minus 1, so a negative or
        // oversized value cannot read past ResponseBuffer.
        const auto length = static_cast<std::size_t>(
            std::clamp<std::int32_t>(data.responseLength, 0, kResponseBufferSize - 1));
        answer(0, {}, std::string_view(ResponseBuffer, length));
    }
}

} // namespace parvel
