#pragma once
// A command sent straight to the printer at `address` over a link of its
// own, to stage the printer's state before a test; true when it succeeded.

#include <tervocomm.h>

#include <string>

namespace parvel::test {

inline bool sendDirect(const std::string& address, const char* command, const char* arguments) {
    TervoLink* link = tervo_open_ethernet(address.c_str());
    if (link == nullptr)
        return false;
    const int code = tervo_send_command(link, command, arguments);
    tervo_close(link);
    return code == 0;
}

} // namespace parvel::test
