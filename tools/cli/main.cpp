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
#include <functional>
#include <iostream>

namespace {

using namespace parvel::cli;

struct Leaf {
    CLI::App* app = nullptr;
    std::string name; // "journal download"
    std::function<Result(const Request&)> handler;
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

constexpr const char* kCommands =
    "Commands:\n"
    "  info                               identification, state, clock, business day, journal space\n"
    "  clock                              read the printer's clock\n"
    "  clock set now                      this computer's hour and minute on the printer's date\n"
    "  clock set YYYY-MM-DDTHH:MM         set the printer's date and time\n"
    "  report x                           overview closing (X report)\n"
    "  report z --yes                     daily closing (Z report)\n"
    "  report range FIRST LAST            closings FIRST to LAST, by number or by day YYYY-MM-DD\n"
    "               [--detailed|--summary]\n"
    "  fm save DIR [--table N]            fiscal-memory tables into a new stamped folder in DIR\n"
    "  log save FILE                      the log into FILE, every parameter into FILE+\n"
    "  log erase --yes                    erase the printer's log\n"
    "  journal download text|binary DIR   the journal into versioned files in DIR\n"
    "  journal verify DIR [--fm FMDIR]    the archive DIR against fiscal-memory table 6\n"
    "  journal erase text|binary --yes    erase the journal in the printer\n"
    "  journal card text|binary           save the journal to the printer's SD card\n"
    "  config show                        the fiscal summary\n"
    "  config export FILE                 the printer's configuration into a tvc file\n"
    "  config import FILE --yes           a tvc file written to the printer\n"
    "  logo write SLOT FILE.bmp           load a BMP picture into logo SLOT (1-8)\n"
    "  logo program                       activate the loaded logos\n"
    "  logo print SLOT                    a test document with logo SLOT\n"
    "  events                             the three service events\n"
    "  events confirm ID                  confirm service event ID (1-3)\n"
    "  events reset ID LIMIT              start event ID's interval again\n"
    "  test display|print|beep|cut|drawer1|drawer2\n"
    "                                     a mechanism test\n"
    "\n"
    "'parvel-cli COMMAND --help' tells more of each; docs/cli.md has everything.";

} // namespace

int main(int argc, char** argv) {
    startSignalWatch();

    CLI::App app{kDescription, "parvel-cli"};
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
    ethernetOption->excludes(usbOption, rs232Option, printersOption);
    usbOption->excludes(rs232Option, printersOption);
    rs232Option->excludes(printersOption);
    (void)baudOption;
    unsigned limit = 0;
    app.add_option("--limit", limit,
                   "the most one command may take, 1-86400 s (default 120); for a slow printer")
        ->check(CLI::Range(1, 86400))
        ->option_text("SECONDS");
    app.add_flag("--json", json, "one JSON document per command (per printer with --printers)");
    app.add_flag("--yes", request.yes, "carry out an irreversible command (Z report, erase, import)");
    app.add_flag("--no-progress", noProgress, "no progress bar on a terminal");
    app.add_option("--fleet-label", request.fleetLabel)->group("");
    app.add_flag("--fleet-child", fleetChild)->group("");

    std::deque<Leaf> leaves;
    auto leaf = [&](CLI::App* parent, const char* name, const char* help, const char* full,
                    std::function<Result(const Request&)> handler,
                    std::vector<std::pair<const char*, const char*>> positionals = {}) {
        Leaf& l = leaves.emplace_back();
        l.app = parent->add_subcommand(name, help);
        l.name = full;
        l.handler = std::move(handler);
        l.values.resize(positionals.size());
        for (std::size_t i = 0; i < positionals.size(); ++i)
            l.app->add_option(positionals[i].first, l.values[i], positionals[i].second)->required();
        return l.app;
    };
    auto group = [&](const char* name, const char* help) {
        CLI::App* sub = app.add_subcommand(name, help);
        sub->require_subcommand(1);
        return sub;
    };
    const auto kind = CLI::IsMember({"text", "binary"});

    leaf(&app, "info", "identification, state, clock, business day, journal space", "info", info);

    CLI::App* clockApp = leaf(&app, "clock", "read the printer's clock; 'clock set now|YYYY-MM-DDTHH:MM' sets it",
                              "clock", parvel::cli::clock);
    clockApp->require_subcommand(0, 1);
    leaf(clockApp, "set", "'now': this computer's hour and minute on the printer's date; "
                          "YYYY-MM-DDTHH:MM: that date and time",
         "clock set",
         [](const Request& r) {
             Request set = r;
             set.words.insert(set.words.begin(), "set");
             return parvel::cli::clock(set);
         }, {{"WHEN", "now or YYYY-MM-DDTHH:MM"}});

    CLI::App* report = group("report", "closing reports: x, z, range");
    leaf(report, "x", "overview closing (X report)", "report x", reportX);
    leaf(report, "z", "daily closing (Z report); needs --yes", "report z", reportZ);
    CLI::App* range = leaf(report, "range", "report of closings FIRST to LAST: closing numbers, or days YYYY-MM-DD",
                           "report range", reportRange,
                           {{"FIRST", "first closing number or day"}, {"LAST", "last closing number or day"}});
    range->add_flag("--detailed", request.detailed, "detailed interval report");
    range->add_flag("--summary", request.summary, "summary from the fiscal memory");

    CLI::App* fm = group("fm", "fiscal memory");
    CLI::App* fmSaveApp = leaf(fm, "save", "the fiscal-memory tables into a new stamped folder in DIR", "fm save",
                               fmSave, {{"DIR", "folder for the stamped folder"}});
    fmSaveApp->add_option("--table", request.table, "one table, 1-10 (default all)")
        ->check(CLI::Range(1, 10))
        ->option_text("N");

    CLI::App* log = group("log", "the printer's log");
    leaf(log, "save", "the log into FILE and every parameter into FILE+", "log save", logSave,
         {{"FILE", "log file"}});
    leaf(log, "erase", "erase the printer's log; needs --yes", "log erase", logErase);

    CLI::App* journal = group("journal", "electronic journals");
    leaf(journal, "download", "the journal into versioned files in DIR, checked by the printer",
         "journal download", journalDownload, {{"KIND", "text or binary"}, {"DIR", "archive folder"}})
        ->get_option("KIND")
        ->check(kind);
    CLI::App* verify = leaf(journal, "verify",
                            "every version in the archive DIR against the digests of fiscal-memory table 6",
                            "journal verify", journalVerify, {{"DIR", "archive folder"}});
    verify->add_option("--fm", request.fmFolder,
                       "offline: the digests from a folder that 'fm save' wrote, not from the printer")
        ->option_text("FMDIR");
    leaf(journal, "erase", "erase the journal in the printer; needs --yes", "journal erase", journalErase,
         {{"KIND", "text or binary"}})
        ->get_option("KIND")
        ->check(kind);
    leaf(journal, "card", "save the journal to the printer's SD card", "journal card", journalCard,
         {{"KIND", "text or binary"}})
        ->get_option("KIND")
        ->check(kind);

    CLI::App* config = group("config", "fiscal configuration");
    leaf(config, "show", "the fiscal summary lines", "config show", configShow);
    leaf(config, "export", "the printer's configuration into a tvc FILE", "config export", configExport,
         {{"FILE", "tvc file"}});
    leaf(config, "import", "a tvc FILE written to the printer; needs --yes", "config import", configImport,
         {{"FILE", "tvc file"}});

    CLI::App* logo = group("logo", "graphic logos");
    leaf(logo, "write", "load FILE.bmp into logo SLOT (1-8)", "logo write", logoWrite,
         {{"SLOT", "1-8"}, {"FILE", "BMP picture"}});
    leaf(logo, "program", "activate the loaded logos", "logo program", logoProgram);
    leaf(logo, "print", "print a test document with logo SLOT in the header", "logo print", logoPrint,
         {{"SLOT", "1-8"}});

    CLI::App* eventsApp = leaf(&app, "events", "the service events; 'events confirm ID', 'events reset ID LIMIT'",
                               "events", events);
    eventsApp->require_subcommand(0, 1);
    leaf(eventsApp, "confirm", "confirm service event ID (1-3)", "events confirm", eventsConfirm,
         {{"ID", "1 battery, 2 inspection, 3 fiscal memory"}});
    leaf(eventsApp, "reset", "start event ID's interval again with LIMIT", "events reset", eventsReset,
         {{"ID", "1-3"}, {"LIMIT", "0, or for event 2 the next inspection DDMMYYYYHHmm"}});

    leaf(&app, "test", "a mechanism test: display, print, beep, cut, drawer1, drawer2", "test", mechanismTest,
         {{"WHAT", "display, print, beep, cut, drawer1 or drawer2"}});

    // Set last: subcommands made before take their parent's footer.
    app.footer(kCommands);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "parvel-cli: " << e.what() << "\n(parvel-cli --help lists the commands)\n";
        return kExitUsage;
    }

    // The deepest subcommand that was given runs.
    const Leaf* chosen = nullptr;
    for (const Leaf& l : leaves)
        if (l.app->parsed() && (chosen == nullptr || l.app->get_parent() == chosen->app))
            chosen = &l;
    if (chosen == nullptr) {
        std::cerr << "parvel-cli: give a command (parvel-cli --help lists them)\n";
        return kExitUsage;
    }
    request.words = chosen->values;

    Output output(chosen->name, json, fleetChild);

    if (!printersFile.empty()) {
        FleetOptions fleet;
        fleet.printersFile = printersFile;
        fleet.parallel = parallel;
        fleet.json = json;
        fleet.command = chosen->name;
        // The child gets the same command line without the fleet's options.
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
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
    if (!request.fleetLabel.empty())
        output.setPrinter(request.fleetLabel);
    else if (connection.kind != Connection::Kind::FromSettings)
        output.setPrinter(connection.label());

    int code = 0;
    std::string problem;
    if (!useConnection(connection, code, problem)) {
        Result result;
        result.outcome = {code, problem};
        return output.report(result);
    }
    if (limit != 0)
        setCommandLimit(limit);
    installHeadless(!noProgress);
    const Result result = chosen->handler(request);
    releaseConnection();
    return output.report(result);
}
