#pragma once
// Printers on a loopback TCP port that break the rules on purpose, for the
// cases the virtual printer does not play: silence, hang-ups, keep-alives
// without end, frames that never finish, answers the protocol forbids.

#include <asio.hpp>

#include <thread>

namespace tervo::test {

class RoguePrinter {
public:
    enum Mode {
        Silent,           // accepts the connection and says nothing at all
        HelloOnly,        // completes HELLO, then ignores every command
        HangUp,           // accepts, sends a few bytes that are no frame, and hangs up
        AnswerThenHangUp, // answers the first command, then hangs up
        BusyForever,      // answers a command with BUSY every 300 ms and nothing else
        EndlessFrames,    // answers a command with frames that never end: every 200 ms
                          // the last one is finished damaged and another one begins
        NulInAnswer       // answers a command with a RESPONSE whose text holds a NUL
    };
    explicit RoguePrinter(Mode mode);
    ~RoguePrinter();
    RoguePrinter(const RoguePrinter&) = delete;
    RoguePrinter& operator=(const RoguePrinter&) = delete;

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
