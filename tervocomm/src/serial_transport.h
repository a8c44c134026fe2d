#pragma once
// RS232 and USB: a COM port opened as a raw 8N1 serial line.

#include "transport.h"

#include <memory>

namespace tervo {

// Opens COM port `port` at `baud` bit/s and takes it for this process alone.
// 0 or a TERVO_E_ code.
int openSerial(int port, int baud, std::unique_ptr<Transport>& transport);

} // namespace tervo
