#pragma once
// The printer's side of the wire protocol (docs/wire-protocol.md) for one link,
// whatever carries it: HELLO, commands with duplicate suppression, BUSY while a
// command runs, NAK for damaged frames on a serial line, and the injected link
// faults (--drop-after, --corrupt-every). The transport (TcpLink, SerialLink)
// feeds received bytes in and carries the frames out.
//
// Everything here runs on the io_context's thread.

#include "command_runner.h"
#include "wire/frame.h"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tervo::sim {

struct LinkConfig {
    std::uint8_t address = 2;
    bool serial = false;  // frames for other addresses are ignored, damaged ones get NAK
    int dropAfter = 0;    // serve this many frames, then drop the link at the next one
    int corruptEvery = 0; // damage every Nth frame sent
};

class LinkSession : public std::enable_shared_from_this<LinkSession> {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    LinkSession(asio::io_context& io, CommandRunner& runner, LinkConfig config);
    virtual ~LinkSession() = default;

    // Since when the link has had nothing to do: no frame served, no command
    // running, no answer sent. Nothing while a command runs.
    std::optional<TimePoint> idleSince() const;

protected:
    // Called by the transport with whatever arrived.
    void received(const char* data, std::size_t size);
    // The transport has ended; late results are dropped.
    void linkEnded();

    // Transport duties.
    virtual void sendBytes(std::string bytes) = 0;
    virtual void dropLink() = 0;
    // A new session starts on the link (HELLO arrived).
    virtual void onHello() {}

private:
    void drain();
    void watchPartialFrame();
    void writeLogSoon();
    void handle(const wire::DecodeEvent& event);
    void handleCommand(const wire::Frame& frame);
    void commandDone(std::uint64_t generation, std::uint8_t seq, CommandResult result);
    void sendFrame(wire::FrameType type, std::uint8_t seq, std::string payload);
    void scheduleBusy();

    asio::io_context& io_;
    CommandRunner& runner_;
    LinkConfig config_;
    wire::Decoder decoder_;
    asio::steady_timer busyTimer_;
    asio::steady_timer frameTimer_; // runs while a frame has begun and not ended
    bool frameTimerSet_ = false;
    asio::steady_timer logTimer_; // runs while commands.log holds unwritten lines
    bool logTimerSet_ = false;
    TimePoint lastActivity_;

    // A session lasts from one HELLO to the next (or to the end of the link);
    // results of commands from an earlier session are not sent.
    std::uint64_t generation_ = 0;
    std::deque<std::uint8_t> running_; // seqs submitted and not yet answered
    std::optional<std::uint8_t> lastSeq_;
    std::string lastResponse_; // RESPONSE payload for lastSeq_
    bool ended_ = false;
    bool deaf_ = false; // serial line after --drop-after: silent until HELLO
    long long framesReceived_ = 0;
    long long framesSent_ = 0;
};

} // namespace tervo::sim
