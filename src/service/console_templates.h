#pragma once
// The console's ready-made command lines and its help text: data only.

#include <span>
#include <string>
#include <vector>

namespace parvel {

struct ConsoleTemplate {
    const char* title;              // UTF-8, the template list
    std::vector<const char*> lines; // UTF-8 example lines, TAB between the fields
};

// The 21 templates in the order of the list. One with a single line puts it
// into the command line when chosen; one with several only lists them.
std::span<const ConsoleTemplate> consoleTemplates();

// What "help" adds to the transcript (CP1250): three hints and one line per
// entry of the escape table.
std::vector<std::string> consoleHelpLines();

} // namespace parvel
