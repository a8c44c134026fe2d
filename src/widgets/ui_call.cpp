/*
 * Keeps one hook behind a mutex; runOnUiThread copies it under the lock and calls it outside, so a
 * long call never holds the mutex.
 */
#include "widgets/ui_call.h"

#include <mutex>

namespace parvel {
namespace {

std::mutex hookMutex;
UiCallHook uiHook;

} // namespace

int runOnUiThread(const std::function<int()>& call) {
    UiCallHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = uiHook;
    }
    return hook ? hook(call) : call();
}

void setUiCallHook(UiCallHook hook) {
    std::lock_guard lock(hookMutex);
    uiHook = std::move(hook);
}

} // namespace parvel
