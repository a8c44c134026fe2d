#include "serial_endpoint.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace tervo::sim {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        throwErrno("tcgetattr");
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        throwErrno("tcsetattr");
}

} // namespace

class SerialEndpoint::Line : public StreamLink {
public:
    Line(LinkLoop& loop, CommandRunner& runner, LinkConfig config, int master, int slaveFd)
        : StreamLink(loop, runner, config, master, Kind::Terminal, {}), slaveFd_(slaveFd) {}

protected:
    // Nobody reads the line: what waits to go out is lost, as on a real line.
    void outgoingOverflow() override { dropQueued(); }

    void onHello() override {
        // Answers written while no client had the port open wait in the
        // terminal's queue (a real line would have lost them). A host flushes
        // its input when it opens the port; this catches the rest that is
        // still unread when the new session begins.
        tcflush(slaveFd_, TCIFLUSH);
    }

public:
    void setSlave(int fd) { slaveFd_ = fd; }

private:
    int slaveFd_;
};

SerialEndpoint::SerialEndpoint(LinkLoop& loop, CommandRunner& runner, LinkConfig config,
                               std::string linkPath)
    : loop_(loop), runner_(runner), config_(config), linkPath_(std::move(linkPath)) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        throwErrno("posix_openpt");
    // Owned by the line from here on, which closes it.
    line_ = std::make_shared<Line>(loop_, runner_, config_, master, -1);
    if (grantpt(master) != 0 || unlockpt(master) != 0)
        throwErrno("grantpt/unlockpt");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        throwErrno("ptsname");
    slavePath_ = name;

    // Holding the slave open keeps the master from reading EIO (hang-up)
    // between clients.
    slaveFd_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd_ < 0)
        throwErrno("open " + slavePath_);
    makeRaw(slaveFd_);

    namespace fs = std::filesystem;
    const fs::path link(linkPath_);
    fs::create_directories(link.parent_path());
    std::error_code ignored;
    fs::remove(link, ignored); // a stale link from a run that did not end cleanly
    fs::create_symlink(slavePath_, link);

    line_->setSlave(slaveFd_);
}

SerialEndpoint::~SerialEndpoint() {
    stop();
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
}

void SerialEndpoint::start() {
    line_->start();
}

void SerialEndpoint::stop() {
    if (line_) {
        line_->close();
        line_.reset();
    }
    std::error_code ignored;
    if (std::filesystem::is_symlink(linkPath_, ignored) &&
        std::filesystem::read_symlink(linkPath_, ignored) == slavePath_)
        std::filesystem::remove(linkPath_, ignored);
}

} // namespace tervo::sim
