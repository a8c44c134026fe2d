#pragma once
// The printer's side of the wire protocol (docs/wire-protocol.md) for one link,
// whatever carries it: HELLO, commands with duplicate suppression, BUSY while a
// command runs, NAK for damaged frames on a serial line, and the injected link
// faults (--drop-after, --corrupt-every). The transport (StreamLink) feeds
// received bytes in and carries the frames out.
//
// Everything here runs on the link loop's thread. Its time limits are
// deadlines that the loop keeps (deadline(), expire()).

#include "command_runner.h"
#include "link_loop.h"
#include "wire/frame.h"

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
    using TimePoint = Clock::time_point;

    LinkSession(LinkLoop& loop, CommandRunner& runner, LinkConfig config);
    virtual ~LinkSession() = default;

    // Since when the link has had nothing to do: no frame served, no command
    // running, no answer sent. Nothing while a command runs.
    std::optional<TimePoint> idleSince() const;

protected:
    // Called by the transport with whatever arrived.
    void received(const char* data, std::size_t size);
    // The transport has ended; late results are dropped.
    void linkEnded();
    // The earliest of the session's deadlines, and their work when due.
    std::optional<TimePoint> sessionDeadline() const;
    void expireSession(TimePoint now);

    LinkLoop& loop() { return loop_; }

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
    void stopBusy() { busyAt_.reset(); }

    LinkLoop& loop_;
    CommandRunner& runner_;
    LinkConfig config_;
    wire::Decoder decoder_;
    std::optional<TimePoint> busyAt_;  // the next BUSY, while a command runs
    std::optional<TimePoint> frameAt_; // a frame that has begun is given up then
    std::optional<TimePoint> logAt_;   // commands.log holds unwritten lines till then
    TimePoint lastActivity_;

    // A session lasts from one HELLO to the next (or to the end of the link);
    // results of commands from an earlier session are not sent. Before the
    // first HELLO there is none, and a command is refused unrun.
    std::uint64_t generation_ = 0;
    bool inSession_ = false;
    std::deque<std::uint8_t> running_; // seqs submitted and not yet answered
    std::optional<std::uint8_t> lastSeq_;
    std::string lastResponse_; // RESPONSE payload for lastSeq_
    bool ended_ = false;
    bool deaf_ = false; // serial line after --drop-after: silent until HELLO
    long long framesReceived_ = 0;
    long long framesSent_ = 0;
};

} // namespace tervo::sim
