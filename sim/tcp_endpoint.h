#pragma once
// The Ethernet side of the printer: one TCP link at a time. Connections that
// come while a link is served wait, in order, and are served when it ends.
// A served link that has had nothing to do for kIdleSessionLimit gives way
// to a waiting client, so that a client that connects and stays silent (or
// stops in the middle of a frame) cannot keep the printer from everyone else.

#include "stream_link.h"

#include <deque>
#include <memory>
#include <string>

namespace tervo::sim {

class TcpEndpoint : public LoopSource {
public:
    // Throws std::system_error when the address cannot be bound.
    TcpEndpoint(LinkLoop& loop, CommandRunner& runner, LinkConfig config, const std::string& host,
                std::uint16_t port);
    ~TcpEndpoint() override;
    TcpEndpoint(const TcpEndpoint&) = delete;
    TcpEndpoint& operator=(const TcpEndpoint&) = delete;

    // The bound address as "HOST:PORT" ("[HOST]:PORT" for IPv6).
    std::string localAddress() const;
    void start();
    void stop();

    // LoopSource: the listener, and the idle limit of the served link.
    platform::Handle handle() const override { return listener_; }
    unsigned interest() const override;
    void ready(unsigned what) override;
    std::optional<Clock::time_point> deadline() const override;
    void expire(Clock::time_point now) override;

private:
    void serve(int socket);
    void serveNext();

    LinkLoop& loop_;
    CommandRunner& runner_;
    LinkConfig config_;
    int listener_ = -1;
    std::shared_ptr<StreamLink> active_;
    // Taken from the backlog while active_ is served, not yet read from:
    // whatever they sent waits in their sockets.
    std::deque<int> waiting_;
    bool started_ = false;
    bool stopped_ = false;
};

} // namespace tervo::sim
