#pragma once
// The Ethernet side of the printer: one TCP link at a time. While a link is
// served, further connections wait in the listen backlog and are taken, in
// order, when it ends.

#include "stream_link.h"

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

    asio::io_context& io_;
    CommandRunner& runner_;
    LinkConfig config_;
    asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<Link> active_;
    bool stopped_ = false;
};

} // namespace tervo::sim
