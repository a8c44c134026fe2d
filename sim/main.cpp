// tervo-sim: a virtual Tervo printer. See docs/virtual-printer.md.

#include "command_runner.h"
#include "dispatcher.h"
#include "history_seed.h"
#include "link_loop.h"
#include "options.h"
#include "printer.h"
#include "printer_log.h"
#include "serial_endpoint.h"
#include "tcp_endpoint.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

using namespace tervo::sim;

namespace {

// Set by the signal handlers, which then wake the link loop; the loop acts
// on them between its turns.
std::atomic<bool> gStopRequested{false};
std::atomic<bool> gFlushRequested{false};
LinkLoop* gLoop = nullptr;

extern "C" void onSignal(int signal) {
    if (signal == SIGUSR1)
        gFlushRequested = true;
    else
        gStopRequested = true;
    if (gLoop != nullptr)
        gLoop->wake();
}

void seed(Printer& printer, int days) {
    PrinterChange change(printer);
    const auto booked = seedHistory(printer, days);
    change.commit();
    if (booked)
        std::cerr << "tervo-sim: booked " << *booked << " business days of history\n";
    else
        std::cerr << "tervo-sim: the printer has a history already; --seed-days is ignored\n";
}

int serve(const Options& options) {
    std::filesystem::create_directories(options.stateDir);
    Printer printer(options.stateDir, options.withoutParams);
    printer.setReportDuration(std::chrono::milliseconds(options.reportMs));
    if (options.seedDays > 0)
        seed(printer, options.seedDays);
    {
        PrinterChange change(printer);
        printer_log::record(printer, printer_log::kind::kPowerUp, "Zapnutie tlačiarne");
        change.commit();
    }
    Dispatcher dispatcher(printer, options.failures);
    // The signals below are taken by this thread (it serves the links); the
    // command thread must never be picked for one, since it may wait a long
    // time where a signal cannot reach it (a sanitizer's runtime defers it).
    sigset_t linkSignals;
    sigemptyset(&linkSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&linkSignals, signal);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &linkSignals, &previous);
    CommandRunner runner(dispatcher, printer, std::chrono::milliseconds(options.delayMs));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    LinkLoop loop;
    LinkConfig config;
    config.address = options.linkAddress;
    config.dropAfter = options.dropAfter;
    config.corruptEvery = options.corruptEvery;

    TcpEndpoint tcp(loop, runner, config, options.listenHost, options.listenPort);
    config.serial = true;
    std::vector<std::unique_ptr<SerialEndpoint>> serials;
    const std::filesystem::path portsDir = std::filesystem::current_path() / "ports";
    for (int port : options.serialPorts) {
        const std::string link = (portsDir / ("COM" + std::to_string(port))).string();
        serials.push_back(std::make_unique<SerialEndpoint>(loop, runner, config, link));
    }

    // Before the announcement: whoever reads it may stop the printer at once,
    // and a signal that comes before this point ends the process uncleanly.
    // SIGUSR1: commands.log is written out now, and a line on standard output
    // says so, for whoever waits to read it (a test).
    gLoop = &loop;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1})
        sigaction(signal, &action, nullptr);

    std::printf("tervo-sim: tcp %s\n", tcp.localAddress().c_str());
    for (std::size_t i = 0; i < serials.size(); ++i)
        std::printf("tervo-sim: serial COM%d %s\n", options.serialPorts[i],
                    serials[i]->slavePath().c_str());
    std::fflush(stdout);

    tcp.start();
    for (auto& serial : serials)
        serial->start();
    loop.run([&] {
        if (gFlushRequested.exchange(false)) {
            printer.log().flush();
            std::printf("tervo-sim: log flushed\n");
            std::fflush(stdout);
        }
        if (gStopRequested) {
            tcp.stop();
            for (auto& serial : serials)
                serial->stop();
            loop.stop();
        }
    });

    runner.stop();
    serials.clear();
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1})
        std::signal(signal, SIG_DFL);
    gLoop = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto error = parseOptions(argc, argv, options)) {
        std::cerr << "tervo-sim: " << *error << '\n' << kUsage;
        return 2;
    }
    try {
        return serve(options);
    } catch (const std::exception& e) {
        std::cerr << "tervo-sim: " << e.what() << '\n';
        return 1;
    }
}
