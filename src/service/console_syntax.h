#pragma once
// The command console's line syntax and the way it shows an answer. Shared by
// the console page and by parvel-send, so a line typed in either place means
// the same thing. Texts are byte strings; the syntax itself is ASCII, so the
// functions work on CP1250 and on UTF-8 alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel {

// The console's own result for a line it cannot parse; nothing is sent.
constexpr int kConsoleSyntaxError = 3062;
constexpr const char* kConsoleSyntaxErrorText = "Syntax error";

// One entry of the console's escape table: "<HT>" stands for a TAB.
struct ConsoleEscape {
    const char* name;
    unsigned char code;
    const char* description;
};
const std::vector<ConsoleEscape>& consoleEscapes();

// Replaces every escape ("<HT>", name in any case) by its character.
std::string expandConsoleEscapes(std::string_view line);

// The reverse: every character of the escape table as its escape ("<HT>"), so
// that a line with TABs can be shown and edited where a TAB cannot be seen.
std::string writeConsoleEscapes(std::string_view line);

// A line split into what goes to the batch executor: CONNECT and DISCONNECT
// (any case) already turned into the pseudo-commands "+++" and "---".
struct ConsoleCommand {
    std::string command;
    std::string arguments;
};

// Splits a line (escapes already expanded) at its first TAB that is followed by
// "REQ" (any case). No such TAB: no command, the line is a syntax error.
std::optional<ConsoleCommand> parseConsoleLine(std::string_view line);

// The lines the console shows for one answer: "Rsp: CODE"; then, for a failure,
// "Text: " and the error text; else one line per TAB field of the response, the
// first after "Data: ", each further one after six blanks. An empty response
// of a success shows no field lines.
std::vector<std::string> formatConsoleAnswer(int resultCode, std::string_view errorText,
                                             std::string_view response);

} // namespace parvel
