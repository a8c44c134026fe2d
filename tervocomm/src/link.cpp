#include "link.h"

#include <tervocomm.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace tervo {

namespace {

using std::chrono::milliseconds;
using wire::DecodeEvent;
using wire::FrameType;

// The host's timers (docs/wire-protocol.md, "Exchange" and "Limits").
constexpr auto kHelloTimeout = milliseconds(1500);
constexpr int kHelloAttempts = 3;
constexpr auto kResponseTimeout = milliseconds(1000);
constexpr int kResends = 3;
constexpr auto kWriteSlack = milliseconds(1000);
constexpr auto kDefaultCommandLimit = milliseconds(TERVO_DEFAULT_COMMAND_LIMIT_MS);

std::uint32_t freshSessionId() {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    return static_cast<std::uint32_t>(generator());
}

} // namespace

Link::Link(std::unique_ptr<Transport> transport, std::uint8_t address)
    : transport_(std::move(transport)), address_(address), commandLimit_(kDefaultCommandLimit) {}

int Link::finish(int rc) {
    inCommand_ = false;
    // An abort is answered once; the next call starts afresh.
    if (rc == TERVO_E_ABORTED)
        transport_->clearAbort();
    // An ended connection does not come back: every later command learns it
    // at once instead of waiting for answers that cannot come.
    if (rc == TERVO_E_LINK_LOST)
        lost_ = true;
    return rc;
}

int Link::writeFrame(const std::string& bytes, Clock::time_point limit) {
    return transport_->write(
        bytes, std::min(limit, Clock::now() + kWriteSlack + transport_->lineTime(bytes.size())));
}

bool Link::isAnswer(const wire::PendingFrame& frame) const {
    return inCommand_ && frame.type == FrameType::Response && frame.seq == seq_ &&
           (address_ == 0 || frame.address == address_);
}

// Waits for the next frame of our printer until `deadline`. Once the header
// of the answer to the current command is in, the wait is longer by the time
// the line needs for that frame (at the serial speed; nothing on TCP): a long
// answer at a low speed takes seconds on the line, which is no sign of a dead
// printer. That is all a frame under way gains: however many begin, none
// moves a deadline further. A frame whose bytes stop coming is given up
// after the frame gap. Nothing waits past `limit`.
int Link::waitFrame(Clock::time_point deadline, Clock::time_point limit, DecodeEvent& event) {
    for (;;) {
        while (auto next = decoder_.next()) {
            // On RS232 several printers may share the line: only ours counts.
            if (address_ != 0 && next->frame.address != address_)
                continue;
            event = std::move(*next);
            return TERVO_OK;
        }
        const auto now = Clock::now();
        auto until = deadline;
        auto readUntil = deadline;
        if (const auto frame = decoder_.pending()) {
            if (frame->offset != frameOffset_) {
                frameOffset_ = frame->offset;
                lastBytes_ = now;
            }
            if (now - lastBytes_ >= wire::kFrameGapLimit) {
                decoder_.dropPending();
                continue;
            }
            if (isAnswer(*frame))
                until = deadline + transport_->lineTime(frame->size);
            readUntil = std::min(until, lastBytes_ + wire::kFrameGapLimit);
        }
        until = std::min(until, limit);
        if (now >= until)
            return TERVO_E_TIMEOUT;
        std::size_t got = 0;
        const int rc = transport_->read(readBuffer_.data(), readBuffer_.size(), got,
                                        std::min(readUntil, until));
        if (rc == TERVO_E_TIMEOUT)
            continue; // the loop above tells a stalled frame from the end of the wait
        if (rc)
            return rc;
        lastBytes_ = Clock::now();
        decoder_.feed(readBuffer_.data(), got);
    }
}

int Link::hello() {
    const std::uint32_t id = freshSessionId();
    wire::Frame frame;
    frame.address = address_;
    frame.type = FrameType::Hello;
    frame.seq = 0;
    for (int i = 0; i < 4; ++i)
        frame.payload.push_back(static_cast<char>((id >> (8 * i)) & 0xFF));
    const std::string bytes = wire::encode(frame);

    decoder_.clear();
    for (int attempt = 0; attempt < kHelloAttempts; ++attempt) {
        const auto deadline = Clock::now() + kHelloTimeout;
        if (const int rc = writeFrame(bytes, deadline))
            return finish(rc);
        for (;;) {
            DecodeEvent event;
            const int rc = waitFrame(deadline, deadline, event);
            if (rc == TERVO_E_TIMEOUT)
                break;
            if (rc)
                return finish(rc);
            if (event.kind == DecodeEvent::Decoded && event.frame.type == FrameType::HelloAck &&
                event.frame.payload == frame.payload) {
                seq_ = 0;
                return TERVO_OK;
            }
        }
    }
    return TERVO_E_TIMEOUT;
}

int Link::send(std::string_view command, std::string_view arguments) {
    hasResponse_ = false;
    response_.clear();
    // An abort that came while no call was blocked: nothing goes out.
    if (transport_->abortPending())
        return finish(TERVO_E_ABORTED);
    if (lost_)
        return TERVO_E_LINK_LOST;
    seq_ = seq_ == 255 ? 1 : seq_ + 1;
    inCommand_ = true;
    // However the printer keeps the exchange going (BUSY, frames that never
    // end, damaged answers), the command ends here.
    const auto limit = Clock::now() + commandLimit_;

    wire::Frame frame;
    frame.address = address_;
    frame.type = FrameType::Command;
    frame.seq = seq_;
    frame.payload = wire::commandPayload(command, arguments);
    const std::string bytes = wire::encode(frame);

    int failure = TERVO_E_TIMEOUT; // why the last attempt went unanswered
    for (int attempt = 0; attempt <= kResends; ++attempt) {
        if (Clock::now() >= limit)
            return finish(failure);
        if (const int rc = writeFrame(bytes, limit))
            return finish(rc);
        auto deadline = std::min(limit, Clock::now() + kResponseTimeout);
        for (bool resend = false; !resend;) {
            DecodeEvent event;
            const int rc = waitFrame(deadline, limit, event);
            if (rc == TERVO_E_TIMEOUT) {
                failure = TERVO_E_TIMEOUT;
                break;
            }
            if (rc)
                return finish(rc);
            const auto& f = event.frame;
            if (event.kind == DecodeEvent::Damaged) {
                // The header survived, so its seq is trustworthy: a damaged
                // late answer to an earlier command is no reason to resend.
                if (f.seq == seq_) {
                    failure = TERVO_E_CHECKSUM;
                    resend = true;
                }
                continue;
            }
            switch (f.type) {
            case FrameType::Nak:
                failure = TERVO_E_CHECKSUM;
                resend = true;
                break;
            case FrameType::Busy:
                if (f.seq == seq_) {
                    deadline = std::min(limit, Clock::now() + kResponseTimeout);
                    // The printer is alive and at work: damaged frames before
                    // this one say nothing about the link, so the resends
                    // start over.
                    attempt = 0;
                }
                break;
            case FrameType::Response:
                if (f.seq == seq_) {
                    std::int32_t code = 0;
                    // Negative codes are the library's own; a printer never
                    // sends one. A NUL would cut the text short for every
                    // caller that takes it as a C string.
                    if (!wire::parseResponsePayload(f.payload, code, response_) || code < 0 ||
                        response_.size() > wire::kMaxResponseText ||
                        response_.find('\0') != std::string::npos) {
                        response_.clear();
                        return finish(TERVO_E_PROTOCOL);
                    }
                    hasResponse_ = true;
                    return finish(code);
                }
                break;
            default:
                break; // HELLO-ACK of an earlier HELLO, or our own frames echoed
            }
        }
    }
    return finish(failure);
}

int Link::readResponse(char* buffer, unsigned int size) const {
    if (buffer == nullptr)
        return TERVO_E_BAD_ARGUMENT;
    if (!hasResponse_) {
        if (size > 0)
            buffer[0] = '\0';
        return TERVO_E_NO_RESPONSE;
    }
    if (size == 0)
        return TERVO_E_BUFFER_TOO_SMALL;
    const std::size_t n = std::min<std::size_t>(response_.size(), size - 1);
    std::memcpy(buffer, response_.data(), n);
    buffer[n] = '\0';
    if (n < response_.size())
        return TERVO_E_BUFFER_TOO_SMALL;
    return static_cast<int>(n);
}

} // namespace tervo
