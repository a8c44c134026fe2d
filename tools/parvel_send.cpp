// parvel-send: sends raw command lines, in the command console's syntax, to a
// Tervo printer through tervocomm and prints the answers as the console shows
// them. For diagnostics and scripts: one link for all lines, a failing line
// does not stop the next, the exit status says whether everything succeeded.

#include "cp1250.h"
#include "service/console_syntax.h"

#include <tervocomm.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitLineFailed = 1;
constexpr int kExitUsage = 2;

constexpr unsigned kErrorTextSize = 1000;
constexpr unsigned kResponseSize = TERVO_MAX_RESPONSE + 1;
constexpr int kMaxLimitSeconds = 86400;

constexpr const char* kUsage =
    "Usage: parvel-send (--ethernet ADDR | --rs232 N --baud B --addr A | --usb N)\n"
    "                   [--limit SECONDS] [--] LINE...\n"
    "\n"
    "Opens the link to a Tervo printer, sends each LINE and prints the answers.\n"
    "\n"
    "  --ethernet ADDR  printer on the network: host or host:port (default port 9101)\n"
    "  --rs232 N        printer on serial port COMN at B bit/s with link address A (0-255)\n"
    "  --usb N          printer on USB, reached as serial port COMN\n"
    "  --limit SECONDS  the most one command may take (default 120, at most 86400);\n"
    "                   raise it for a command that keeps the printer busy longer\n"
    "  --help           show this text\n"
    "\n"
    "COMN is the link ports/COMN in the working folder if there is one, otherwise\n"
    "/dev/ttyS(N-1) for 1-32, /dev/ttyUSB(N-33) for 33-64, /dev/ttyACM(N-65) for 65-96.\n"
    "\n"
    "A LINE is COMMAND<TAB>REQ or COMMAND<TAB>REQ<TAB>ARGUMENTS; <HT> stands for a TAB\n"
    "(e.g. 'gP<HT>REQ<HT>1'). CONNECT and DISCONNECT lines are accepted and change\n"
    "nothing: the link stays open for all lines. Lines are UTF-8, sent in code page 1250.\n"
    "\n"
    "For each line: 'Rsp: CODE', then 'Text: ERROR' when CODE is not 0, else one 'Data:'\n"
    "line for the first field of the answer and an indented line for each further field.\n"
    "Output is UTF-8. On a terminal, bytes of the printer's texts that a terminal would\n"
    "act on (control bytes such as ESC, CR, BEL) are shown as \\xNN and a backslash as\n"
    "\\\\; into a pipe or a file the texts go as the printer sent them.\n"
    "\n"
    "Exit status: 0 every line succeeded, 1 a line failed, 2 bad usage or no link.\n";

enum class LinkKind { None, Ethernet, Rs232, Usb };

struct Options {
    LinkKind kind = LinkKind::None;
    std::string address;
    int port = 0;
    std::optional<int> baud;
    std::optional<int> linkAddress;
    std::optional<int> limitSeconds;
    std::vector<std::string> lines;
    bool help = false;
};

struct UsageError {
    std::string message;
};

std::optional<int> parseNumber(std::string_view text, int min, int max) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// Fills `options` from the command line; returns the problem, if any.
std::optional<UsageError> parseOptions(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || !arg.starts_with("--")) {
            options.lines.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        const bool known = arg == "--ethernet" || arg == "--rs232" || arg == "--usb" ||
                           arg == "--baud" || arg == "--addr" || arg == "--limit";
        if (!known)
            return UsageError{"unknown option " + std::string(arg) +
                              " (a line that starts with -- goes after --)"};
        if (i + 1 >= argc)
            return UsageError{std::string(arg) + " needs a value"};
        const std::string_view value = argv[++i];
        auto setKind = [&](LinkKind kind) -> std::optional<UsageError> {
            if (options.kind != LinkKind::None)
                return UsageError{"give one link: --ethernet, --rs232 or --usb"};
            options.kind = kind;
            return std::nullopt;
        };
        std::optional<UsageError> problem;
        if (arg == "--ethernet") {
            problem = setKind(LinkKind::Ethernet);
            options.address = value;
            if (value.empty())
                return UsageError{"--ethernet needs a printer address"};
        } else if (arg == "--rs232" || arg == "--usb") {
            problem = setKind(arg == "--usb" ? LinkKind::Usb : LinkKind::Rs232);
            const auto port = parseNumber(value, 1, 0x7fffffff);
            if (!port)
                return UsageError{"bad port number '" + std::string(value) + "' for " +
                                  std::string(arg) + " (1 or more)"};
            options.port = *port;
        } else if (arg == "--limit") {
            options.limitSeconds = parseNumber(value, 1, kMaxLimitSeconds);
            if (!options.limitSeconds)
                return UsageError{"bad time '" + std::string(value) + "' for --limit (1-" +
                                  std::to_string(kMaxLimitSeconds) + " seconds)"};
        } else if (arg == "--baud") {
            options.baud = parseNumber(value, 1, 0x7fffffff);
            if (!options.baud)
                return UsageError{"bad speed '" + std::string(value) + "' for --baud"};
        } else {
            options.linkAddress = parseNumber(value, 0, 255);
            if (!options.linkAddress)
                return UsageError{"bad link address '" + std::string(value) +
                                  "' for --addr (0-255)"};
        }
        if (problem)
            return problem;
    }
    if (options.help)
        return std::nullopt;
    if (options.kind == LinkKind::None)
        return UsageError{"give a link: --ethernet, --rs232 or --usb"};
    if (options.kind == LinkKind::Rs232 && (!options.baud || !options.linkAddress))
        return UsageError{"--rs232 needs --baud and --addr"};
    if (options.kind != LinkKind::Rs232 && (options.baud || options.linkAddress))
        return UsageError{"--baud and --addr belong to --rs232"};
    if (options.lines.empty())
        return UsageError{"give at least one LINE"};
    return std::nullopt;
}

// Whether the printer's bytes are shown escaped (stdout is a terminal, which
// would act on control bytes) or passed on as they are (a pipe or a file).
bool gEscapeForTerminal = false;

// A text that came from the printer (CP1250), made fit for the output. TAB
// stays: it separates the fields of an answer, which are shown line by line.
std::string printerText(std::string_view cp1250) {
    if (!gEscapeForTerminal)
        return std::string(cp1250);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(cp1250.size());
    for (const char c : cp1250) {
        const auto b = static_cast<unsigned char>(c);
        // The bytes code page 1250 leaves unassigned become C1 controls in UTF-8.
        const bool control = (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x83 ||
                             b == 0x88 || b == 0x90 || b == 0x98;
        if (control) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else if (b == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

// The library's text for `code`, in CP1250.
std::string libraryText(int code) {
    char text[kErrorTextSize] = {};
    if (tervo_error_text(code, text, sizeof text) < 0)
        return parvel::cpText("Neznáma chyba");
    return text;
}

// Value of a printer parameter as "gP" answers it (the text after the first
// TAB); nothing when the query itself fails.
std::optional<std::string> queryParameter(TervoLink* link, const char* number) {
    if (tervo_send_command(link, "gP", number) != 0)
        return std::nullopt;
    std::vector<char> response(kResponseSize, '\0');
    const int length = tervo_read_response(link, response.data(), kResponseSize);
    if (length < 0)
        return std::nullopt;
    const std::string_view text(response.data(), static_cast<std::size_t>(length));
    const auto tab = text.find('\t');
    if (tab == std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(tab + 1));
}

bool isZeroCode(std::string_view value) {
    constexpr std::string_view kZero = "0x00000000";
    if (value.size() != kZero.size())
        return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != kZero[i])
            return false;
    return true;
}

// The text the program's batch executor builds for a failed command: the
// library's text and, for a printer's own code, the printer's extended code
// (parameter 27) and text (parameter 17).
std::string failureText(TervoLink* link, int code) {
    std::string text = libraryText(code);
    if (code <= 0)
        return text;
    if (const auto extension = queryParameter(link, "27"); extension && !isZeroCode(*extension))
        text += parvel::cpText("\nRozšírený kód chyby : ") + printerText(*extension);
    if (const auto detail = queryParameter(link, "17");
        detail && !detail->empty() && !isZeroCode(*detail))
        text += parvel::cpText("\nRozšírený text chyby : ") + printerText(*detail);
    return text;
}

struct LinkCloser {
    void operator()(TervoLink* link) const { tervo_close(link); }
};
using Link = std::unique_ptr<TervoLink, LinkCloser>;

Link openLink(const Options& options) {
    switch (options.kind) {
    case LinkKind::Ethernet:
        return Link(tervo_open_ethernet(parvel::utf8ToCp1250(options.address).c_str()));
    case LinkKind::Rs232:
        return Link(tervo_open_rs232(options.port, *options.baud,
                                     static_cast<unsigned char>(*options.linkAddress)));
    case LinkKind::Usb:
        return Link(tervo_open_usb(options.port));
    case LinkKind::None:
        break;
    }
    return nullptr;
}

// One write per answer: every answer shows as soon as it is there, also in a
// pipe, and costs no more than that.
void show(const std::vector<std::string>& cp1250Lines) {
    std::string out;
    for (const auto& line : cp1250Lines) {
        out += parvel::cp1250ToUtf8(line);
        out += '\n';
    }
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::cout.flush();
}

void showSyntaxError(std::size_t lineNumber, const std::string& why) {
    show(parvel::formatConsoleAnswer(parvel::kConsoleSyntaxError, parvel::kConsoleSyntaxErrorText,
                                     {}));
    std::cerr << "parvel-send: line " << lineNumber << ": " << why << '\n';
}

// Runs one line; true when it succeeded. `response` has room for any answer
// (kResponseSize) and is used for every line: the library ends the text with
// its NUL and the length tells where, so it is never cleared.
bool runLine(TervoLink* link, const std::string& utf8Line, std::size_t lineNumber,
             std::vector<char>& response) {
    const std::string line = parvel::utf8ToCp1250(utf8Line);
    // The converter puts '?' for what code page 1250 lacks; a printer must not
    // get a different text from the one the technician typed.
    if (parvel::cp1250ToUtf8(line) != utf8Line) {
        showSyntaxError(lineNumber, "the line holds characters that code page 1250 cannot "
                                    "carry (or is not UTF-8); nothing was sent");
        return false;
    }
    const auto parsed = parvel::parseConsoleLine(parvel::expandConsoleEscapes(line));
    if (!parsed) {
        showSyntaxError(lineNumber,
                        "expected COMMAND<HT>REQ or COMMAND<HT>REQ<HT>ARGUMENTS; nothing was sent");
        return false;
    }
    const std::string& command = parsed->command;
    // The link is open for the whole run, so the batch executor's own
    // pseudo-commands have nothing to do here except pause; an empty "pN" is
    // not printed, as in a batch.
    const bool notSent = command == "+++" || command == "---" || command == "***" ||
                         (command == "pN" && parsed->arguments.empty());
    if (notSent) {
        if (command == "***")
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        show(parvel::formatConsoleAnswer(0, {}, {}));
        return true;
    }
    const int code = tervo_send_command(link, command.c_str(), parsed->arguments.c_str());
    if (code != 0) {
        show(parvel::formatConsoleAnswer(code, failureText(link, code), {}));
        return false;
    }
    const int read = tervo_read_response(link, response.data(), kResponseSize);
    if (read < 0) {
        // The command ran, but its answer is lost; showing "Rsp: 0" with no
        // data would pass that off as an empty answer.
        show(parvel::formatConsoleAnswer(read, libraryText(read), {}));
        return false;
    }
    // The length, not the first NUL, ends the answer.
    const std::string_view answer(response.data(), static_cast<std::size_t>(read));
    show(parvel::formatConsoleAnswer(0, {}, printerText(answer)));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // All output goes through the C++ streams, which need not keep step with C's.
    std::ios::sync_with_stdio(false);
    Options options;
    if (const auto problem = parseOptions(argc, argv, options)) {
        std::cerr << "parvel-send: " << problem->message << "\n\n" << kUsage;
        return kExitUsage;
    }
    if (options.help) {
        std::cout << kUsage;
        return kExitOk;
    }
    gEscapeForTerminal = ::isatty(STDOUT_FILENO) == 1;
    const Link link = openLink(options);
    if (!link) {
        const int code = tervo_last_open_error(0);
        std::cerr << "parvel-send: the link cannot be opened (" << code
                  << "): " << parvel::cp1250ToUtf8(libraryText(code)) << '\n';
        return kExitUsage;
    }
    if (options.limitSeconds)
        tervo_set_command_limit(link.get(), static_cast<unsigned>(*options.limitSeconds) * 1000u);
    int status = kExitOk;
    std::vector<char> response(kResponseSize, '\0');
    for (std::size_t i = 0; i < options.lines.size(); ++i)
        if (!runLine(link.get(), options.lines[i], i + 1, response))
            status = kExitLineFailed;
    return status;
}
