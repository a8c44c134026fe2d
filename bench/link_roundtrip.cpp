// The round trip of "gP" "1" through tervocomm to tervo-sim over loopback,
// beside its floor: a plain TCP request and answer of the same sizes between
// two sockets of this process, measured in the same run. Prints both and
// their ratio (the goal is at most 1.5), and, to tell the library's share from
// the printer's, the same frames sent to tervo-sim from a bare socket, and the
// plain exchange with a process of its own at the other end, as tervo-sim is.
//
// Repetitions are interleaved at random and the medians compared, so that a
// busy machine slows all of them alike.

#include "sim_process.h"
#include "wire/frame.h"

#include <tervocomm.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

parvel::test::SimProcess* gSim = nullptr;
std::size_t gRequestSize = 0;  // the COMMAND frame of "gP" "1"
std::size_t gResponseSize = 0; // the RESPONSE frame that answers it

bool readFull(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFull(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A connected pair of loopback sockets; the other end answers every request
// of gRequestSize bytes with gResponseSize bytes, in a thread of this
// process or, as tervo-sim does, in a process of its own.
class PlainServer {
public:
    explicit PlainServer(bool ownProcess) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        server_ = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        noDelay(client_);
        noDelay(server_);
        if (ownProcess) {
            child_ = ::fork();
            if (child_ == 0) {
                ::close(client_);
                serve();
                ::_exit(0);
            }
        } else {
            thread_ = std::thread([this] { serve(); });
        }
    }
    ~PlainServer() {
        ::shutdown(client_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (child_ > 0)
            ::waitpid(child_, nullptr, 0);
        ::close(client_);
        ::close(server_);
    }
    int client() const { return client_; }

private:
    // Allocates nothing: a child of fork() must not need the heap.
    void serve() {
        while (readFull(server_, request_.data(), request_.size()) &&
               writeFull(server_, response_.data(), response_.size())) {
        }
    }

    std::string request_ = std::string(gRequestSize, '\0');
    std::string response_ = std::string(gResponseSize, 'r');
    int client_ = -1;
    int server_ = -1;
    pid_t child_ = -1;
    std::thread thread_;
};

void BM_TervocommRoundTrip(benchmark::State& state) {
    // tervo-sim serves one link at a time: each benchmark holds it only while it runs.
    TervoLink* link = tervo_open_ethernet(gSim->tcpAddress().c_str());
    char buffer[TERVO_MAX_RESPONSE + 1];
    for (auto _ : state) {
        if (tervo_send_command(link, "gP", "1") != TERVO_OK ||
            tervo_read_response(link, buffer, sizeof buffer) < 0) {
            state.SkipWithError("gP 1 through tervocomm failed");
            break;
        }
    }
    tervo_close(link);
}

// The same for a line of the text journal ("gJL", going round the lines of
// the seeded printer) and a record of its daily closings ("gFTR" 5): what a
// lookup in the printer's memory adds to a bare "gP".
void lookupRoundTrips(benchmark::State& state, const char* command, const char* prefix,
                      long long count) {
    TervoLink* link = tervo_open_ethernet(gSim->tcpAddress().c_str());
    char buffer[TERVO_MAX_RESPONSE + 1];
    char argument[48];
    long long n = 0;
    for (auto _ : state) {
        std::snprintf(argument, sizeof argument, "%s\t%lld", prefix, 1 + n++ % count);
        if (tervo_send_command(link, command, argument) != TERVO_OK ||
            tervo_read_response(link, buffer, sizeof buffer) < 0) {
            state.SkipWithError("the lookup through tervocomm failed");
            break;
        }
    }
    tervo_close(link);
}

long long gJournalLines = 0;
long long gClosings = 0;

void BM_TervocommJournalLine(benchmark::State& state) {
    lookupRoundTrips(state, "gJL", "1", gJournalLines);
}

void BM_TervocommFmRecord(benchmark::State& state) {
    lookupRoundTrips(state, "gFTR", "5", gClosings);
}

// The COMMAND frame written and the RESPONSE frame read on a blocking socket.
void BM_RawFramesToSim(benchmark::State& state) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<unsigned short>(gSim->port()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("connect to tervo-sim failed");
        return;
    }
    noDelay(fd);
    using namespace tervo::wire;
    tervo::wire::Decoder decoder;
    char buffer[4096];
    auto exchange = [&](const Frame& frame) {
        const std::string bytes = encode(frame);
        if (!writeFull(fd, bytes.data(), bytes.size()))
            return false;
        for (;;) {
            if (auto event = decoder.next())
                return event->kind == DecodeEvent::Decoded && event->frame.seq == frame.seq;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            decoder.feed(buffer, static_cast<std::size_t>(n));
        }
    };
    bool ok = exchange({0, FrameType::Hello, 0, "bnch"});
    std::uint8_t seq = 0;
    for (auto _ : state) {
        seq = seq == 255 ? 1 : seq + 1;
        if (!ok || !(ok = exchange({0, FrameType::Command, seq, commandPayload("gP", "1")}))) {
            state.SkipWithError("raw exchange with tervo-sim failed");
            break;
        }
    }
    ::close(fd);
}

void plainRoundTrips(benchmark::State& state, bool ownProcess) {
    PlainServer server(ownProcess);
    const std::string request(gRequestSize, 'q');
    std::string response(gResponseSize, '\0');
    for (auto _ : state) {
        if (!writeFull(server.client(), request.data(), request.size()) ||
            !readFull(server.client(), response.data(), response.size())) {
            state.SkipWithError("plain round trip failed");
            break;
        }
    }
}

void BM_PlainTcpRoundTrip(benchmark::State& state) {
    plainRoundTrips(state, false);
}

// The same to another process: what a server pays for being one (switching
// address spaces, which with page-table isolation also flushes the TLB).
void BM_PlainTcpToProcess(benchmark::State& state) {
    plainRoundTrips(state, true);
}

BENCHMARK(BM_TervocommRoundTrip)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_RawFramesToSim)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_TervocommJournalLine)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_TervocommFmRecord)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_PlainTcpRoundTrip)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_PlainTcpToProcess)->UseRealTime()->MinTime(0.5);

// Keeps the median time per round trip of each benchmark (or its only run).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            if (median || !nanoseconds.count(run.run_name.function_name))
                nanoseconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                    1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    // Unless told otherwise: 5 repetitions of each, interleaved at random.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1)
        args.insert(args.end(), {repetitions, interleave, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    // A printer with some history: journal lines and closings to look up.
    parvel::test::SimProcess sim;
    sim.start({"--seed-days", "20"});
    gSim = &sim;

    // The floor moves the same bytes as the framed exchange does.
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    char text[TERVO_MAX_RESPONSE + 1];
    if (link == nullptr || tervo_send_command(link, "gP", "1") != TERVO_OK) {
        std::fprintf(stderr, "no answer from tervo-sim\n");
        return 1;
    }
    const int length = tervo_read_response(link, text, sizeof text);
    char summary[TERVO_MAX_RESPONSE + 1] = {};
    if (tervo_send_command(link, "gJSI", "1") == TERVO_OK &&
        tervo_read_response(link, summary, sizeof summary) >= 0 && std::strchr(summary, '\t'))
        gJournalLines = std::atoll(std::strchr(summary, '\t') + 1);
    if (tervo_send_command(link, "gD", "75\t") == TERVO_OK &&
        tervo_read_response(link, summary, sizeof summary) >= 0)
        gClosings = std::atoll(summary);
    tervo_close(link);
    if (gJournalLines <= 0 || gClosings <= 0) {
        std::fprintf(stderr, "the seeded printer has no journal or no closings\n");
        return 1;
    }
    using namespace tervo::wire;
    gRequestSize = encode({0, FrameType::Command, 1, commandPayload("gP", "1")}).size();
    gResponseSize =
        encode({2, FrameType::Response, 1, responsePayload(0, {text, std::size_t(length)})}).size();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double viaLibrary = reporter.nanoseconds["BM_TervocommRoundTrip"];
    const double raw = reporter.nanoseconds["BM_RawFramesToSim"];
    const double floor = reporter.nanoseconds["BM_PlainTcpRoundTrip"];
    if (viaLibrary > 0 && floor > 0)
        std::printf("\nround trip of \"gP\" \"1\" (%zu + %zu bytes), medians:\n"
                    "  tervocomm + tervo-sim   %8.1f us\n"
                    "  plain TCP (the floor)   %8.1f us\n"
                    "  ratio                   %8.2f   (goal <= 1.5)\n",
                    gRequestSize, gResponseSize, viaLibrary / 1000, floor / 1000,
                    viaLibrary / floor);
    if (raw > 0 && floor > 0)
        std::printf("  bare frames to tervo-sim %7.1f us, ratio %.2f: the printer's share\n",
                    raw / 1000, raw / floor);
    const double line = reporter.nanoseconds["BM_TervocommJournalLine"];
    const double record = reporter.nanoseconds["BM_TervocommFmRecord"];
    if (line > 0 && record > 0 && viaLibrary > 0)
        std::printf("  \"gJL\" %8.1f us, \"gFTR\" %8.1f us: %.2f and %.2f times \"gP\"\n",
                    line / 1000, record / 1000, line / viaLibrary, record / viaLibrary);
    const double toProcess = reporter.nanoseconds["BM_PlainTcpToProcess"];
    if (toProcess > 0 && floor > 0 && viaLibrary > 0)
        std::printf("  plain TCP to a process   %7.1f us, ratio %.2f; tervocomm + tervo-sim "
                    "against it %.2f\n",
                    toProcess / 1000, toProcess / floor, viaLibrary / toProcess);
    return 0;
}
