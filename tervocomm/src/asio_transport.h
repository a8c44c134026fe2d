#pragma once
// What both transports share. Asio opens the link (resolution and connection,
// the serial port and its settings); the exchange itself then runs on the
// descriptor with plain non-blocking reads and writes and poll(), which waits
// for the link and for an eventfd that abort() signals from another thread.
// One command costs a write, a poll and a read: the fewest system calls a
// wait with a deadline and an abort allows.

#include "transport.h"

#include <tervocomm.h>

#include <asio.hpp>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tervo {

template <class Stream> class AsioTransport : public Transport {
public:
    AsioTransport() : stream_(io_), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~AsioTransport() override {
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
    }

    // Once the link is open: its descriptor from now on, without blocking.
    // false when that cannot be arranged.
    bool ready() {
        fd_ = stream_.native_handle();
        const int flags = ::fcntl(fd_, F_GETFL);
        return wakeFd_ >= 0 && flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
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
            if (const int rc = waitFor(POLLOUT, deadline))
                return rc;
        }
        return TERVO_OK;
    }

    int read(char* buffer, std::size_t size, std::size_t& got,
             Clock::time_point deadline) override {
        got = 0;
        for (;;) {
            if (const int rc = waitFor(POLLIN, deadline))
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
    void wake() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }

    // A socket must not raise SIGPIPE when the printer has gone.
    virtual ssize_t writeSome(int fd, const char* data, std::size_t size) {
        return ::write(fd, data, size);
    }

private:
    // Waits until the link is ready for `events`, the deadline passes, or an
    // abort comes. 0, TERVO_E_TIMEOUT or TERVO_E_ABORTED.
    int waitFor(short events, Clock::time_point deadline) {
        for (;;) {
            // An abort that came before the wait is seen here, one that
            // comes during it wakes the poll.
            if (abortPending())
                return TERVO_E_ABORTED;
            const auto now = Clock::now();
            if (now >= deadline)
                return TERVO_E_TIMEOUT;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
            const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
            if (ready < 0 && errno != EINTR)
                return TERVO_E_LINK_LOST;
            if (ready > 0 && fds[1].revents != 0) {
                // Taken in any case, so that a wake for an abort that has been
                // answered already does not make every later poll return.
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
                continue;
            }
            // Errors and hang-ups show in the read or write that follows.
            if (ready > 0 && fds[0].revents != 0)
                return TERVO_OK;
        }
    }

    asio::io_context io_{1};
    Stream stream_;
    int fd_ = -1;
    int wakeFd_ = -1;
};

} // namespace tervo
