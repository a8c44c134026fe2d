// The round trip of "gP" "1" through tervocomm to tervo-sim over loopback,
// beside its floor: a plain TCP request and answer of the same sizes between
// two sockets of this process, measured in the same run. Prints both and
// their ratio (the goal is at most 1.5).

#include "sim_process.h"
#include "wire/frame.h"

#include <tervocomm.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

TervoLink* gLink = nullptr;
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

// A connected pair of loopback sockets with a thread that answers every
// request of gRequestSize bytes with gResponseSize bytes.
class PlainServer {
public:
    PlainServer() {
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
        thread_ = std::thread([this] {
            std::string request(gRequestSize, '\0');
            const std::string response(gResponseSize, 'r');
            while (readFull(server_, request.data(), request.size()) &&
                   writeFull(server_, response.data(), response.size())) {
            }
        });
    }
    ~PlainServer() {
        ::shutdown(client_, SHUT_RDWR);
        thread_.join();
        ::close(client_);
        ::close(server_);
    }
    int client() const { return client_; }

private:
    int client_ = -1;
    int server_ = -1;
    std::thread thread_;
};

void BM_TervocommRoundTrip(benchmark::State& state) {
    char buffer[TERVO_MAX_RESPONSE + 1];
    for (auto _ : state) {
        if (tervo_send_command(gLink, "gP", "1") != TERVO_OK ||
            tervo_read_response(gLink, buffer, sizeof buffer) < 0) {
            state.SkipWithError("gP 1 failed");
            break;
        }
    }
}

void BM_PlainTcpRoundTrip(benchmark::State& state) {
    PlainServer server;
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

BENCHMARK(BM_TervocommRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainTcpRoundTrip)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's time per round trip for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred)
                nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    parvel::test::SimProcess sim;
    sim.start();
    gLink = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (gLink == nullptr) {
        std::fprintf(stderr, "cannot open the link to tervo-sim: %d\n", tervo_last_open_error(0));
        return 1;
    }
    // The floor moves the same bytes as the framed exchange does.
    char text[TERVO_MAX_RESPONSE + 1];
    if (tervo_send_command(gLink, "gP", "1") != TERVO_OK)
        return 1;
    const int length = tervo_read_response(gLink, text, sizeof text);
    gRequestSize = tervo::wire::encode({0, tervo::wire::FrameType::Command, 1,
                                        tervo::wire::commandPayload("gP", "1")})
                       .size();
    gResponseSize =
        tervo::wire::encode({2, tervo::wire::FrameType::Response, 1,
                             tervo::wire::responsePayload(0, {text, std::size_t(length)})})
            .size();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tervo_close(gLink);

    const double viaLibrary =
        reporter.nanoseconds["BM_TervocommRoundTrip/min_time:2.000/real_time"];
    const double floor = reporter.nanoseconds["BM_PlainTcpRoundTrip/min_time:2.000/real_time"];
    if (viaLibrary > 0 && floor > 0)
        std::printf(
            "\nround trip of \"gP\" \"1\" (%zu + %zu bytes): tervocomm + tervo-sim %.1f us, "
            "plain TCP %.1f us, ratio %.2f (goal <= 1.5)\n",
            gRequestSize, gResponseSize, viaLibrary / 1000, floor / 1000, viaLibrary / floor);
    return 0;
}
