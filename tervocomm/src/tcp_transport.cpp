/*
 * Turns the printer's Ethernet address text into a connected TCP transport. parseEthernetAddress
 * splits the text into host and optional port. openTcp resolves the host with a numeric port,
 * connects asynchronously by waiting on the transport's own context for at most three seconds, and
 * maps each failure to a TERVO_E_ code. The transport is handed to the caller only once it reports
 * ready.
 */
#include "tcp_transport.h"

#include "asio_transport.h"
#include "connect_errors.h"

#include <charconv>
#include <sys/socket.h>

namespace tervo {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(3);

class TcpTransport : public AsioTransport<asio::ip::tcp::socket> {
public:
    // TCP adds no time on a serial line, so the link's waits get nothing extra.
    Clock::duration lineTime(std::size_t) const override { return {}; }

protected:
    ssize_t writeSome(int fd, const char* data, std::size_t size) override {
        // MSG_NOSIGNAL makes a write to a peer that has closed return an error instead of raising
        // SIGPIPE.
        return ::send(fd, data, size, MSG_NOSIGNAL);
    }
};

} // namespace

bool parseEthernetAddress(std::string_view text, std::string& host, unsigned short& port) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    port = TERVO_DEFAULT_TCP_PORT;
    std::string_view portText;
    // "[fe80::1]:9100" gives host "fe80::1" and port 9100; "[fe80::1]" keeps the default port.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        host = text.substr(1, close - 1);
        const auto rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            portText = rest.substr(1);
            if (portText.empty())
                return false;
        }
    } else {
        const auto colon = text.find(':');
        // Only exactly one colon splits host and port, so "a::1" with several colons is taken
        // whole as an IPv6 host.
        if (colon != std::string_view::npos &&
            text.find(':', colon + 1) == std::string_view::npos) {
            host = text.substr(0, colon);
            portText = text.substr(colon + 1);
            if (portText.empty())
                return false;
        } else {
            host = text; // no colon, or a bare IPv6 literal
        }
    }
    // Rejects ":9100", "[]" and any bracket or space left inside the host.
    if (host.empty() || host.find_first_of(" []") != std::string::npos)
        return false;
    if (!portText.empty()) {
        unsigned value = 0;
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // "80x" fails because parsing stops before the end, and "70000" fails as out of range.
        if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 ||
            value > 65535)
            return false;
        port = static_cast<unsigned short>(value);
    }
    return true;
}

int openTcp(std::string_view address, std::unique_ptr<Transport>& transport) {
    std::string host;
    unsigned short port = 0;
    if (!parseEthernetAddress(address, host, port))
        return TERVO_E_BAD_ARGUMENT;

    auto tcp = std::make_unique<TcpTransport>();
    asio::ip::tcp::resolver resolver(tcp->context());
    asio::error_code ec;
    const auto endpoints =
        resolver.resolve(host, std::to_string(port), asio::ip::resolver_base::numeric_service, ec);
    if (ec || endpoints.empty())
        return TERVO_E_HOST_NOT_FOUND;

    bool done = false;
    asio::error_code result;
    asio::async_connect(tcp->stream(), endpoints,
                        [&](const asio::error_code& e, const asio::ip::tcp::endpoint&) {
                            result = e;
                            done = true;
                        });
    // A timeout is reported as TERVO_E_CONNECT_TIMEOUT; any other nonzero code from await passes
    // through unchanged.
    if (const int rc = tcp->await(done, Clock::now() + kConnectTimeout))
        return rc == TERVO_E_TIMEOUT ? TERVO_E_CONNECT_TIMEOUT : rc;
    if (result)
        return connectErrorCode(result.category() == asio::system_category() ? result.value() : 0);

    // Frames are small and every one is waited for: Nagle would only add delay.
    tcp->stream().set_option(asio::ip::tcp::no_delay(true), ec);
    if (!tcp->ready())
        return TERVO_E_INTERNAL;
    transport = std::move(tcp);
    return TERVO_OK;
}

} // namespace tervo
