#include "tcp_endpoint.h"

#include "link_limits.h"

#include <iostream>

namespace tervo::sim {

TcpEndpoint::TcpEndpoint(asio::io_context& io, CommandRunner& runner, LinkConfig config,
                         const std::string& host, std::uint16_t port)
    : io_(io), runner_(runner), config_(config), acceptor_(io), idleTimer_(io) {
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
    if (stopped_ || accepting_ || waiting_.size() >= kWaitingClients)
        return;
    accepting_ = true;
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        accepting_ = false;
        if (stopped_)
            return;
        if (!ec) {
            asio::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            if (active_)
                waiting_.push_back(std::move(socket));
            else
                serve(std::move(socket));
        }
        acceptNext();
        watchIdle();
    });
}

void TcpEndpoint::serve(asio::ip::tcp::socket socket) {
    active_ = std::make_shared<Link>(io_, runner_, config_, std::move(socket), [this] {
        active_.reset();
        if (!stopped_)
            serveNext();
    });
    active_->start();
}

void TcpEndpoint::serveNext() {
    if (!waiting_.empty()) {
        asio::ip::tcp::socket next = std::move(waiting_.front());
        waiting_.pop_front();
        serve(std::move(next));
    }
    acceptNext();
    watchIdle();
}

// While somebody waits, the served link is looked at when it will have been
// idle for the limit (or, while a command runs, a limit later).
void TcpEndpoint::watchIdle() {
    if (!active_ || waiting_.empty()) {
        idleTimer_.cancel();
        return;
    }
    const auto since = active_->idleSince();
    idleTimer_.expires_at(since ? *since + kIdleSessionLimit
                                : std::chrono::steady_clock::now() + kIdleSessionLimit);
    idleTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopped_ || !active_ || waiting_.empty())
            return;
        const auto idle = active_->idleSince();
        if (idle && std::chrono::steady_clock::now() - *idle >= kIdleSessionLimit) {
            std::cerr << "tervo-sim: an idle client gives way to a waiting one\n";
            active_->close(); // the next one is served once it has ended
            return;
        }
        watchIdle();
    });
}

void TcpEndpoint::stop() {
    stopped_ = true;
    asio::error_code ignored;
    acceptor_.close(ignored);
    idleTimer_.cancel();
    waiting_.clear();
    if (active_)
        active_->close();
}

} // namespace tervo::sim
