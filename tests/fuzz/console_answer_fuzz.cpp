// A printer's answer as the console shows it: "Rsp:" and "Data:" lines, cut
// into transcript lines of at most 77 characters, the transcript kept within
// its cap with its longest line known.

#include "service/console_syntax.h"
#include "service/console_transcript.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    parvel::ConsoleTranscript transcript(64);
    transcript.echo(answer.substr(0, std::min<std::size_t>(answer.size(), 300)));
    for (const auto& line : parvel::formatConsoleAnswer(0, {}, answer))
        transcript.add(line);
    transcript.add(answer); // an error text may hold line breaks
    transcript.prompt();
    std::size_t longest = 0;
    for (const auto& line : transcript.lines()) {
        if (line.size() > parvel::ConsoleTranscript::kLineWidth)
            std::abort();
        longest = std::max(longest, line.size());
    }
    if (transcript.lines().size() > 64 || transcript.longestLine() != longest ||
        transcript.lines().back() != "> ")
        std::abort();
    return 0;
}
