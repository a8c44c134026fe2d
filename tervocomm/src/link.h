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

    // The most a command may take, BUSY frames and resends included.
    void setCommandLimit(Clock::duration limit) { commandLimit_ = limit; }

    // Copies the last command's response text: see tervo_read_response.
    int readResponse(char* buffer, unsigned int size) const;

    // From another thread: wakes a blocked send.
    void abort() { transport_->abort(); }

    // Serialises the calls of threads that share one handle.
    std::mutex& callMutex() { return callMutex_; }

private:
    int waitFrame(Clock::time_point deadline, Clock::time_point limit, wire::DecodeEvent& event);
    int writeFrame(const std::string& bytes, Clock::time_point limit);
    bool isAnswer(const wire::PendingFrame& frame) const;
    int finish(int rc);

    std::unique_ptr<Transport> transport_;
    std::uint8_t address_;
    std::uint8_t seq_ = 0;
    bool inCommand_ = false; // a RESPONSE with seq_ is awaited
    bool lost_ = false;      // the connection has ended: nothing more goes through
    Clock::duration commandLimit_;
    wire::Decoder decoder_;
    // The frame under way, and when its last bytes came.
    std::uint64_t frameOffset_ = UINT64_MAX;
    Clock::time_point lastBytes_;
    std::array<char, 4096> readBuffer_;
    bool hasResponse_ = false;
    std::string response_;
    std::mutex callMutex_;
};

} // namespace tervo
