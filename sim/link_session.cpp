#include "link_session.h"

#include "link_limits.h"
#include "output_files.h"

#include <algorithm>

namespace tervo::sim {

LinkSession::LinkSession(LinkLoop& loop, CommandRunner& runner, LinkConfig config)
    : loop_(loop), runner_(runner), config_(config), lastActivity_(Clock::now()) {}

std::optional<LinkSession::TimePoint> LinkSession::idleSince() const {
    if (!running_.empty())
        return std::nullopt;
    return lastActivity_;
}

void LinkSession::received(const char* data, std::size_t size) {
    decoder_.feed(data, size);
    drain();
    writeLogSoon();
}

// The lines of the commands just answered are written a moment later, with
// those of the commands that come meanwhile.
void LinkSession::writeLogSoon() {
    if (logAt_ || !runner_.logHasUnwritten())
        return;
    logAt_ = Clock::now() + kLogWriteDelay;
}

std::optional<LinkSession::TimePoint> LinkSession::sessionDeadline() const {
    std::optional<TimePoint> earliest;
    for (const auto& due : {busyAt_, frameAt_, logAt_})
        if (due && (!earliest || *due < *earliest))
            earliest = due;
    return earliest;
}

void LinkSession::expireSession(TimePoint now) {
    if (logAt_ && *logAt_ <= now) {
        logAt_.reset();
        runner_.flushLog();
    }
    if (ended_)
        return;
    if (frameAt_ && *frameAt_ <= now) {
        frameAt_.reset();
        decoder_.dropPending();
        drain();
        writeLogSoon();
    }
    if (busyAt_ && *busyAt_ <= now && !ended_) {
        busyAt_.reset();
        if (!running_.empty()) {
            // For the newest command: an older one still running was given up
            // by the host (abort), which now waits for this one behind it.
            sendFrame(wire::FrameType::Busy, running_.back(), {});
            scheduleBusy();
        }
    }
}

void LinkSession::drain() {
    while (!ended_) {
        auto event = decoder_.next();
        if (!event)
            break;
        handle(*event);
    }
    watchPartialFrame();
}

// A sender that stops inside a frame (or noise that looked like a header)
// must not hold back what comes after it: the frame is given up when its next
// byte is late, and the search for a start mark goes on after its first byte.
void LinkSession::watchPartialFrame() {
    if (ended_ || !decoder_.pending()) {
        frameAt_.reset();
        return;
    }
    frameAt_ = Clock::now() + kPartialFrameLimit;
}

void LinkSession::linkEnded() {
    runner_.flushLog();
    ended_ = true;
    ++generation_;
    running_.clear();
    busyAt_.reset();
    frameAt_.reset();
    logAt_.reset();
}

void LinkSession::handle(const wire::DecodeEvent& event) {
    const wire::Frame& frame = event.frame;
    if (config_.serial && frame.address != 0 && frame.address != config_.address)
        return;
    if (deaf_ &&
        !(event.kind == wire::DecodeEvent::Decoded && frame.type == wire::FrameType::Hello))
        return;

    ++framesReceived_;
    if (config_.dropAfter > 0 && framesReceived_ > config_.dropAfter) {
        framesReceived_ = 0;
        if (config_.serial) {
            // A pseudo-terminal cannot be unplugged; the printer goes silent
            // instead, as a dead printer on a serial line would, until HELLO.
            deaf_ = true;
            ++generation_;
            running_.clear();
            stopBusy();
        } else {
            dropLink();
        }
        return;
    }

    if (event.kind == wire::DecodeEvent::Damaged) {
        if (config_.serial)
            sendFrame(wire::FrameType::Nak, frame.seq, {});
        return;
    }
    switch (frame.type) {
    case wire::FrameType::Hello:
        if (frame.payload.size() != wire::kSessionIdSize)
            return; // not a HELLO of this protocol: echoing it would break the limits
        lastActivity_ = Clock::now();
        deaf_ = false;
        inSession_ = true;
        ++generation_;
        running_.clear();
        lastSeq_.reset();
        lastResponse_.clear();
        stopBusy();
        onHello();
        sendFrame(wire::FrameType::HelloAck, 0, frame.payload);
        break;
    case wire::FrameType::Command:
        lastActivity_ = Clock::now();
        handleCommand(frame);
        break;
    default:
        break; // frames only a printer sends
    }
}

void LinkSession::handleCommand(const wire::Frame& frame) {
    // A command belongs to a session, which HELLO opens, and carries a
    // sequence number from 1 (0 is HELLO's). Anything else is no command of
    // this protocol: it is answered with a refusal and neither run nor logged,
    // nor kept as the session's last answer.
    if (!inSession_ || frame.seq == 0) {
        sendFrame(wire::FrameType::Response, frame.seq,
                  wire::responsePayload(inSession_ ? kBadArgument : kWrongState, {}));
        return;
    }
    if (std::find(running_.begin(), running_.end(), frame.seq) != running_.end())
        return; // a resend of the command in progress: BUSY and the answer will follow
    if (lastSeq_ && *lastSeq_ == frame.seq) {
        sendFrame(wire::FrameType::Response, frame.seq, lastResponse_);
        return;
    }
    std::string command, arguments;
    if (frame.payload.size() > wire::kMaxCommandPayload ||
        !wire::parseCommandPayload(frame.payload, command, arguments)) {
        lastSeq_ = frame.seq;
        lastResponse_ = wire::responsePayload(kBadArgument, {});
        sendFrame(wire::FrameType::Response, frame.seq, lastResponse_);
        return;
    }
    if (running_.empty()) {
        CommandResult result;
        if (runner_.tryRunNow(command, arguments, result)) {
            lastSeq_ = frame.seq;
            lastResponse_ = wire::responsePayload(result.code, result.text);
            sendFrame(wire::FrameType::Response, frame.seq, lastResponse_);
            return;
        }
    }
    running_.push_back(frame.seq);
    if (running_.size() == 1)
        scheduleBusy();
    std::weak_ptr<LinkSession> weak = shared_from_this();
    const std::uint64_t generation = generation_;
    const std::uint8_t seq = frame.seq;
    LinkLoop& loop = loop_;
    runner_.submit(std::move(command), std::move(arguments),
                   [weak, &loop, generation, seq](CommandResult result) {
                       loop.post([weak, generation, seq, r = std::move(result)]() mutable {
                           if (auto self = weak.lock())
                               self->commandDone(generation, seq, std::move(r));
                       });
                   });
}

void LinkSession::commandDone(std::uint64_t generation, std::uint8_t seq, CommandResult result) {
    if (ended_ || generation != generation_)
        return;
    if (!running_.empty() && running_.front() == seq)
        running_.pop_front();
    lastActivity_ = Clock::now();
    stopBusy();
    lastSeq_ = seq;
    lastResponse_ = wire::responsePayload(result.code, result.text);
    sendFrame(wire::FrameType::Response, seq, lastResponse_);
    if (!running_.empty())
        scheduleBusy();
    writeLogSoon();
}

void LinkSession::scheduleBusy() {
    busyAt_ = Clock::now() + kBusyInterval;
}

void LinkSession::sendFrame(wire::FrameType type, std::uint8_t seq, std::string payload) {
    if (ended_)
        return;
    std::string bytes = wire::encode({config_.address, type, seq, std::move(payload)});
    ++framesSent_;
    if (config_.corruptEvery > 0 && framesSent_ % config_.corruptEvery == 0) {
        // Flip a byte the frame check covers but the header check does not, so
        // the host sees a damaged frame rather than noise.
        const std::size_t payloadSize = bytes.size() - wire::kHeaderSize - wire::kTrailerSize;
        const std::size_t at =
            payloadSize > 0 ? wire::kHeaderSize + payloadSize / 2 : bytes.size() - 1;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    }
    sendBytes(std::move(bytes));
}

} // namespace tervo::sim
