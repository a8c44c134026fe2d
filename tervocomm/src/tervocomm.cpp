// The C interface: handles, the registry that lets abort and close exclude
// each other, and the per-thread last open error. No exception leaves here.

#include <tervocomm.h>

#include "error_texts.h"
#include "link.h"
#include "serial_transport.h"
#include "tcp_transport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

// The handle the caller sees is the link itself.
struct TervoLink : tervo::Link {
    using tervo::Link::Link;
    bool closed = false; // set by close under callMutex: a caller still queued there gets NOT_OPEN
};

namespace {

constexpr int kUsbBaud = 115200;

// Every live handle. Abort acts only under this mutex and only on a handle
// found here; close removes its handle here first, so an abort never reaches
// a released link. The shared_ptr keeps a link alive for a call still in it.
std::mutex registryMutex;
std::unordered_map<TervoLink*, std::shared_ptr<TervoLink>> registry;

thread_local int lastOpenError = TERVO_OK;

std::shared_ptr<TervoLink> find(TervoLink* link) {
    std::lock_guard lock(registryMutex);
    const auto it = registry.find(link);
    return it == registry.end() ? nullptr : it->second;
}

// `lostMeans`: what a connection that ends before HELLO-ACK tells the user.
// No link was ever made, so it is the failure to connect, not a lost link.
TervoLink* finishOpen(int rc, std::unique_ptr<tervo::Transport> transport, std::uint8_t address,
                      int lostMeans) {
    if (rc == TERVO_OK) {
        auto link = std::make_shared<TervoLink>(std::move(transport), address);
        rc = link->hello();
        if (rc == TERVO_E_LINK_LOST)
            rc = lostMeans;
        if (rc == TERVO_OK) {
            std::lock_guard lock(registryMutex);
            registry.emplace(link.get(), link);
            lastOpenError = TERVO_OK;
            return link.get();
        }
    }
    lastOpenError = rc;
    return nullptr;
}

template <class Body> int guarded(Body body) {
    try {
        return body();
    } catch (...) {
        return TERVO_E_INTERNAL;
    }
}

template <class Body> TervoLink* guardedOpen(Body body) {
    try {
        return body();
    } catch (...) {
        lastOpenError = TERVO_E_INTERNAL;
        return nullptr;
    }
}

} // namespace

extern "C" {

TERVOCOMM_API TervoLink* tervo_open_usb(int port) {
    return guardedOpen([&] {
        std::unique_ptr<tervo::Transport> transport;
        const int rc = tervo::openSerial(port, kUsbBaud, transport);
        return finishOpen(rc, std::move(transport), 0, TERVO_E_PORT_OPEN);
    });
}

TERVOCOMM_API TervoLink* tervo_open_rs232(int port, int baud, unsigned char linkAddress) {
    return guardedOpen([&] {
        std::unique_ptr<tervo::Transport> transport;
        const int rc = tervo::openSerial(port, baud, transport);
        return finishOpen(rc, std::move(transport), linkAddress, TERVO_E_PORT_OPEN);
    });
}

TERVOCOMM_API TervoLink* tervo_open_ethernet(const char* address) {
    return guardedOpen([&]() -> TervoLink* {
        if (address == nullptr) {
            lastOpenError = TERVO_E_BAD_ARGUMENT;
            return nullptr;
        }
        std::unique_ptr<tervo::Transport> transport;
        const int rc = tervo::openTcp(address, transport);
        // Something accepted the connection and hung up (a proxy or a
        // firewall in place of an unreachable address): nothing there takes
        // a printer's link.
        return finishOpen(rc, std::move(transport), 0, TERVO_E_CONN_REFUSED);
    });
}

TERVOCOMM_API int tervo_close(TervoLink* link) {
    return guarded([&]() -> int {
        std::shared_ptr<TervoLink> owned;
        {
            std::lock_guard lock(registryMutex);
            const auto it = registry.find(link);
            if (it == registry.end())
                return TERVO_E_NOT_OPEN;
            owned = std::move(it->second);
            registry.erase(it);
        }
        // Wait for a send or read in another thread to return.
        std::lock_guard call(owned->callMutex());
        owned->closed = true;
        return TERVO_OK;
    });
}

TERVOCOMM_API int tervo_last_open_error(int /*reserved*/) {
    return lastOpenError;
}

TERVOCOMM_API int tervo_send_command(TervoLink* link, const char* command, const char* arguments) {
    return guarded([&]() -> int {
        const auto owned = find(link);
        if (!owned)
            return TERVO_E_NOT_OPEN;
        if (command == nullptr || command[0] == '\0')
            return TERVO_E_BAD_ARGUMENT;
        const std::size_t commandLength = std::strlen(command);
        const std::size_t argumentsLength = arguments ? std::strlen(arguments) : 0;
        if (commandLength + argumentsLength > TERVO_MAX_COMMAND)
            return TERVO_E_TOO_LONG;
        std::lock_guard call(owned->callMutex());
        if (owned->closed)
            return TERVO_E_NOT_OPEN;
        return owned->send({command, commandLength}, {arguments ? arguments : "", argumentsLength});
    });
}

TERVOCOMM_API int tervo_read_response(TervoLink* link, char* buffer, unsigned int size) {
    return guarded([&]() -> int {
        const auto owned = find(link);
        if (!owned) {
            if (buffer != nullptr && size > 0)
                buffer[0] = '\0';
            return TERVO_E_NOT_OPEN;
        }
        std::lock_guard call(owned->callMutex());
        if (owned->closed)
            return TERVO_E_NOT_OPEN;
        return owned->readResponse(buffer, size);
    });
}

TERVOCOMM_API int tervo_error_text(int code, char* buffer, unsigned int size) {
    return guarded([&]() -> int {
        if (buffer == nullptr || size == 0)
            return TERVO_E_BAD_ARGUMENT;
        const std::string_view text = tervo::errorText(code);
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        if (n > 0)
            std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return text.empty() ? -1 : static_cast<int>(n);
    });
}

TERVOCOMM_API int tervo_set_command_limit(TervoLink* link, unsigned int milliseconds) {
    return guarded([&]() -> int {
        const auto owned = find(link);
        if (!owned)
            return TERVO_E_NOT_OPEN;
        if (milliseconds == 0)
            return TERVO_E_BAD_ARGUMENT;
        std::lock_guard call(owned->callMutex());
        if (owned->closed)
            return TERVO_E_NOT_OPEN;
        owned->setCommandLimit(std::chrono::milliseconds(milliseconds));
        return TERVO_OK;
    });
}

TERVOCOMM_API int tervo_abort(TervoLink* link) {
    return guarded([&]() -> int {
        std::lock_guard lock(registryMutex);
        const auto it = registry.find(link);
        if (it == registry.end())
            return TERVO_E_NOT_OPEN;
        it->second->abort();
        return TERVO_OK;
    });
}

} // extern "C"
