/*
 * Plays misbehaving printers on a loopback TCP port, one behaviour per Mode, for the link tests.
 * The constructor binds port 0, starts the accept loop and runs io_ on one thread, so each
 * Session's fields are touched only from that thread. start picks the path: HangUp writes
 * non-protocol text and closes; other modes read frames, answer HELLO unless Silent, and hand each
 * COMMAND to command, which may answer once, hang up, or start the timer chain in every.
 */
#include "rogue_printer.h"

#include "wire/frame.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace tervo::test {

namespace {

using namespace std::chrono_literals;
using wire::DecodeEvent;
using wire::FrameType;

struct Session : std::enable_shared_from_this<Session> {
    Session(asio::ip::tcp::socket s, RoguePrinter::Mode m)
        : socket(std::move(s)), mode(m), timer(socket.get_executor()) {}

    void start() {
        if (mode == RoguePrinter::HangUp) {
            // The bytes are not a frame, and the close comes only after they are written, so the
            // host sees a connection taken and dropped before any HelloAck.
            write("HTTP/1.1 400 Bad Request\r\n\r\n", true);
            return;
        }
        read();
    }

    void read() {
        socket.async_read_some(
            asio::buffer(buffer),
            [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                if (ec)
                    return;
                self->received(n);
                self->read();
            });
    }

    void received(std::size_t n) {
        decoder.feed(buffer.data(), n);
        while (auto event = decoder.next()) {
            if (event->kind != DecodeEvent::Decoded || mode == RoguePrinter::Silent)
                continue;
            const wire::Frame& f = event->frame;
            if (f.type == FrameType::Hello)
                write(wire::encode({0, FrameType::HelloAck, 0, f.payload}));
            else if (f.type == FrameType::Command)
                command(f.seq);
        }
    }

    void command(std::uint8_t seq) {
        switch (mode) {
        case RoguePrinter::AnswerThenHangUp:
            // After this answer the socket is closed, so every later command from the host finds
            // the link gone.
            write(wire::encode({0, FrameType::Response, seq, wire::responsePayload(0, "1\t1")}),
                  true);
            break;
        case RoguePrinter::NulInAnswer:
            // The length argument keeps the embedded NUL; built from the literal alone, the string
            // would end after the tab.
            write(wire::encode({0, FrameType::Response, seq,
                                wire::responsePayload(0, std::string("1\t\0tail", 7))}));
            break;
        case RoguePrinter::BusyForever:
        case RoguePrinter::EndlessFrames:
            every(seq);
            break;
        default:
            break;
        }
    }

    // Keeps the host waiting, every tick, until the host goes away.
    void every(std::uint8_t seq) {
        timer.expires_after(mode == RoguePrinter::BusyForever ? 300ms : 200ms);
        timer.async_wait([self = shared_from_this(), seq](const asio::error_code& ec) {
            if (ec)
                return;
            if (self->mode == RoguePrinter::BusyForever) {
                self->write(wire::encode({0, FrameType::Busy, seq, {}}));
            } else {
                // The rest of the frame begun last time, with a wrong check,
                // and the header of another one that announces a new size.
                // Its seq is not the command's: no reason for the host to
                // resend, only to wait.
                const auto other = static_cast<std::uint8_t>(seq + 100);
                // Post-increment: the first tick gives 16 bytes, the next 17, and so on up to 215
                // before wrapping back to 16.
                const std::size_t length = 16 + self->ticks++ % 200;
                const std::string frame =
                    wire::encode({0, FrameType::Response, other, std::string(length, 'x')});
                // First tick: owed is 0, so only the two bytes and a header announcing 16 are
                // sent; the second tick sends those 16 bytes, the two bytes again, and a header
                // announcing 17.
                self->write(std::string(self->owed, 'x') + "\x01\x01" +
                            frame.substr(0, wire::kHeaderSize));
                self->owed = length;
            }
            self->every(seq);
        });
    }

    void write(std::string bytes, bool thenHangUp = false) {
        auto data = std::make_shared<std::string>(std::move(bytes));
        asio::async_write(
            socket, asio::buffer(*data),
            [self = shared_from_this(), data, thenHangUp](const asio::error_code&, std::size_t) {
                // Closing in the completion handler rather than right after async_write returns
                // lets the bytes go out first; errors from the shutdown and close are ignored.
                if (thenHangUp) {
                    asio::error_code ignored;
                    self->socket.shutdown(asio::socket_base::shutdown_both, ignored);
                    self->socket.close(ignored);
                }
            });
    }

    asio::ip::tcp::socket socket;
    RoguePrinter::Mode mode;
    asio::steady_timer timer;
    wire::Decoder decoder;
    std::array<char, 4096> buffer;
    std::size_t owed = 0; // payload bytes of the frame begun last tick
    unsigned ticks = 0;
};

} // namespace

RoguePrinter::RoguePrinter(Mode mode)
    : mode_(mode), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
}

RoguePrinter::~RoguePrinter() {
    io_.stop();
    thread_.join();
}

void RoguePrinter::accept() {
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (ec)
            return;
        std::make_shared<Session>(std::move(socket), mode_)->start();
        accept();
    });
}

} // namespace tervo::test
