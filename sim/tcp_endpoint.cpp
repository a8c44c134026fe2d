/*
 * Binds one listening TCP socket for a host and port, then accepts clients through the link loop
 * and serves them one StreamLink at a time. ready() takes each new connection and either serves it
 * at once or queues its descriptor in waiting_. Each served link's end callback clears active_
 * and, unless stop() has run, serves the next queued descriptor. deadline() and expire() wake the
 * endpoint when the served link has idled for kIdleSessionLimit while someone waits, and close
 * that link so the queue moves on. start() registers with the loop; stop() runs its work once, and
 * the destructor calls it.
 */
#include "tcp_endpoint.h"

#include "link_limits.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace tervo::sim {

namespace {

// Reads errno when called, so it has to follow the failing call directly.
[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

TcpEndpoint::TcpEndpoint(LinkLoop& loop, CommandRunner& runner, LinkConfig config,
                         const std::string& host, std::uint16_t port)
    : loop_(loop), runner_(runner), config_(config) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is the port in digits, so no service-name lookup takes place.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // getaddrinfo reports failure through its return code, not errno, which is why the text comes
    // from gai_strerror and the error code is fixed.
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "resolve " + host + ": " + ::gai_strerror(rc));
    // Only the first result is used; a host name that resolves to both an IPv6 and an IPv4 address
    // binds to whichever getaddrinfo listed first.
    const addrinfo first = *found;
    sockaddr_storage address{};
    // The address bytes are copied into local storage because freeaddrinfo releases the memory
    // that first.ai_addr points into.
    std::memcpy(&address, first.ai_addr, first.ai_addrlen);
    const socklen_t length = first.ai_addrlen;
    ::freeaddrinfo(found);

    // Non-blocking, so that accept4 in ready() never stalls the loop; close-on-exec keeps the
    // listener out of child processes.
    listener_ = ::socket(first.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throwErrno("socket");
    // SO_REUSEADDR lets the port be bound again while connections of an earlier run still linger
    // in TIME_WAIT.
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // errno is saved before close(), which may overwrite it.
        const int error = errno;
        ::close(listener_);
        listener_ = -1;
        throw std::system_error(error, std::generic_category(), "bind");
    }
    if (::listen(listener_, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(listener_);
        listener_ = -1;
        throw std::system_error(error, std::generic_category(), "listen");
    }
}

TcpEndpoint::~TcpEndpoint() {
    stop();
}

// Reads the bound address back from the socket, so a port of 0 reports the port the system chose;
// for example IPv6 loopback on port 5000 gives "[::1]:5000".
std::string TcpEndpoint::localAddress() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    char host[INET6_ADDRSTRLEN] = {};
    unsigned port = 0;
    if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        port = ntohs(v6->sin6_port);
        return "[" + std::string(host) + "]:" + std::to_string(port);
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
    return std::string(host) + ":" + std::to_string(port);
}

void TcpEndpoint::start() {
    started_ = true;
    loop_.add(this);
}

unsigned TcpEndpoint::interest() const {
    // Beyond kWaitingClients, clients wait in the listen backlog.
    return stopped_ || waiting_.size() >= kWaitingClients ? 0u : platform::kReadable;
}

void TcpEndpoint::ready(unsigned) {
    // The peer's address is not needed, hence the null pointers; the socket is left blocking here
    // and StreamLink makes it non-blocking when it takes it.
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0)
        return; // gone before it was taken, or out of descriptors: the next turn tries again
    const int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (active_)
        waiting_.push_back(socket);
    else
        serve(socket);
}

void TcpEndpoint::serve(int socket) {
    // The end callback clears active_ before serveNext(), so the next socket can become active_;
    // the stopped_ check keeps stop(), which closes the served link, from starting another one.
    active_ = std::make_shared<StreamLink>(loop_, runner_, config_, socket,
                                           StreamLink::Kind::Socket, [this] {
                                               active_.reset();
                                               if (!stopped_)
                                                   serveNext();
                                           });
    active_->start();
}

void TcpEndpoint::serveNext() {
    // First in, first out: the earliest queued client is served next.
    if (!waiting_.empty()) {
        const int next = waiting_.front();
        waiting_.pop_front();
        serve(next);
    }
}

// While somebody waits, the served link is looked at when it will have been
// idle for the limit (while a command runs it is not idle).
std::optional<Clock::time_point> TcpEndpoint::deadline() const {
    if (!active_ || waiting_.empty())
        return std::nullopt;
    const auto since = active_->idleSince();
    // No idle time means the link is busy, so no wake-up is asked for.
    if (!since)
        return std::nullopt;
    // A link idle since time t makes the loop wake this endpoint at t + kIdleSessionLimit.
    return *since + kIdleSessionLimit;
}

void TcpEndpoint::expire(Clock::time_point now) {
    if (stopped_ || !active_ || waiting_.empty())
        return;
    const auto idle = active_->idleSince();
    // Checked again because the link may have turned busy, or another link become active_, since
    // the deadline was computed.
    if (idle && now - *idle >= kIdleSessionLimit) {
        std::cerr << "tervo-sim: an idle client gives way to a waiting one\n";
        active_->close(); // the next one is served once it has ended
    }
}

void TcpEndpoint::stop() {
    if (stopped_)
        return;
    // Set first, so that the end callback fired by closing active_ serves nobody else and
    // interest() returns 0.
    stopped_ = true;
    // Only a started endpoint was added to the loop.
    if (started_)
        loop_.remove(this);
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
    // Queued clients that were never served are disconnected.
    for (const int socket : waiting_)
        ::close(socket);
    waiting_.clear();
    if (active_)
        active_->close();
}

} // namespace tervo::sim
