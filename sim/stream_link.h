#pragma once
// A LinkSession over a byte stream that the link loop waits on (a TCP socket
// or a pseudo-terminal master): what arrives is read when the loop sees it,
// and frames are written at once, the rest waiting for the stream to take it.

#include "link_limits.h"
#include "link_loop.h"
#include "link_session.h"

#include <array>
#include <deque>
#include <functional>
#include <string>

namespace tervo::sim {

class StreamLink : public LinkSession, public LoopSource {
public:
    enum class Kind { Socket, Terminal };

    // Takes `fd` (non-blocking from now on) and closes it when it ends.
    // `onEnd` runs once, at the end of the loop's turn in which the stream
    // ended (closed by either side).
    StreamLink(LinkLoop& loop, CommandRunner& runner, LinkConfig config, int fd, Kind kind,
               std::function<void()> onEnd);
    ~StreamLink() override;

    // Joins the loop.
    void start();
    void close();

    // LoopSource
    platform::Handle handle() const override { return fd_; }
    unsigned interest() const override;
    void ready(unsigned what) override;
    std::optional<Clock::time_point> deadline() const override { return sessionDeadline(); }
    void expire(Clock::time_point now) override { expireSession(now); }

protected:
    void sendBytes(std::string bytes) override;
    void dropLink() override { close(); }

    // The other side does not read what it is sent. A client that asks and
    // never reads would otherwise grow the printer's memory without end.
    virtual void outgoingOverflow();

    // Forgets the frames that wait behind the one being written.
    void dropQueued();

private:
    void readSome();
    void writeQueued();
    // Writes as much of `data` as the stream takes now: bytes written, or -1
    // when the stream has failed.
    long writeSome(const char* data, std::size_t size);

    int fd_;
    Kind kind_;
    std::function<void()> onEnd_;
    bool started_ = false;
    bool finished_ = false;
    std::deque<std::string> outbox_;
    std::size_t written_ = 0; // of outbox_.front()
    std::size_t queued_ = 0;  // bytes in outbox_ not yet written
    // Room for the largest frame in one read.
    std::array<char, 32 * 1024> inbox_{};
};

} // namespace tervo::sim
