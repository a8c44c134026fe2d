#pragma once
// The Ethernet side of the printer: one TCP link at a time. Connections that
// come while a link is served wait, in order, and are served when it ends.
// A served link that has had nothing to do for kIdleSessionLimit gives way
// to a waiting client, so that a client that connects and stays silent (or
// stops in the middle of a frame) cannot keep the printer from everyone else.

#include "stream_link.h"

#include <deque>
#include <memory>
#include <string>

namespace tervo::sim {

class TcpEndpoint {
public:
    // Throws std::system_error when the address cannot be bound.
    TcpEndpoint(asio::io_context& io, CommandRunner& runner, LinkConfig config,
                const std::string& host, std::uint16_t port);
    asio::ip::tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }
    void start() { acceptNext(); }
    void stop();

private:
    using Link = StreamLink<asio::ip::tcp::socket>;
    void acceptNext();
    void serve(asio::ip::tcp::socket socket);
    void serveNext();
    void watchIdle();

    asio::io_context& io_;
    CommandRunner& runner_;
    LinkConfig config_;
    asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<Link> active_;
    // Taken from the backlog while active_ is served, not yet read from:
    // whatever they sent waits in their sockets.
    std::deque<asio::ip::tcp::socket> waiting_;
    bool accepting_ = false;
    asio::steady_timer idleTimer_;
    bool stopped_ = false;
};

} // namespace tervo::sim
