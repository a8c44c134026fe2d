#pragma once
// The thread that serves the printer's links: one wait on every link, the
// TCP listener and a wake-up (platform/wait.h), then whatever is ready is
// read or written at once. A command costs a wait, a read and a write; time
// limits (BUSY, a stalled frame, the idle link) are deadlines that bound the
// wait rather than timers of their own.
//
// Only post() may be called from another thread (the command thread hands
// results over with it); everything else runs on the loop's thread.

#include "platform/wait.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tervo::sim {

using Clock = std::chrono::steady_clock;

// Something the loop serves: a handle it waits on and/or a deadline.
class LoopSource {
public:
    virtual ~LoopSource() = default;
    // The handle, and what to wait for now (0: nothing at the moment).
    virtual platform::Handle handle() const = 0;
    virtual unsigned interest() const = 0;
    // The handle is ready for `what` (platform::kReadable, kWritable).
    virtual void ready(unsigned what) = 0;
    // When expire() is due next; nothing: not at all.
    virtual std::optional<Clock::time_point> deadline() const { return std::nullopt; }
    virtual void expire(Clock::time_point /*now*/) {}
};

class LinkLoop {
public:
    // Throws std::system_error when the wake-up cannot be made.
    LinkLoop();
    LinkLoop(const LinkLoop&) = delete;
    LinkLoop& operator=(const LinkLoop&) = delete;

    // A source is served from the next turn on; a removed one is not called
    // again, even later in the turn that removes it.
    void add(LoopSource* source);
    void remove(LoopSource* source);

    // From any thread: `task` runs on the loop's thread at its next turn.
    void post(std::function<void()> task);
    // On the loop's thread: `task` runs at the end of this turn, when no
    // source is in the middle of a call (a link may end itself this way).
    void defer(std::function<void()> task);

    // For a signal handler (async-signal-safe): the loop makes a turn, which
    // ends with `afterTurn` of run().
    void wake() noexcept { wakeup_.raise(); }

    // Serves until stop(); `afterTurn` runs after every turn.
    void run(const std::function<void()>& afterTurn);
    void stop() { stopped_ = true; }

private:
    void turn();
    void runTasks();

    platform::Wakeup wakeup_;
    std::vector<LoopSource*> sources_;
    bool removed_ = false; // sources_ holds null slots to compact
    std::vector<platform::Watch> watches_;
    std::vector<std::size_t> watched_; // watches_[i] belongs to sources_[watched_[i]]
    std::vector<std::function<void()>> deferred_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;
    bool stopped_ = false;
};

} // namespace tervo::sim
