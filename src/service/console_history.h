#pragma once
// The lines sent from the console, newest first, browsed with Up and Down.
// It keeps the newest lines up to a cap.

#include <cstddef>
#include <deque>
#include <string>

namespace parvel {

class ConsoleHistory {
public:
    static constexpr std::size_t kDefaultMaxEntries = 1000;

    explicit ConsoleHistory(std::size_t maxEntries = kDefaultMaxEntries);

    // Puts `line` in front and stops browsing.
    void add(std::string line);
    void stopBrowsing() { position_ = 0; }

    // Up: one entry older. Down: one entry newer. Each returns the entry the
    // command line shows; browsing stops at the newest and at the oldest, and
    // an empty history shows the empty text.
    std::string older();
    std::string newer();

    // 0 while not browsing; 1 is the newest entry.
    std::size_t position() const { return position_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::string show(long long position);

    std::size_t maxEntries_;
    std::deque<std::string> entries_; // newest first
    std::size_t position_ = 0;
};

} // namespace parvel
