/*
 * Implements the waits on Linux with poll and an eventfd. raise() adds 1 to the eventfd counter.
 * wait() builds one pollfd per watch, with the eventfd last, polls with a clamped timeout, maps
 * each revents back to Watch::ready and drains the eventfd when it fired. Several raises before a
 * wait collapse into one woken outcome, because one eventfd read takes the whole counter and
 * resets it.
 */
#include "platform/wait.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/eventfd.h>
#endif

namespace platform {

// An eventfd on Linux; a pipe (read end in handle_, write end beside it)
// elsewhere would do the same.
struct WaitAccess {
    static Handle handle(const Wakeup& wakeup) { return wakeup.handle_; }
};

Wakeup::Wakeup() {
#ifdef __linux__
    // Non-blocking, so that neither raise() nor the draining read in wait() can block.
    handle_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#else
#error "a POSIX system without eventfd needs a pipe here"
#endif
    // On failure valid() is false, and wait() then polls the watches alone.
    if (handle_ < 0)
        handle_ = kNoHandle;
}

Wakeup::~Wakeup() {
    if (handle_ != kNoHandle)
        ::close(handle_);
}

void Wakeup::raise() noexcept {
    const std::uint64_t one = 1;
    const int saved = errno; // a signal handler must leave errno as it found it
    [[maybe_unused]] const ssize_t n = ::write(handle_, &one, sizeof one);
    errno = saved;
}

namespace {

// Up to 16 pollfds, such as 15 watches plus the wake-up, fit on the stack. More are allocated.
constexpr std::size_t kStackWatches = 16;

short pollEvents(unsigned want) {
    short events = 0;
    if (want & kReadable)
        events |= POLLIN;
    if (want & kWritable)
        events |= POLLOUT;
    return events;
}

unsigned readyFor(unsigned want, short revents) {
    unsigned ready = 0;
    if (revents & POLLIN)
        ready |= kReadable;
    if (revents & POLLOUT)
        ready |= kWritable;
    // Error, hang-up and an invalid descriptor mark every wanted direction ready. The final mask
    // drops, for example, POLLOUT on a watch that wants only reading.
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        ready |= want;
    return ready & want;
}

} // namespace

WaitOutcome wait(Watch* watches, std::size_t count, Wakeup* wakeup,
                 std::chrono::milliseconds timeout) {
    WaitOutcome outcome;
    const bool withWakeup = wakeup != nullptr && wakeup->valid();
    const std::size_t total = count + (withWakeup ? 1 : 0);
    pollfd stackFds[kStackWatches];
    std::unique_ptr<pollfd[]> heapFds;
    pollfd* fds = stackFds;
    if (total > kStackWatches) {
        heapFds.reset(new pollfd[total]);
        fds = heapFds.get();
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Cleared first, so that a timeout or failure leaves every watch showing nothing ready.
        watches[i].ready = 0;
        fds[i] = {watches[i].handle, pollEvents(watches[i].want), 0};
    }
    if (withWakeup)
        fds[count] = {WaitAccess::handle(*wakeup), POLLIN, 0};

    // A negative timeout becomes -1 (no limit), and values beyond int are cut to INT32_MAX
    // milliseconds.
    const int limit = timeout.count() < 0           ? -1
                      : timeout.count() > INT32_MAX ? INT32_MAX
                                                    : static_cast<int>(timeout.count());
    const int n = ::poll(fds, static_cast<nfds_t>(total), limit);
    if (n < 0) {
        // EINTR is reported as neither failed nor woken, with nothing ready.
        outcome.failed = errno != EINTR;
        return outcome;
    }
    if (n == 0)
        return outcome;
    for (std::size_t i = 0; i < count; ++i) {
        watches[i].ready = readyFor(watches[i].want, fds[i].revents);
        if (watches[i].ready != 0)
            ++outcome.ready;
    }
    if (withWakeup && fds[count].revents != 0) {
        // Taken in any case, so that a wake-up that has been answered already
        // does not make every later wait return at once.
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t r =
            ::read(WaitAccess::handle(*wakeup), &value, sizeof value);
        outcome.woken = true;
    }
    return outcome;
}

bool entryExists(const std::string& path) {
    struct stat st;
    // lstat is used so that a dangling link still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

bool isCharacterDevice(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a device counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace platform
