#pragma once
// The asynchronous I/O that both transports share. Every operation is started
// asynchronously and the caller's thread runs the io_context until it
// completes, its deadline passes, or abort() stops the io_context from another
// thread; an unfinished operation is then cancelled and drained before its
// buffers go away.

#include "transport.h"

#include <tervocomm.h>

#include <asio.hpp>

namespace tervo {

template <class Stream> class AsioTransport : public Transport {
public:
    AsioTransport() : stream_(io_) {}

    int write(std::string_view bytes, Clock::time_point deadline) override {
        bool done = false;
        asio::error_code result;
        asio::async_write(stream_, asio::buffer(bytes.data(), bytes.size()),
                          [&](const asio::error_code& ec, std::size_t) {
                              result = ec;
                              done = true;
                          });
        if (const int rc = await(done, deadline))
            return rc;
        return result ? TERVO_E_LINK_LOST : TERVO_OK;
    }

    int read(char* buffer, std::size_t size, std::size_t& got,
             Clock::time_point deadline) override {
        bool done = false;
        asio::error_code result;
        got = 0;
        stream_.async_read_some(asio::buffer(buffer, size),
                                [&](const asio::error_code& ec, std::size_t n) {
                                    result = ec;
                                    got = n;
                                    done = true;
                                });
        if (const int rc = await(done, deadline))
            return rc;
        // End of stream, reset, or a serial device that went away.
        return result ? TERVO_E_LINK_LOST : TERVO_OK;
    }

    Stream& stream() { return stream_; }
    asio::io_context& context() { return io_; }

    // Runs the io_context until `done`; on time-out or abort cancels the
    // operation and waits for its handler. 0 when the operation completed.
    int await(const bool& done, Clock::time_point deadline) {
        for (;;) {
            if (done)
                return TERVO_OK;
            io_.restart();
            // After restart(): an abort that stopped the io_context before it
            // is seen here, one that comes later stops run_for below.
            if (abortPending())
                return cancel(done, TERVO_E_ABORTED);
            const auto now = Clock::now();
            if (now >= deadline)
                return cancel(done, TERVO_E_TIMEOUT);
            io_.run_one_for(deadline - now);
        }
    }

protected:
    void wake() override { io_.stop(); }

private:
    int cancel(const bool& done, int rc) {
        asio::error_code ignored;
        stream_.cancel(ignored);
        while (!done) {
            io_.restart();
            io_.run_one();
        }
        return rc;
    }

    asio::io_context io_{1};
    Stream stream_;
};

} // namespace tervo
