/*
 * Runs one byte stream, a socket or a terminal, under the link loop: the loop asks interest() what
 * to wait for and calls ready(), which writes queued answers and then reads input for received().
 * Answers go out through sendBytes, which writes at once when nothing waits and otherwise queues
 * whole strings in outbox_; written_ is the offset into the front string and queued_ the unwritten
 * total. close ends the stream once and runs onEnd_ later through the loop.
 */
#include "stream_link.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace tervo::sim {

StreamLink::StreamLink(LinkLoop& loop, CommandRunner& runner, LinkConfig config, int fd, Kind kind,
                       std::function<void()> onEnd)
    : LinkSession(loop, runner, config), fd_(fd), kind_(kind), onEnd_(std::move(onEnd)) {
    // Reads and writes must not block the loop; EAGAIN is then handled as "try later".
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

StreamLink::~StreamLink() {
    if (started_ && !finished_)
        loop().remove(this);
    if (fd_ >= 0)
        ::close(fd_);
}

void StreamLink::start() {
    started_ = true;
    loop().add(this);
}

void StreamLink::close() {
    // finished_ makes close idempotent: readSome, write failures and overflow may each call it.
    if (finished_)
        return;
    finished_ = true;
    linkEnded();
    if (started_)
        loop().remove(this);
    ::close(fd_);
    fd_ = -1;
    outbox_.clear();
    queued_ = 0;
    // Deferred so that onEnd_ runs after close and the current callback have returned.
    if (onEnd_)
        loop().defer(std::move(onEnd_));
}

unsigned StreamLink::interest() const {
    if (finished_)
        return 0;
    // Writable is asked for only while bytes wait, so an empty outbox does not wake the loop.
    return platform::kReadable | (outbox_.empty() ? 0u : platform::kWritable);
}

void StreamLink::ready(unsigned what) {
    // Whatever the printer answers to what arrives goes out at once; a
    // stream that took only part of it is written to first.
    if ((what & platform::kWritable) && !finished_)
        writeQueued();
    if ((what & platform::kReadable) && !finished_)
        readSome();
}

void StreamLink::readSome() {
    const ssize_t n = ::read(fd_, inbox_.data(), inbox_.size());
    if (n > 0) {
        received(inbox_.data(), static_cast<std::size_t>(n));
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n < 0 && errno != ECONNRESET)
        std::cerr << "tervo-sim: read: " << std::strerror(errno) << '\n';
    close(); // end of stream, reset, or a failed device
}

long StreamLink::writeSome(const char* data, std::size_t size) {
    for (;;) {
        // A socket must not raise SIGPIPE when the client has gone.
        const ssize_t n = kind_ == Kind::Socket ? ::send(fd_, data, size, MSG_NOSIGNAL)
                                                : ::write(fd_, data, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

void StreamLink::sendBytes(std::string bytes) {
    if (finished_)
        return;
    std::size_t done = 0;
    // Writing directly only when the outbox is empty keeps new answers in order behind queued
    // ones.
    if (outbox_.empty()) {
        const long n = writeSome(bytes.data(), bytes.size());
        if (n < 0) {
            close();
            return;
        }
        done = static_cast<std::size_t>(n);
        if (done == bytes.size())
            return;
    }
    const std::size_t rest = bytes.size() - done;
    if (queued_ + rest > kOutgoingLimit) {
        outgoingOverflow();
        if (finished_)
            return;
    }
    // E.g. 100 bytes of which 40 went out: the string is queued whole, with written_ 40 and
    // queued_ grown by 60.
    if (outbox_.empty())
        written_ = done;
    queued_ += rest;
    outbox_.push_back(std::move(bytes));
}

void StreamLink::writeQueued() {
    while (!outbox_.empty()) {
        const std::string& front = outbox_.front();
        const long n = writeSome(front.data() + written_, front.size() - written_);
        if (n < 0) {
            close();
            return;
        }
        written_ += static_cast<std::size_t>(n);
        queued_ -= static_cast<std::size_t>(n);
        if (written_ < front.size())
            return; // the stream is full: the loop says when it takes more
        outbox_.pop_front();
        written_ = 0;
    }
}

void StreamLink::outgoingOverflow() {
    std::cerr << "tervo-sim: a client does not read its answers; its link is closed\n";
    close();
}

void StreamLink::dropQueued() {
    // The front string stays, since written_ points into it; the others are wholly unwritten, so
    // their full size leaves queued_.
    while (outbox_.size() > 1) {
        queued_ -= outbox_.back().size();
        outbox_.pop_back();
    }
}

} // namespace tervo::sim
