#pragma once
// The host side of the wire protocol, bare: frames over a TCP socket or a
// pseudo-terminal with blocking reads under a time limit. Enough to drive the
// virtual printer frame by frame, without the library.

#include "wire/frame.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace parvel::test {

struct Reply {
    std::int32_t code = -1;
    std::string text;
    int busyFrames = 0; // BUSY frames that came before the RESPONSE
};

class FrameClient {
public:
    FrameClient() = default;
    ~FrameClient();
    FrameClient(const FrameClient&) = delete;
    FrameClient& operator=(const FrameClient&) = delete;

    bool connectTcp(int port);
    bool openSerial(const std::string& device);
    void close();

    // Frames go out with `address` (0 on TCP unless a test says otherwise).
    std::uint8_t address = 0;

    void sendRaw(const std::string& bytes);
    void send(tervo::wire::FrameType type, std::uint8_t seq, const std::string& payload);
    // The next event (frame or damaged frame); nothing on time-out or end of link.
    std::optional<tervo::wire::DecodeEvent>
    receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // True when the other side closed the link.
    bool closedByPeer() const { return eof_; }
    int fd() const { return fd_; }

    // HELLO with a session id; true when HELLO-ACK echoes it.
    bool hello(std::uint32_t session = 0x12345678);
    // Sends COMMAND with `seq` and waits for its RESPONSE (counting BUSY).
    std::optional<Reply> command(const std::string& name, const std::string& arguments,
                                 std::uint8_t seq);
    // As command(), with the next sequence number.
    std::optional<Reply> command(const std::string& name, const std::string& arguments = {});

    // Waits for the RESPONSE to `seq` (after BUSY frames); nothing on time-out.
    std::optional<Reply> awaitResponse(std::uint8_t seq);

private:
    int fd_ = -1;
    bool tcp_ = false;
    bool eof_ = false;
    tervo::wire::Decoder decoder_;
    std::uint8_t nextSeq_ = 0;
};

} // namespace parvel::test
