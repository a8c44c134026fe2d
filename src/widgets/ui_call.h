#pragma once
// A worker thread reaches the user-interface thread only through this call:
// it runs a function there and waits for its result.

#include <functional>

namespace parvel {

// Runs `call` on the user-interface thread and returns its result; runs it
// directly when no hook is installed or when called on that thread.
int runOnUiThread(const std::function<int()>& call);

using UiCallHook = std::function<int(const std::function<int()>& call)>;
// The user interface installs the hook that moves a call to its thread.
void setUiCallHook(UiCallHook hook);

} // namespace parvel
