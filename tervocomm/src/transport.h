#pragma once
// One byte stream to a printer, TCP or serial. The link's exchange logic runs
// on top of it and knows nothing of sockets or ports.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace tervo {

using Clock = std::chrono::steady_clock;

class Transport {
public:
    virtual ~Transport() = default;

    // Writes all of `bytes`. 0, or TERVO_E_TIMEOUT, TERVO_E_LINK_LOST, TERVO_E_ABORTED.
    virtual int write(std::string_view bytes, Clock::time_point deadline) = 0;

    // Waits for at least one byte and stores what arrived in `buffer`; `got`
    // tells how many. 0, or TERVO_E_TIMEOUT, TERVO_E_LINK_LOST, TERVO_E_ABORTED.
    virtual int read(char* buffer, std::size_t size, std::size_t& got,
                     Clock::time_point deadline) = 0;

    // How long `bytes` take on the line itself (serial speed); zero for TCP.
    virtual Clock::duration lineTime(std::size_t bytes) const = 0;

    // The only call that may come from another thread: makes a blocked write or
    // read return TERVO_E_ABORTED. An abort that finds nothing blocked stays
    // pending until the next write or read, so it cannot slip in between two.
    void abort() {
        aborted_.store(true);
        wake();
    }
    bool abortPending() const { return aborted_.load(); }
    void clearAbort() { aborted_.store(false); }

protected:
    virtual void wake() = 0;

private:
    std::atomic<bool> aborted_{false};
};

} // namespace tervo
