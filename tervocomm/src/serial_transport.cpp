#include "serial_transport.h"

#include "asio_transport.h"

#include <tervocomm_ports.h>

#include <cerrno>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace tervo {

namespace {

class SerialTransport : public AsioTransport<asio::serial_port> {
public:
    explicit SerialTransport(int baud) : baud_(baud) {}

    ~SerialTransport() override {
        // An exclusive flag left on a pseudo-terminal would outlive this
        // process and lock out the next program that is not root. Only our
        // own flag: an opener turned away by the lock must not lift the
        // holder's.
        if (exclusive_ && stream().is_open())
            ::ioctl(stream().native_handle(), TIOCNXCL);
    }

    void makeExclusive() { exclusive_ = ::ioctl(stream().native_handle(), TIOCEXCL) == 0; }

    Clock::duration lineTime(std::size_t bytes) const override {
        return std::chrono::microseconds(bytes * 10 * 1'000'000ull / static_cast<unsigned>(baud_));
    }

private:
    int baud_;
    bool exclusive_ = false;
};

int openError(const asio::error_code& ec) {
    switch (ec.value()) {
    case EBUSY:
        return TERVO_E_PORT_BUSY;
    case EACCES:
    case EPERM:
        return TERVO_E_PERMISSION;
    default:
        return TERVO_E_PORT_OPEN;
    }
}

} // namespace

int openSerial(int port, int baud, std::unique_ptr<Transport>& transport) {
    if (port < 1 || baud <= 0)
        return TERVO_E_BAD_ARGUMENT;
    const std::string path = comPortDevice(port);
    if (path.empty())
        return TERVO_E_PORT_OPEN;

    auto serial = std::make_unique<SerialTransport>(baud);
    auto& line = serial->stream();
    asio::error_code ec;
    line.open(path, ec);
    if (ec)
        return openError(ec);

    // Another program with the port open: TIOCEXCL keeps out later openers
    // (except root), the lock tells us about earlier ones that took it too.
    const int fd = line.native_handle();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? TERVO_E_PORT_BUSY : TERVO_E_PORT_OPEN;
    serial->makeExclusive();

    line.set_option(asio::serial_port::baud_rate(static_cast<unsigned>(baud)), ec);
    if (ec)
        return TERVO_E_BAD_ARGUMENT; // a speed the line does not know
    line.set_option(asio::serial_port::character_size(8), ec);
    line.set_option(asio::serial_port::parity(asio::serial_port::parity::none), ec);
    line.set_option(asio::serial_port::stop_bits(asio::serial_port::stop_bits::one), ec);
    line.set_option(asio::serial_port::flow_control(asio::serial_port::flow_control::none), ec);
    if (ec)
        return TERVO_E_PORT_OPEN;
    ::tcflush(fd, TCIOFLUSH); // whatever an earlier user left on the line
    if (!serial->ready())
        return TERVO_E_PORT_OPEN;

    transport = std::move(serial);
    return TERVO_OK;
}

} // namespace tervo
