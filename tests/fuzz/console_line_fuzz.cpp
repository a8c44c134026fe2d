// The console line: escapes expanded, split into command and arguments, and an
// answer formatted, as the console page and parvel-send do with typed text.

#include "service/console_syntax.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::string expanded = parvel::expandConsoleEscapes(line);
    if (expanded.size() > line.size())
        std::abort(); // an escape never makes the line longer
    if (const auto command = parvel::parseConsoleLine(expanded)) {
        if (command->command.size() + command->arguments.size() > expanded.size())
            std::abort();
    }
    parvel::formatConsoleAnswer(0, {}, line);
    return 0;
}
