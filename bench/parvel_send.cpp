// parvel-send's own cost: N lines "gP<HT>REQ<HT>1" in one run of the tool
// (stdout into /dev/null), beside N plain request/answer round trips of the
// same sizes between this process and a process of its own over loopback
// (the floor: what any tool talking to another process pays), and N round
// trips through tervocomm from this process (the library and tervo-sim
// without the tool). All three take turns, several times; medians.
// The goal: the tool at most 1.3 times the floor.
//
//   build/bench_parvel_send [LINES [RUNS]]     (default 5000 lines, 5 runs)

#include "sim_process.h"
#include "wire/frame.h"

#include <tervocomm.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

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

// Seconds for `count` round trips of request/response sizes to a forked
// process that answers each request.
double plainToProcess(int count, std::size_t requestSize, std::size_t responseSize) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string request(requestSize, 'q'), response(responseSize, 'r');
    const pid_t child = ::fork();
    if (child == 0) {
        const int server = ::accept(listener, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        while (readFull(server, request.data(), request.size()) &&
               writeFull(server, response.data(), response.size())) {
        }
        ::_exit(0);
    }
    ::close(listener);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        if (!writeFull(client, request.data(), request.size()) ||
            !readFull(client, response.data(), response.size()))
            break;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(client);
    ::waitpid(child, nullptr, 0);
    return seconds;
}

double library(const std::string& address, int count) {
    TervoLink* link = tervo_open_ethernet(address.c_str());
    char buffer[TERVO_MAX_RESPONSE + 1];
    const auto start = Clock::now();
    for (int i = 0; i < count && link != nullptr; ++i)
        if (tervo_send_command(link, "gP", "1") != TERVO_OK ||
            tervo_read_response(link, buffer, sizeof buffer) < 0)
            break;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tervo_close(link);
    return seconds;
}

// Seconds for one run of parvel-send with `count` lines, start to exit.
double tool(const std::string& address, int count) {
    std::vector<std::string> args = {PARVEL_SEND_PATH, "--ethernet", address};
    for (int i = 0; i < count; ++i)
        args.emplace_back("gP<HT>REQ<HT>1");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const auto start = Clock::now();
    const int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    int status = 0;
    if (rc == 0)
        ::waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    parvel::test::SimProcess sim;
    sim.start();
    const std::string address = sim.tcpAddress();

    using namespace tervo::wire;
    const std::size_t requestSize =
        encode({0, FrameType::Command, 1, commandPayload("gP", "1")}).size();
    // "gP" "1" answers "1<TAB>1".
    const std::size_t responseSize =
        encode({2, FrameType::Response, 1, responsePayload(0, "1\t1")}).size();

    std::vector<double> floor, viaLibrary, viaTool;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(plainToProcess(lines, requestSize, responseSize));
        viaLibrary.push_back(library(address, lines));
        viaTool.push_back(tool(address, lines));
        if (viaTool.back() <= 0) {
            std::fprintf(stderr, "parvel-send failed\n");
            return 1;
        }
    }
    const double f = median(floor) / lines * 1e6;
    const double l = median(viaLibrary) / lines * 1e6;
    const double t = median(viaTool) / lines * 1e6;
    std::printf("%d lines \"gP\" \"1\", medians of %d runs, per line:\n"
                "  plain TCP to a process (the floor) %7.1f us\n"
                "  tervocomm + tervo-sim              %7.1f us, ratio %.2f\n"
                "  parvel-send (whole run)            %7.1f us, ratio %.2f (goal <= 1.3); "
                "against the library %.2f\n",
                lines, runs, f, l, l / f, t, t / f, t / l);
    return 0;
}
