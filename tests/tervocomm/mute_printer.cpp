/*
 * Serves a loopback TCP port that takes connections and never answers commands. Binding to port 0
 * lets the kernel pick a free port; the accept loop and every Session run on the one thread that
 * runs io_. A Session lives only as long as the shared_ptr held by its pending read handler.
 */
#include "mute_printer.h"

#include "wire/frame.h"

#include <array>
#include <memory>

namespace tervo::test {

namespace {

struct Session : std::enable_shared_from_this<Session> {
    Session(asio::ip::tcp::socket s, bool answerHello) : socket(std::move(s)), hello(answerHello) {}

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
            // Silent sessions and undecodable input fall through here, so a Silent host never gets
            // even a HelloAck.
            if (!hello || event->kind != wire::DecodeEvent::Decoded ||
                event->frame.type != wire::FrameType::Hello)
                continue;
            // The shared_ptr captured by the handler keeps these bytes alive until the write
            // completes.
            auto bytes = std::make_shared<std::string>(
                wire::encode({0, wire::FrameType::HelloAck, 0, event->frame.payload}));
            asio::async_write(socket, asio::buffer(*bytes),
                              [bytes](const asio::error_code&, std::size_t) {});
        }
    }

    asio::ip::tcp::socket socket;
    bool hello;
    wire::Decoder decoder;
    std::array<char, 4096> buffer;
};

} // namespace

MutePrinter::MutePrinter(Mode mode)
    : mode_(mode), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
}

MutePrinter::~MutePrinter() {
    io_.stop();
    thread_.join();
}

void MutePrinter::accept() {
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (ec)
            return;
        std::make_shared<Session>(std::move(socket), mode_ == HelloOnly)->read();
        accept();
    });
}

} // namespace tervo::test
