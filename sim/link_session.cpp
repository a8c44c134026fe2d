#include "link_session.h"

#include "link_limits.h"

#include <algorithm>

namespace tervo::sim {

LinkSession::LinkSession(asio::io_context& io, CommandRunner& runner, LinkConfig config)
    : io_(io), runner_(runner), config_(config), busyTimer_(io), frameTimer_(io), logTimer_(io),
      lastActivity_(std::chrono::steady_clock::now()) {}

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
    if (logTimerSet_ || !runner_.logHasUnwritten())
        return;
    logTimerSet_ = true;
    logTimer_.expires_after(kLogWriteDelay);
    std::weak_ptr<LinkSession> weak = shared_from_this();
    logTimer_.async_wait([weak](const asio::error_code&) {
        if (auto self = weak.lock()) {
            self->logTimerSet_ = false;
            self->runner_.flushLog();
        }
    });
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
        if (frameTimerSet_)
            frameTimer_.cancel();
        frameTimerSet_ = false;
        return;
    }
    frameTimerSet_ = true;
    frameTimer_.expires_after(kPartialFrameLimit);
    std::weak_ptr<LinkSession> weak = shared_from_this();
    frameTimer_.async_wait([weak](const asio::error_code& ec) {
        auto self = weak.lock();
        if (ec || !self || self->ended_)
            return;
        self->frameTimerSet_ = false;
        self->decoder_.dropPending();
        self->drain();
        self->writeLogSoon();
    });
}

void LinkSession::linkEnded() {
    runner_.flushLog();
    ended_ = true;
    ++generation_;
    running_.clear();
    busyTimer_.cancel();
    frameTimer_.cancel();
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
            busyTimer_.cancel();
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
        lastActivity_ = std::chrono::steady_clock::now();
        deaf_ = false;
        ++generation_;
        running_.clear();
        lastSeq_.reset();
        lastResponse_.clear();
        busyTimer_.cancel();
        onHello();
        sendFrame(wire::FrameType::HelloAck, 0, frame.payload);
        break;
    case wire::FrameType::Command:
        lastActivity_ = std::chrono::steady_clock::now();
        handleCommand(frame);
        break;
    default:
        break; // frames only a printer sends
    }
}

void LinkSession::handleCommand(const wire::Frame& frame) {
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
    auto self = shared_from_this();
    const std::uint64_t generation = generation_;
    const std::uint8_t seq = frame.seq;
    runner_.submit(
        std::move(command), std::move(arguments), [self, generation, seq](CommandResult result) {
            asio::post(self->io_, [self, generation, seq, r = std::move(result)]() mutable {
                self->commandDone(generation, seq, std::move(r));
            });
        });
}

void LinkSession::commandDone(std::uint64_t generation, std::uint8_t seq, CommandResult result) {
    if (ended_ || generation != generation_)
        return;
    if (!running_.empty() && running_.front() == seq)
        running_.pop_front();
    lastActivity_ = std::chrono::steady_clock::now();
    busyTimer_.cancel();
    lastSeq_ = seq;
    lastResponse_ = wire::responsePayload(result.code, result.text);
    sendFrame(wire::FrameType::Response, seq, lastResponse_);
    if (!running_.empty())
        scheduleBusy();
}

void LinkSession::scheduleBusy() {
    busyTimer_.expires_after(kBusyInterval);
    std::weak_ptr<LinkSession> weak = shared_from_this();
    busyTimer_.async_wait([weak](const asio::error_code& ec) {
        auto self = weak.lock();
        if (ec || !self || self->ended_ || self->running_.empty())
            return;
        // For the newest command: an older one still running was given up by
        // the host (abort), which now waits for this one behind it.
        self->sendFrame(wire::FrameType::Busy, self->running_.back(), {});
        self->scheduleBusy();
    });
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
