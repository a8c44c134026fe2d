/*
 * Keeps sent lines in a capped deque, newest first, with a browse position that older and newer
 * move through show, which clamps it to 1..size.
 */
#include "service/console_history.h"

#include <algorithm>

namespace parvel {

ConsoleHistory::ConsoleHistory(std::size_t maxEntries)
    : maxEntries_(std::max<std::size_t>(maxEntries, 1)) {}

void ConsoleHistory::add(std::string line) {
    entries_.push_front(std::move(line));
    if (entries_.size() > maxEntries_)
        entries_.pop_back();
    position_ = 0;
}

std::string ConsoleHistory::older() {
    // From 0 (not browsing), Up goes to 1, the newest entry.
    return show(static_cast<long long>(position_) + 1);
}

std::string ConsoleHistory::newer() {
    return show(static_cast<long long>(position_) - 1);
}

std::string ConsoleHistory::show(long long position) {
    if (entries_.empty()) {
        position_ = 0;
        return {};
    }
    // Down at the newest entry, or before browsing starts, clamps to 1 and shows the newest again.
    // Up at the oldest entry stays there.
    position = std::clamp<long long>(position, 1, static_cast<long long>(entries_.size()));
    position_ = static_cast<std::size_t>(position);
    return entries_[position_ - 1];
}

} // namespace parvel
