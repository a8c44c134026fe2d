#pragma once
// Printers that do not answer, on a loopback TCP port, for the time-out cases
// that the virtual printer cannot play: Silent accepts the connection and says
// nothing at all; HelloOnly completes HELLO and then ignores every command.

#include <asio.hpp>

#include <thread>

namespace tervo::test {

class MutePrinter {
public:
    enum Mode { Silent, HelloOnly };
    explicit MutePrinter(Mode mode);
    ~MutePrinter();
    MutePrinter(const MutePrinter&) = delete;
    MutePrinter& operator=(const MutePrinter&) = delete;

    unsigned short port() const { return port_; }

private:
    void accept();

    Mode mode_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::thread thread_;
};

} // namespace tervo::test
