/*
 * Drives the virtual printer at frame level over a loopback TCP socket or a raw serial device.
 * Outgoing frames are encoded and written whole. Incoming bytes feed a decoder, which receive
 * drains one event at a time under a deadline. hello checks the session echo. Each command sends a
 * COMMAND frame with a sequence number, and awaitResponse then skips unrelated frames, counts BUSY
 * frames and returns at the matching RESPONSE. close resets the descriptor, the link flags and the
 * decoder, so a new link starts without bytes left over from the old one.
 */
#include "frame_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace parvel::test {

using tervo::wire::DecodeEvent;
using tervo::wire::FrameType;

FrameClient::~FrameClient() {
    close();
}

// Any earlier link is closed first; on a socket or connect failure close runs again, leaving fd_
// at -1.
bool FrameClient::connectTcp(int port) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close();
        return false;
    }
    int one = 1;
    // Turns off the delaying of small writes so short frames go out at once; the result is not
    // checked.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    tcp_ = true;
    return true;
}

bool FrameClient::openSerial(const std::string& device) {
    close();
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    termios tio{};
    tcgetattr(fd_, &tio);
    // Raw mode: no echo, no line editing and no byte translation, so frame bytes pass as sent.
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
    // What the line carried before we came is not ours, as a host does it.
    tcflush(fd_, TCIOFLUSH);
    return true;
}

// A second call finds fd_ at -1 and only resets the flags and the decoder.
void FrameClient::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    tcp_ = false;
    eof_ = false;
    decoder_.clear();
}

// Writes until every byte is out and retries after EINTR; on an error or a zero write it stops
// without reporting.
void FrameClient::sendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // A printer that has closed the link must not end the test with SIGPIPE.
        const ssize_t n = tcp_ ? ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                               : ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void FrameClient::send(FrameType type, std::uint8_t seq, const std::string& payload) {
    sendRaw(tervo::wire::encode({address, type, seq, payload}));
}

std::optional<DecodeEvent> FrameClient::receive(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A buffered event is returned before any read, so several frames from one chunk come out
        // one per call.
        if (auto event = decoder_.next())
            return event;
        // The remaining time is worked out again on each pass, so the whole wait stays within the
        // timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (fd_ < 0 || eof_ || left.count() <= 0)
            return std::nullopt;
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End of stream or a read error marks the link closed, then loops once more so events
        // already decoded are still returned.
        if (n <= 0) {
            eof_ = true;
            continue;
        }
        decoder_.feed(chunk, static_cast<std::size_t>(n));
    }
}

bool FrameClient::hello(std::uint32_t session) {
    // The session id goes out low byte first: 0x12345678 is sent as 0x78, 0x56, 0x34, 0x12.
    std::string id(4, '\0');
    for (int i = 0; i < 4; ++i)
        id[static_cast<std::size_t>(i)] = static_cast<char>((session >> (8 * i)) & 0xFF);
    send(FrameType::Hello, 0, id);
    // Other events are skipped until a HELLO-ACK; a timeout or the end of the link gives false.
    while (auto event = receive()) {
        if (event->kind == DecodeEvent::Decoded && event->frame.type == FrameType::HelloAck)
            return event->frame.payload == id;
    }
    return false;
}

std::optional<Reply> FrameClient::command(const std::string& name, const std::string& arguments,
                                          std::uint8_t seq) {
    send(FrameType::Command, seq, tervo::wire::commandPayload(name, arguments));
    return awaitResponse(seq);
}

std::optional<Reply> FrameClient::command(const std::string& name, const std::string& arguments) {
    // The number runs 1 to 255 and then wraps to 1, so it is never 0, the number hello uses: the
    // first command gets 1.
    nextSeq_ = static_cast<std::uint8_t>(nextSeq_ == 255 ? 1 : nextSeq_ + 1);
    return command(name, arguments, nextSeq_);
}

std::optional<Reply> FrameClient::awaitResponse(std::uint8_t seq) {
    Reply reply;
    // Each receive has its own timeout, so a stream of BUSY frames keeps the wait going.
    while (auto event = receive()) {
        if (event->kind != DecodeEvent::Decoded || event->frame.seq != seq)
            continue;
        if (event->frame.type == FrameType::Busy) {
            ++reply.busyFrames;
        } else if (event->frame.type == FrameType::Response) {
            // A RESPONSE whose payload does not parse counts as no answer.
            if (!tervo::wire::parseResponsePayload(event->frame.payload, reply.code, reply.text))
                return std::nullopt;
            return reply;
        }
    }
    return std::nullopt;
}

} // namespace parvel::test
