#pragma once
// The exchange of docs/wire-protocol.md over one transport: HELLO at open,
// then one command at a time with sequence numbers, time-outs and resends.

#include "transport.h"
#include "wire/frame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tervo {

class Link {
public:
    Link(std::unique_ptr<Transport> transport, std::uint8_t address);

    // HELLO until HELLO-ACK with our session id. 0 or a TERVO_E_ code.
    int hello();

    // Sends one command and waits for its RESPONSE: the printer's code, or a
    // TERVO_E_ code when there is none.
    int send(std::string_view command, std::string_view arguments);

    // Copies the last command's response text: see tervo_read_response.
    int readResponse(char* buffer, unsigned int size) const;

    // From another thread: wakes a blocked send.
    void abort() { transport_->abort(); }

    // Serialises the calls of threads that share one handle.
    std::mutex& callMutex() { return callMutex_; }

private:
    int waitFrame(Clock::time_point& deadline, wire::DecodeEvent& event);
    int writeFrame(const std::string& bytes);
    int finish(int rc);

    std::unique_ptr<Transport> transport_;
    std::uint8_t address_;
    std::uint8_t seq_ = 0;
    wire::Decoder decoder_;
    std::size_t pendingSize_ = 0; // the frame under way, and since when
    Clock::time_point pendingSince_;
    std::array<char, 4096> readBuffer_;
    bool hasResponse_ = false;
    std::string response_;
    std::mutex callMutex_;
};

} // namespace tervo
