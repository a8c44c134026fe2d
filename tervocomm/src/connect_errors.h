#pragma once
// What a failed connection attempt is called in the library's codes.

namespace tervo {

// The result code for a connection attempt that failed with the errno value
// `error`.
int connectErrorCode(int error);

} // namespace tervo
