#pragma once
// The serial side of the printer: a pseudo-terminal that a client opens as
// COM port n through the link ports/COMn in the folder where tervo-sim was
// started. The line is always there; clients come and go on the slave side.

#include "stream_link.h"

#include <memory>
#include <string>

namespace tervo::sim {

class SerialEndpoint {
public:
    // Creates the pseudo-terminal and the link `linkPath`; throws
    // std::system_error on failure.
    SerialEndpoint(LinkLoop& loop, CommandRunner& runner, LinkConfig config, std::string linkPath);
    ~SerialEndpoint();
    SerialEndpoint(const SerialEndpoint&) = delete;
    SerialEndpoint& operator=(const SerialEndpoint&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    void start();
    void stop();

private:
    class Line;

    LinkLoop& loop_;
    CommandRunner& runner_;
    LinkConfig config_;
    std::string linkPath_;
    std::string slavePath_;
    int slaveFd_ = -1;
    std::shared_ptr<Line> line_;
};

} // namespace tervo::sim
