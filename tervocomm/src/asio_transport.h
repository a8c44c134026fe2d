#pragma once
// What both transports share. Asio opens the link (resolution and connection,
// the serial port and its settings); the exchange itself then runs on the
// descriptor with plain non-blocking reads and writes, and waits (through
// platform/wait.h) for the link and for a wake-up that abort() raises from
// another thread. One command costs a write, a wait and a read: the fewest
// system calls a wait with a deadline and an abort allows.

#include "platform/wait.h"
#include "transport.h"

#include <tervocomm.h>

#include <asio.hpp>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tervo {

template <class Stream> class AsioTransport : public Transport {
public:
    AsioTransport() : stream_(io_) {}

    // Once the link is open: its descriptor from now on, without blocking.
    // false when that cannot be arranged.
    bool ready() {
        fd_ = stream_.native_handle();
        const int flags = ::fcntl(fd_, F_GETFL);
        return wakeup_.valid() && flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
    }

    int write(std::string_view bytes, Clock::time_point deadline) override {
        while (!bytes.empty()) {
            const ssize_t n = writeSome(fd_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return TERVO_E_LINK_LOST;
            if (const int rc = waitFor(platform::kWritable, deadline))
                return rc;
        }
        return TERVO_OK;
    }

    int read(char* buffer, std::size_t size, std::size_t& got,
             Clock::time_point deadline) override {
        got = 0;
        for (;;) {
            if (const int rc = waitFor(platform::kReadable, deadline))
                return rc;
            const ssize_t n = ::read(fd_, buffer, size);
            if (n > 0) {
                got = static_cast<std::size_t>(n);
                return TERVO_OK;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            // End of stream, reset, or a serial device that went away.
            return TERVO_E_LINK_LOST;
        }
    }

    Stream& stream() { return stream_; }
    asio::io_context& context() { return io_; }

    // For opening: runs the io_context until `done` or `deadline`; on time-out
    // cancels the operation and waits for its handler. 0 when it completed.
    int await(const bool& done, Clock::time_point deadline) {
        while (!done) {
            io_.restart();
            const auto now = Clock::now();
            if (now >= deadline) {
                asio::error_code ignored;
                stream_.cancel(ignored);
                while (!done) {
                    io_.restart();
                    io_.run_one();
                }
                return TERVO_E_TIMEOUT;
            }
            io_.run_one_for(deadline - now);
        }
        return TERVO_OK;
    }

protected:
    void wake() override { wakeup_.raise(); }

    // A socket must not raise SIGPIPE when the printer has gone.
    virtual ssize_t writeSome(int fd, const char* data, std::size_t size) {
        return ::write(fd, data, size);
    }

private:
    // Waits until the link is ready for `events`, the deadline passes, or an
    // abort comes. 0, TERVO_E_TIMEOUT or TERVO_E_ABORTED.
    int waitFor(unsigned events, Clock::time_point deadline) {
        for (;;) {
            // An abort that came before the wait is seen here, one that
            // comes during it wakes the poll.
            if (abortPending())
                return TERVO_E_ABORTED;
            const auto now = Clock::now();
            if (now >= deadline)
                return TERVO_E_TIMEOUT;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            platform::Watch watch{fd_, events};
            const auto outcome = platform::wait(&watch, 1, &wakeup_, left);
            if (outcome.failed)
                return TERVO_E_LINK_LOST;
            if (outcome.woken)
                continue; // the abort, if that is what it was, is seen above
            // Errors and hang-ups show in the read or write that follows.
            if (watch.ready != 0)
                return TERVO_OK;
        }
    }

    asio::io_context io_{1};
    Stream stream_;
    int fd_ = -1;
    platform::Wakeup wakeup_;
};

} // namespace tervo
