/* tervocomm: where COM port numbers lead on this machine (C++).
 *
 * The library opens COM port n at the path this function names, and the
 * connection settings dialog lists ports by the same rule: a symbolic link
 * ports/COMn in the working directory wins (the virtual printer's
 * pseudo-terminals appear there); otherwise COM1-COM32 are /dev/ttyS0-31,
 * COM33-COM64 /dev/ttyUSB0-31 and COM65-COM96 /dev/ttyACM0-31.
 */
#ifndef TERVOCOMM_PORTS_H
#define TERVOCOMM_PORTS_H

#include "tervocomm.h"

#include <string>

namespace tervo {

// The device path of COM port `n`, whether or not the device exists now;
// empty when the number leads nowhere (below 1, or above 96 without a link).
TERVOCOMM_API std::string comPortDevice(int n);

// Whether COM port `n` leads to a device that exists now.
TERVOCOMM_API bool comPortExists(int n);

} // namespace tervo

#endif /* TERVOCOMM_PORTS_H */
