#pragma once
// The waits that differ between operating systems, behind one small
// interface: waiting for links to become readable or writable with a time
// limit, a wake-up that ends such a wait from another thread (or a signal
// handler), and the one look at the file system that must not follow a
// symbolic link. The library's transports and the virtual printer's link loop
// wait only through here, so a Windows path goes beside wait_posix.cpp
// without touching them.

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// What a wait watches: a descriptor on POSIX (a socket or a handle elsewhere).
using Handle = int;
constexpr Handle kNoHandle = -1;

constexpr unsigned kReadable = 1;
constexpr unsigned kWritable = 2;

struct Watch {
    Handle handle = kNoHandle;
    unsigned want = 0;  // kReadable, kWritable or both
    unsigned ready = 0; // set by wait(): what the handle is ready for. An error or a
                        // hang-up counts as ready for what was wanted, so that the
                        // read or write that follows reports it.
};

// Raised by any thread, or by a signal handler, it ends a wait at once (and
// any wait that starts before it was taken). A wait that sees it takes it.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    bool valid() const { return handle_ != kNoHandle; }
    // Async-signal-safe.
    void raise() noexcept;

private:
    friend struct WaitAccess;
    Handle handle_ = kNoHandle;
};

struct WaitOutcome {
    int ready = 0;       // how many watches are ready
    bool woken = false;  // the wake-up was raised (and has been taken)
    bool failed = false; // the wait itself failed (not a signal: that is neither)
};

// Waits until a watch is ready, the wake-up (if any) is raised, or `timeout`
// has passed; a negative timeout waits without a limit. A signal ends the
// wait early with nothing ready.
WaitOutcome wait(Watch* watches, std::size_t count, Wakeup* wakeup,
                 std::chrono::milliseconds timeout);

// Whether `path` names a directory entry, a symbolic link whose target is
// missing included.
bool entryExists(const std::string& path);

// Whether `path` leads (through links) to a character device.
bool isCharacterDevice(const std::string& path);

} // namespace platform
