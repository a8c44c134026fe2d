#pragma once
// Ethernet: the printer's address text, resolution and connection.

#include "transport.h"

#include <memory>
#include <string>

namespace tervo {

// Splits "host", "host:port", "[v6]" or "[v6]:port" (a bare IPv6 literal
// counts as a host). false when the text is malformed.
bool parseEthernetAddress(std::string_view text, std::string& host, unsigned short& port);

// Resolves and connects, 3 s at most for the connection. 0 or a TERVO_E_ code.
int openTcp(std::string_view address, std::unique_ptr<Transport>& transport);

} // namespace tervo
