// A bounded soak of the virtual printer: N mixed commands (default 200 000)
// from two clients at once, one on TCP and one on a serial pseudo-terminal,
// as fast as the printer answers. The TCP client is the shop's register:
// template receipts (bFR, pRI, pRT, eFR), an X report and a new paper roll
// now and then; the serial client reads: status parameters, journal lines
// and fiscal-memory records. Every 10 000 commands it samples the printer's
// resident size, open descriptors and threads, and the sizes of printer.db,
// its WAL, commands.log and paper.txt; at the end it prints the growth per
// 10 000 commands and per receipt, then checks that every acknowledged
// receipt was booked (the day's closing counts them) and that the text
// journal's digest (SHA-1 over its lines read with "gJL") is the printer's.
//
//   build/bench_soak [--commands N] [--sample N]
// Exit status 0 when both checks hold.

#include "jobs/sha1.h"
#include "sim_process.h"

#include <tervocomm.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kComPort = 7;
constexpr int kSeedDays = 30;

struct Sample {
    long long commands = 0;
    double seconds = 0;
    long rssKiB = 0;
    long fds = 0;
    long threads = 0;
    long long db = 0, wal = 0, log = 0, paper = 0;
    long long receipts = 0;
};

long statusField(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, length, name) == 0)
            return std::atol(line.c_str() + length);
    return -1;
}

long openDescriptors(pid_t pid) {
    std::error_code ec;
    long count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

long long fileSize(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<long long>(size);
}

class Client {
public:
    explicit Client(TervoLink* link) : link_(link) {}
    ~Client() { tervo_close(link_); }
    bool ok() const { return link_ != nullptr; }
    // The printer's code (or the library's), the answer in `answer_`.
    int ask(const char* command, const char* arguments) {
        const int rc = tervo_send_command(link_, command, arguments);
        answer_[0] = '\0';
        if (rc >= 0)
            tervo_read_response(link_, answer_, sizeof answer_);
        return rc;
    }
    const char* answer() const { return answer_; }

private:
    TervoLink* link_;
    char answer_[TERVO_MAX_RESPONSE + 1];
};

struct Shared {
    std::atomic<long long> commands{0};
    std::atomic<long long> failures{0};
    std::atomic<long long> receipts{0}; // eFR answered 0
    std::atomic<bool> stop{false};
    long long limit = 0;
    long long sampleEvery = 0;
    std::mutex sampleMutex;
    long long nextSample = 0;
    std::vector<Sample> samples;
    pid_t pid = -1;
    fs::path state;
    Clock::time_point start;
};

void sample(Shared& shared, long long commands) {
    Sample s;
    s.commands = commands;
    s.seconds = std::chrono::duration<double>(Clock::now() - shared.start).count();
    s.rssKiB = statusField(shared.pid, "VmRSS:");
    s.threads = statusField(shared.pid, "Threads:");
    s.fds = openDescriptors(shared.pid);
    s.db = fileSize(shared.state / "printer.db");
    s.wal = fileSize(shared.state / "printer.db-wal");
    s.log = fileSize(shared.state / "commands.log");
    s.paper = fileSize(shared.state / "paper.txt");
    s.receipts = shared.receipts.load();
    shared.samples.push_back(s);
}

// Counts one command; false when the soak has run its course.
bool counted(Shared& shared, int rc) {
    if (rc != 0)
        ++shared.failures;
    const long long n = ++shared.commands;
    if (n >= shared.nextSample) {
        std::lock_guard lock(shared.sampleMutex);
        if (n >= shared.nextSample) {
            sample(shared, n);
            shared.nextSample += shared.sampleEvery;
        }
    }
    if (n >= shared.limit)
        shared.stop = true;
    return !shared.stop;
}

void registerClient(Shared& shared, Client& client) {
    const char* receipt[][2] = {{"bFR", "1\t"},
                                {"pRI", "Test\t0.01\t1\t1\t0.01\tks\t\t"},
                                {"pRT", "0.01\t0.01\t\t\t"},
                                {"eFR", "1"}};
    for (long long round = 0; !shared.stop; ++round) {
        if (round % 200 == 0 && !counted(shared, client.ask("SIMPAPER", "20000")))
            return;
        if (round % 50 == 49 && !counted(shared, client.ask("pXR", "")))
            return;
        for (const auto& step : receipt) {
            const int rc = client.ask(step[0], step[1]);
            if (rc == 0 && std::strcmp(step[0], "eFR") == 0)
                ++shared.receipts;
            if (!counted(shared, rc))
                return;
            if (rc != 0)
                break; // "rP" below puts the printer back in its monitor state
        }
    }
}

void readerClient(Shared& shared, Client& client, long long lines, long long records) {
    char argument[48];
    for (long long i = 0; !shared.stop; ++i) {
        int rc = 0;
        switch (i % 4) {
        case 0:
            rc = client.ask("gP", i % 8 == 0 ? "1" : "3");
            break;
        case 1:
            std::snprintf(argument, sizeof argument, "1\t%lld", 1 + i % lines);
            rc = client.ask("gJL", argument);
            break;
        case 2:
            std::snprintf(argument, sizeof argument, "5\t%lld", 1 + i % records);
            rc = client.ask("gFTR", argument);
            break;
        default:
            rc = client.ask("gDT", "4");
            break;
        }
        if (!counted(shared, rc))
            return;
    }
}

long long field(const std::string& text, char separator, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find(separator, start);
        if (start == std::string::npos)
            return -1;
        ++start;
    }
    return std::atoll(text.c_str() + start);
}

void printGrowth(const std::vector<Sample>& samples, long long every) {
    // From the second sample on: the first holds the warm-up.
    if (samples.size() < 3)
        return;
    const Sample& a = samples[1];
    const Sample& b = samples.back();
    const double steps = static_cast<double>(b.commands - a.commands) / static_cast<double>(every);
    const double receipts = static_cast<double>(b.receipts - a.receipts);
    auto line = [&](const char* what, double growth, bool perReceipt) {
        std::printf("  %-14s %+12.0f per %lld commands", what, growth / steps, every);
        if (perReceipt && receipts > 0)
            std::printf(", %8.1f per receipt", growth / receipts);
        std::printf("\n");
    };
    std::printf("\ngrowth from %lld to %lld commands (%.0f receipts):\n", a.commands, b.commands,
                receipts);
    line("RSS (KiB)", static_cast<double>(b.rssKiB - a.rssKiB), false);
    line("descriptors", static_cast<double>(b.fds - a.fds), false);
    line("threads", static_cast<double>(b.threads - a.threads), false);
    line("printer.db", static_cast<double>(b.db - a.db), true);
    line("WAL", static_cast<double>(b.wal - a.wal), true);
    line("commands.log", static_cast<double>(b.log - a.log), true);
    line("paper.txt", static_cast<double>(b.paper - a.paper), true);
    std::printf("  rate           %12.0f commands/s\n",
                static_cast<double>(b.commands - a.commands) / (b.seconds - a.seconds));
}

} // namespace

int main(int argc, char** argv) {
    long long commands = 200000;
    long long every = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--commands") == 0)
            commands = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--sample") == 0)
            every = std::atoll(argv[i + 1]);
    }
    if (commands <= 0 || every <= 0) {
        std::fprintf(stderr, "usage: bench_soak [--commands N] [--sample N]\n");
        return 2;
    }

    parvel::test::SimProcess sim;
    sim.start({"--seed-days", std::to_string(kSeedDays)}, {kComPort});
    // The serial port is ports/COMn in the printer's working folder.
    if (::chdir(sim.workDir().c_str()) != 0)
        return 1;
    Client tcp(tervo_open_ethernet(sim.tcpAddress().c_str()));
    Client serial(tervo_open_usb(kComPort));
    if (!tcp.ok() || !serial.ok()) {
        std::fprintf(stderr, "no link to tervo-sim\n");
        return 1;
    }
    tcp.ask("gJSI", "1");
    const long long lines = field(tcp.answer(), '\t', 1);
    tcp.ask("gD", "75\t");
    const long long records = field(tcp.answer(), '\t', 0);
    if (lines <= 0 || records <= 0) {
        std::fprintf(stderr, "the seeded printer has no journal or no closings\n");
        return 1;
    }

    Shared shared;
    shared.limit = commands;
    shared.sampleEvery = every;
    shared.nextSample = every;
    shared.pid = sim.pid();
    shared.state = sim.stateDir();
    shared.start = Clock::now();
    sample(shared, 0);
    std::thread reader([&] { readerClient(shared, serial, lines, records); });
    registerClient(shared, tcp);
    reader.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - shared.start).count();

    std::printf("%lld commands in %.1f s (%.0f/s), %lld failed, %lld receipts acknowledged\n\n",
                shared.commands.load(), seconds, static_cast<double>(shared.commands) / seconds,
                shared.failures.load(), shared.receipts.load());
    std::printf("%9s %7s %8s %4s %4s %11s %10s %11s %11s\n", "commands", "s", "RSS KiB", "fds",
                "thr", "printer.db", "WAL", "commands.log", "paper.txt");
    for (const Sample& s : shared.samples)
        std::printf("%9lld %7.1f %8ld %4ld %4ld %11lld %10lld %11lld %11lld\n", s.commands,
                    s.seconds, s.rssKiB, s.fds, s.threads, s.db, s.wal, s.log, s.paper);
    printGrowth(shared.samples, every);

    // A receipt left open by the last round is voided; then the day's
    // closing counts the booked receipts.
    tcp.ask("rP", "");
    bool good = true;
    if (tcp.ask("pZR", "") != 0) {
        std::printf("\nFAILED: the closing was refused: %s\n", tcp.answer());
        return 1;
    }
    const long long closing = std::atoll(tcp.answer());
    char argument[48];
    std::snprintf(argument, sizeof argument, "5\t%lld", closing);
    tcp.ask("gFTR", argument);
    // FM_ZRPT_REC_CNT is the 22nd value of a closing's record.
    const std::string record = tcp.answer();
    const long long booked = field(record.substr(record.find('\t') + 1), ';', 21);
    std::printf("\nreceipts acknowledged %lld, booked by the closing %lld: %s\n",
                shared.receipts.load(), booked, booked == shared.receipts ? "agree" : "DIFFER");
    good = good && booked == shared.receipts;

    tcp.ask("gJSI", "1");
    const long long total = field(tcp.answer(), '\t', 1);
    parvel::Sha1 digest;
    for (long long n = 1; n <= total; ++n) {
        std::snprintf(argument, sizeof argument, "1\t%lld", n);
        if (tcp.ask("gJL", argument) != 0) {
            good = false;
            break;
        }
        digest.update(tcp.answer(), std::strlen(tcp.answer()));
        digest.update("\n", 1);
    }
    std::string hex = "1\t";
    for (const std::uint8_t byte : digest.finish()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
    }
    const bool digestAgrees =
        tcp.ask("cJSC", hex.c_str()) == 0 && std::strcmp(tcp.answer(), "1") == 0;
    std::printf("text journal of %lld lines: the digest %s\n", total,
                digestAgrees ? "agrees" : "DIFFERS");
    good = good && digestAgrees;
    return good ? 0 : 1;
}
