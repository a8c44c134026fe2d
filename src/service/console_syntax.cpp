/*
 * Implements the console's line syntax on byte strings. Escapes such as "<HT>" are expanded before
 * sending and written back for display. A line is split into command and arguments at the first
 * TAB followed by REQ, and an answer is turned into display lines. Letters are compared byte by
 * byte with std::tolower on unsigned chars.
 */
#include "service/console_syntax.h"

#include <algorithm>
#include <cctype>

namespace parvel {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}

// Only ASCII letters fold: the locale must not turn CP1250 or UTF-8 bytes into
// something that happens to match.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

const std::vector<ConsoleEscape>& consoleEscapes() {
    // The table has one entry; the other functions in this file and the help text all iterate it.
    static const std::vector<ConsoleEscape> escapes = {{"HT", 0x09, "Horizontal tab\n"}};
    return escapes;
}

std::string expandConsoleEscapes(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        bool replaced = false;
        if (line[i] == '<') {
            for (const auto& escape : consoleEscapes()) {
                const std::string_view name = escape.name;
                const std::string_view rest = line.substr(i + 1);
                // The name must be followed by '>'. "<HT" at the end of the line, or "<HTX>", is
                // copied unchanged.
                if (startsWithIgnoringCase(rest, name) && rest.size() > name.size() &&
                    rest[name.size()] == '>') {
                    out += static_cast<char>(escape.code);
                    // Skips '<', the name and '>'. For "<ht>", i advances by 4 and one TAB byte is
                    // written.
                    i += name.size() + 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += line[i++];
    }
    return out;
}

std::string writeConsoleEscapes(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        const auto& escapes = consoleEscapes();
        // Each character is looked up in the table; a match is written as "<" + name + ">".
        const auto escape =
            std::find_if(escapes.begin(), escapes.end(),
                         [c](const ConsoleEscape& e) { return static_cast<char>(e.code) == c; });
        if (escape == escapes.end())
            out += c;
        else
            out.append("<").append(escape->name).append(">");
    }
    return out;
}

std::optional<ConsoleCommand> parseConsoleLine(std::string_view line) {
    constexpr std::string_view kReq = "REQ";
    // TABs are tried in turn, so the first TAB followed by REQ wins. In "a\tb\tREQ\tx", the
    // command is "a\tb" and the arguments are "x".
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', tab + 1)) {
        if (!startsWithIgnoringCase(line.substr(tab + 1), kReq))
            continue;
        ConsoleCommand parsed;
        parsed.command = std::string(line.substr(0, tab));
        const std::size_t afterReq = tab + 1 + kReq.size();
        // Anything but a TAB right after REQ (end of line included) means no
        // arguments; the console has always read "gP\tREQx" that way.
        if (afterReq < line.size() && line[afterReq] == '\t')
            parsed.arguments = std::string(line.substr(afterReq + 1));
        // The mapping is applied after the split and compares the whole command, so "CONNECTX" is
        // left as it is.
        if (equalsIgnoringCase(parsed.command, "CONNECT"))
            parsed.command = "+++";
        else if (equalsIgnoringCase(parsed.command, "DISCONNECT"))
            parsed.command = "---";
        return parsed;
    }
    return std::nullopt;
}

std::vector<std::string> formatConsoleAnswer(int resultCode, std::string_view errorText,
                                             std::string_view response) {
    std::vector<std::string> lines;
    lines.push_back("Rsp: " + std::to_string(resultCode));
    if (resultCode != 0) {
        lines.push_back("Text: " + std::string(errorText));
        return lines;
    }
    if (response.empty())
        return lines;
    std::size_t start = 0;
    // For example, the response "A\t\tB" gives "Data: A", then a line of six blanks, then "
    // B". A trailing TAB gives one last blank field line.
    for (bool first = true;; first = false) {
        const std::size_t tab = response.find('\t', start);
        // When tab is npos, tab - start is larger than the rest of the response, so substr takes
        // the rest.
        const std::string_view field = response.substr(start, tab - start);
        lines.push_back((first ? "Data: " : "      ") + std::string(field));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return lines;
}

} // namespace parvel
