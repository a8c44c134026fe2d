#pragma once
// A LinkSession over an Asio stream (a TCP socket or a pseudo-terminal
// master): one read always pending, frames written one after the other.

#include "link_limits.h"
#include "link_session.h"

#include <array>
#include <deque>
#include <functional>
#include <iostream>

namespace tervo::sim {

template <typename Stream> class StreamLink : public LinkSession {
public:
    // `onEnd` runs once when the stream has ended (closed by either side).
    StreamLink(asio::io_context& io, CommandRunner& runner, LinkConfig config, Stream stream,
               std::function<void()> onEnd)
        : LinkSession(io, runner, config), stream_(std::move(stream)), onEnd_(std::move(onEnd)) {}

    void start() { readMore(); }

    void close() {
        if (finished_)
            return;
        finished_ = true;
        linkEnded();
        asio::error_code ignored;
        stream_.close(ignored);
        if (onEnd_)
            asio::post(stream_.get_executor(), std::move(onEnd_));
    }

protected:
    Stream& stream() { return stream_; }

    void sendBytes(std::string bytes) override {
        if (finished_)
            return;
        if (queued_ + bytes.size() > kOutgoingLimit) {
            outgoingOverflow();
            if (finished_)
                return;
        }
        queued_ += bytes.size();
        outbox_.push_back(std::move(bytes));
        if (outbox_.size() == 1)
            writeNext();
    }

    void dropLink() override { close(); }

    // The other side does not read what it is sent. A client that asks and
    // never reads would otherwise grow the printer's memory without end.
    virtual void outgoingOverflow() {
        std::cerr << "tervo-sim: a client does not read its answers; its link is closed\n";
        close();
    }

    // Forgets the frames that wait behind the one being written.
    void dropQueued() {
        while (outbox_.size() > 1) {
            queued_ -= outbox_.back().size();
            outbox_.pop_back();
        }
    }

private:
    void readMore() {
        auto self = std::static_pointer_cast<StreamLink>(shared_from_this());
        stream_.async_read_some(
            asio::buffer(inbox_), [self](const asio::error_code& ec, std::size_t size) {
                if (self->finished_)
                    return;
                if (ec) {
                    if (ec != asio::error::eof && ec != asio::error::operation_aborted &&
                        ec != asio::error::connection_reset)
                        std::cerr << "tervo-sim: read: " << ec.message() << '\n';
                    self->close();
                    return;
                }
                self->received(self->inbox_.data(), size);
                if (!self->finished_)
                    self->readMore();
            });
    }

    void writeNext() {
        auto self = std::static_pointer_cast<StreamLink>(shared_from_this());
        asio::async_write(stream_, asio::buffer(outbox_.front()),
                          [self](const asio::error_code& ec, std::size_t) {
                              if (self->finished_)
                                  return;
                              if (ec) {
                                  self->close();
                                  return;
                              }
                              self->queued_ -= self->outbox_.front().size();
                              self->outbox_.pop_front();
                              if (!self->outbox_.empty())
                                  self->writeNext();
                          });
    }

    Stream stream_;
    std::function<void()> onEnd_;
    std::array<char, 4096> inbox_{};
    std::deque<std::string> outbox_;
    std::size_t queued_ = 0; // bytes in outbox_
    bool finished_ = false;
};

} // namespace tervo::sim
