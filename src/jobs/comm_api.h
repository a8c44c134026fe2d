#pragma once
// The nine operations of the printer communication library, called through one
// table so that tests can put a scripted printer in place of the real library.

#include <tervocomm.h>

namespace parvel {

struct CommApi {
    TervoLink* (*openUsb)(int port);
    TervoLink* (*openRs232)(int port, int baud, unsigned char linkAddress);
    TervoLink* (*openEthernet)(const char* address);
    int (*close)(TervoLink* link);
    int (*lastOpenError)(int reserved);
    int (*sendCommand)(TervoLink* link, const char* command, const char* arguments);
    int (*readResponse)(TervoLink* link, char* buffer, unsigned int size);
    int (*errorText)(int code, char* buffer, unsigned int size);
    int (*abort)(TervoLink* link);
};

// The table every call goes through; bound to tervocomm unless replaced.
const CommApi& commApi();

// Replaces the table (tests); nullptr restores the real library.
void setCommApi(const CommApi* api);

} // namespace parvel
