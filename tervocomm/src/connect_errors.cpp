#include "connect_errors.h"

#include <tervocomm.h>

#include <cerrno>

namespace tervo {

int connectErrorCode(int error) {
    switch (error) {
    case ECONNREFUSED:
    case ECONNRESET:
        return TERVO_E_CONN_REFUSED;
    // The kernel knows that no route leads there: "refused" or "not in time"
    // would send the technician to the printer instead of the network.
    case ENETUNREACH:
    case EHOSTUNREACH:
        return TERVO_E_UNREACHABLE;
    default:
        return TERVO_E_CONNECT_TIMEOUT; // nothing accepted it in time
    }
}

} // namespace tervo
