// parvel-cli: the window's service jobs from a shell, for one printer or a
// fleet. The same Qt-free job runtime as the window runs them; this program
// only fills their data, reports their outcome and, for a fleet, runs one
// child process per printer.

#include "cli_commands.h"
#include "cli_fleet.h"
#include "cli_link.h"
#include "cli_output.h"
#include "cli_runner.h"

#include <CLI/CLI.hpp>

#include <deque>
#include <iostream>
#include <map>

namespace {

using namespace parvel::cli;

// One runnable command tied to its CLI11 subcommand; `values` receives its positional arguments in
// the table's order.
struct Leaf {
    CLI::App* app = nullptr;
    Command command;
    std::vector<std::string> values;
};

constexpr const char* kDescription =
    "parvel-cli: the service jobs of Parvel for Tervo fiscal printers, from a shell.\n"
    "\n"
    "The printer: --ethernet HOST[:PORT], --usb N or --rs232 N [--baud B --addr A];\n"
    "without one, the connection settings of Parvel.db in the working folder (as the\n"
    "window uses them). A fleet: --printers FILE, one printer a line ('ethernet HOST[:PORT]',\n"
    "'usb N', 'rs232 N [BAUD [ADDR]]', '#' comments), --parallel N at a time.\n"
    "\n"
    "Texts are the window's, in UTF-8. --json prints one JSON document per command\n"
    "(per printer with --printers). Exit status: 0 success, 1 the printer refused,\n"
    "2 usage (also an irreversible command without --yes), 3 no link, 4 a file,\n"
    "5 the journal archive does not agree with the fiscal memory, 6 the printer's\n"
    "answers or the job failed otherwise, 9 a printer of the fleet failed,\n"
    "130 interrupted (Ctrl-C, code 3009). See docs/cli.md.";

// The list of commands under the options, from the tables.
std::string commandList(const std::vector<Command>& commands) {
    // Help text starts at column 37. A synopsis of 20 characters is padded with 17 spaces; one of
    // 36 or more puts the help on the next line, indented.
    constexpr std::size_t kColumn = 37;
    std::string text = "Commands:\n";
    for (const Command& command : commands) {
        // Group entries, which have no handler, are left out of the list.
        if (command.run == nullptr)
            continue;
        std::string synopsis = std::string("  ") + command.path;
        for (const Argument& argument : command.arguments) {
            synopsis += ' ';
            if (argument.choices.empty()) {
                synopsis += argument.name;
                continue;
            }
            // An argument with choices is shown as them, "a|b|c", instead of its name.
            for (std::size_t i = 0; i < argument.choices.size(); ++i)
                synopsis += (i == 0 ? "" : "|") + argument.choices[i];
        }
        // usageTail is dereferenced, so it must not be null; an empty text adds nothing.
        if (*command.usageTail != '\0')
            synopsis += std::string(" ") + command.usageTail;
        text += synopsis;
        text += synopsis.size() + 1 < kColumn ? std::string(kColumn - synopsis.size(), ' ')
                                              : "\n" + std::string(kColumn, ' ');
        text += command.help;
        text += '\n';
    }
    text += "\n'parvel-cli COMMAND --help' tells more of each; docs/cli.md has everything.";
    return text;
}

// The command tables as subcommands: a group word leads to its commands; a
// command that has commands under it ("clock", "events") runs on its own too.
void addCommands(CLI::App& app, Request& request, std::deque<Leaf>& leaves) {
    // `nodes` maps each full path to its subcommand. A parent must come earlier in allCommands
    // than its children, or nodes.at throws.
    std::map<std::string, CLI::App*> nodes;
    for (Command& command : allCommands()) {
        const std::string path = command.path;
        const auto space = path.rfind(' ');
        CLI::App* parent = &app;
        if (space != std::string::npos) {
            parent = nodes.at(path.substr(0, space));
            // A runnable command that gains children accepts zero or one subcommand, so it still
            // runs alone. A group already has a minimum of 1 and keeps it.
            if (parent->get_require_subcommand_min() == 0)
                parent->require_subcommand(0, 1);
        }
        CLI::App* node = parent->add_subcommand(
            space == std::string::npos ? path : path.substr(space + 1), command.help);
        nodes[path] = node;
        if (command.run == nullptr) {
            // A group does nothing itself, so one of its subcommands must be given.
            node->require_subcommand(1);
            continue;
        }
        // The deque keeps each Leaf in place as more are appended, so the values[i] bound by
        // add_option stay valid.
        Leaf& leaf = leaves.emplace_back();
        leaf.app = node;
        leaf.values.resize(command.arguments.size());
        for (std::size_t i = 0; i < command.arguments.size(); ++i) {
            const Argument& argument = command.arguments[i];
            // Every argument is a required positional value.
            CLI::Option* option =
                node->add_option(argument.name, leaf.values[i], argument.help)->required();
            if (!argument.choices.empty())
                option->check(CLI::IsMember(argument.choices));
        }
        // The command's own flags write into the shared Request.
        if (command.options != nullptr)
            command.options(*node, request);
        leaf.command = std::move(command);
    }
}

} // namespace

int main(int argc, char** argv) {
    startSignalWatch();

    CLI::App app{kDescription, "parvel-cli"};
    // With fallthrough, options given after a subcommand, such as --json, reach the main app.
    app.fallthrough();
    app.require_subcommand(1);
    app.get_formatter()->column_width(34);

    Connection connection;
    std::string ethernet;
    int usb = 0;
    int rs232 = 0;
    int baud = 115200;
    int linkAddress = 2;
    std::string printersFile;
    int parallel = 4;
    Request request;
    bool json = false;
    bool noProgress = false;
    bool fleetChild = false;

    auto* ethernetOption =
        app.add_option("--ethernet", ethernet, "printer on the network: HOST or HOST:PORT")
            ->option_text("HOST[:PORT]");
    auto* usbOption = app.add_option("--usb", usb, "printer on USB, reached as serial port COMN")
                          ->check(CLI::Range(1, 255))
                          ->option_text("N");
    auto* rs232Option = app.add_option("--rs232", rs232, "printer on serial port COMN")
                            ->check(CLI::Range(1, 255))
                            ->option_text("N");
    auto* baudOption = app.add_option("--baud", baud, "RS232 speed (default 115200)")
                           ->check(CLI::IsMember({9600, 19200, 38400, 57600, 115200}))
                           ->needs(rs232Option)
                           ->option_text("B");
    app.add_option("--addr", linkAddress, "RS232 link address 2-250 (default 2)")
        ->check(CLI::Range(2, 250))
        ->needs(rs232Option)
        ->option_text("A");
    auto* printersOption =
        app.add_option("--printers", printersFile, "run the command on every printer of FILE")
            ->option_text("FILE");
    app.add_option("--parallel", parallel, "printers at a time with --printers (default 4)")
        ->check(CLI::Range(1, 64))
        ->needs(printersOption)
        ->option_text("N");
    // Only one way to reach the printer may be given. With none, the connection keeps the settings
    // of Parvel.db.
    ethernetOption->excludes(usbOption, rs232Option, printersOption);
    usbOption->excludes(rs232Option, printersOption);
    rs232Option->excludes(printersOption);
    (void)baudOption;
    // 0 means --limit was not given, and setCommandLimit is then not called.
    unsigned limit = 0;
    app.add_option("--limit", limit,
                   "the most one command may take, 1-86400 s (default 120); for a slow printer")
        ->check(CLI::Range(1, 86400))
        ->option_text("SECONDS");
    app.add_flag("--json", json, "one JSON document per command (per printer with --printers)");
    app.add_flag("--yes", request.yes,
                 "carry out an irreversible command (Z report, erase, import)");
    app.add_flag("--no-progress", noProgress, "no progress bar on a terminal");
    // An empty group hides these two options from help; they pass between a fleet and its child
    // processes.
    app.add_option("--fleet-label", request.fleetLabel)->group("");
    app.add_flag("--fleet-child", fleetChild)->group("");

    std::deque<Leaf> leaves;
    addCommands(app, request, leaves);

    // Set last: subcommands made before take their parent's footer.
    app.footer(commandList(allCommands()));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Any other parse error prints the message with a hint and exits with the usage status.
        std::cerr << "parvel-cli: " << e.what() << "\n(parvel-cli --help lists the commands)\n";
        return kExitUsage;
    }

    // The deepest subcommand that was given runs.
    const Leaf* chosen = nullptr;
    // Leaves are in table order, with a child after its parent. A parsed leaf whose parent is the
    // chosen one replaces it, so the deepest given command wins.
    for (const Leaf& l : leaves)
        if (l.app->parsed() && (chosen == nullptr || l.app->get_parent() == chosen->app))
            chosen = &l;
    if (chosen == nullptr) {
        std::cerr << "parvel-cli: give a command (parvel-cli --help lists them)\n";
        return kExitUsage;
    }
    // The parsed positional values become the handler's words.
    request.words = chosen->values;

    Output output(chosen->command.path, json, fleetChild);

    // With --printers, no connection is opened here: runFleet starts the children with the rest of
    // the command line.
    if (!printersFile.empty()) {
        FleetOptions fleet;
        fleet.printersFile = printersFile;
        fleet.parallel = parallel;
        fleet.json = json;
        fleet.command = chosen->command.path;
        // The child gets the same command line without the fleet's options.
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            // In the spaced form the next word is the option's value and is skipped too; the "="
            // form is a single word.
            if (arg == "--printers" || arg == "--parallel") {
                ++i;
                continue;
            }
            if (arg.starts_with("--printers=") || arg.starts_with("--parallel="))
                continue;
            fleet.childArguments.emplace_back(arg);
        }
        return runFleet(fleet);
    }

    // The kinds exclude each other, so at most one branch applies; with none, the connection stays
    // as it was built.
    if (!ethernet.empty()) {
        connection.kind = Connection::Kind::Ethernet;
        connection.address = ethernet;
    } else if (usb != 0) {
        connection.kind = Connection::Kind::Usb;
        connection.port = usb;
    } else if (rs232 != 0) {
        connection.kind = Connection::Kind::Rs232;
        connection.port = rs232;
        connection.baud = baud;
        connection.linkAddress = linkAddress;
    }
    // A fleet child reports under the label its parent gave it; otherwise an explicit connection's
    // own label is used.
    if (!request.fleetLabel.empty())
        output.setPrinter(request.fleetLabel);
    else if (connection.kind != Connection::Kind::FromSettings)
        output.setPrinter(connection.label());

    int code = 0;
    std::string problem;
    // If the link cannot be set up, its code and text are reported and no job runs.
    if (!useConnection(connection, code, problem)) {
        Result result;
        result.outcome = {code, problem};
        return output.report(result);
    }
    if (limit != 0)
        setCommandLimit(limit);
    // The progress bar is asked for unless --no-progress; installHeadless shows it only when
    // stderr is a terminal.
    installHeadless(!noProgress);
    const Result result = chosen->command.run(request);
    // The connection is released before the result is printed.
    releaseConnection();
    return output.report(result);
}
