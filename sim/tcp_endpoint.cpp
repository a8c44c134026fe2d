#include "tcp_endpoint.h"

namespace tervo::sim {

TcpEndpoint::TcpEndpoint(asio::io_context& io, CommandRunner& runner, LinkConfig config,
                         const std::string& host, std::uint16_t port)
    : io_(io), runner_(runner), config_(config), acceptor_(io) {
    asio::ip::tcp::resolver resolver(io);
    const asio::ip::tcp::endpoint endpoint =
        resolver.resolve(host, std::to_string(port), asio::ip::resolver_base::numeric_service)
            .begin()
            ->endpoint();
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
}

void TcpEndpoint::acceptNext() {
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (stopped_)
            return;
        if (ec) {
            acceptNext();
            return;
        }
        asio::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        active_ = std::make_shared<Link>(io_, runner_, config_, std::move(socket), [this] {
            active_.reset();
            if (!stopped_)
                acceptNext();
        });
        active_->start();
    });
}

void TcpEndpoint::stop() {
    stopped_ = true;
    asio::error_code ignored;
    acceptor_.close(ignored);
    if (active_)
        active_->close();
}

} // namespace tervo::sim
