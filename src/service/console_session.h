#pragma once
// The console's behaviour without its widgets: a typed line goes to the
// transcript and the history, then to the printer as job 53 (or, for "help",
// to the help text), and the answer comes back as "Rsp:", "Text:" and
// "Data:" lines. The console page only shows and forwards.

#include "jobs/job_engine.h"
#include "service/console_history.h"
#include "service/console_transcript.h"

#include <string>
#include <string_view>

namespace parvel {

constexpr int kConsoleJob = 53;
// The longest line the command line takes.
constexpr std::size_t kConsoleTypedLength = 2047;

class ConsoleSession {
public:
    ConsoleSession(std::size_t maxLines = ConsoleTranscript::kDefaultMaxLines,
                   std::size_t maxHistory = ConsoleHistory::kDefaultMaxEntries);

    // Sends a line as typed (CP1250, escapes not yet expanded; at most 2047
    // characters are taken). An empty line changes nothing. Runs job 53 with
    // `window` as the owner of its progress dialog.
    void send(std::string_view typed, WindowHandle window);

    // Shows an answer that the console made itself (nothing went to the
    // printer): the lines of `code` and `text` after the echoed line.
    void refuse(std::string_view typed, int code, std::string_view text);

    ConsoleTranscript& transcript() { return transcript_; }
    const ConsoleTranscript& transcript() const { return transcript_; }
    ConsoleHistory& history() { return history_; }

private:
    void begin(std::string_view typed);
    void answer(int code, std::string_view text, std::string_view response);

    ConsoleTranscript transcript_;
    ConsoleHistory history_;
};

} // namespace parvel
