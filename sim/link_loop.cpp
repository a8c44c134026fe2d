/*
 * Runs the loop's turns: each turn compacts removed sources, gathers every source's handle and the
 * earliest deadline, waits once on them and the wake-up, then calls ready(), expire(), posted
 * tasks and deferred tasks, in that order. Only the posted tasks cross threads, under
 * postedMutex_; everything else stays on the loop's thread.
 */
#include "link_loop.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tervo::sim {

LinkLoop::LinkLoop() {
    if (!wakeup_.valid())
        throw std::system_error(errno, std::generic_category(), "wake-up of the link loop");
}

void LinkLoop::add(LoopSource* source) {
    sources_.push_back(source);
}

void LinkLoop::remove(LoopSource* source) {
    const auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) {
        *it = nullptr;
        removed_ = true;
    }
}

void LinkLoop::post(std::function<void()> task) {
    bool first = false;
    {
        std::lock_guard lock(postedMutex_);
        first = posted_.empty();
        posted_.push_back(std::move(task));
    }
    // One raise per batch: the loop takes all that waits when it wakes.
    if (first)
        wakeup_.raise();
}

void LinkLoop::defer(std::function<void()> task) {
    deferred_.push_back(std::move(task));
}

void LinkLoop::run(const std::function<void()>& afterTurn) {
    while (!stopped_) {
        turn();
        if (afterTurn)
            afterTurn();
    }
}

void LinkLoop::turn() {
    if (removed_) {
        sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
        removed_ = false;
    }
    watches_.clear();
    watched_.clear();
    std::optional<Clock::time_point> earliest;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        LoopSource* source = sources_[i];
        const unsigned want = source->interest();
        // A source with nothing to wait for is not watched, but its deadline still bounds the
        // wait.
        if (want != 0 && source->handle() != platform::kNoHandle) {
            watches_.push_back({source->handle(), want, 0});
            watched_.push_back(i);
        }
        if (const auto due = source->deadline(); due && (!earliest || *due < *earliest))
            earliest = due;
    }
    // -1 waits without limit, when there is neither a deferred task nor a deadline.
    std::chrono::milliseconds timeout(-1);
    if (!deferred_.empty()) {
        timeout = std::chrono::milliseconds(0);
    } else if (earliest) {
        // Rounding up keeps the wait from ending just short of a deadline: 0.4 ms left waits 1 ms,
        // not 0 ms followed by a turn where nothing is due yet.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*earliest - Clock::now());
        timeout = std::max(left, std::chrono::milliseconds(0));
    }

    const auto outcome = platform::wait(watches_.data(), watches_.size(), &wakeup_, timeout);
    if (outcome.ready > 0) {
        for (std::size_t k = 0; k < watches_.size(); ++k) {
            LoopSource* source = sources_[watched_[k]];
            // The null check skips a source removed by an earlier ready() in this same turn.
            if (watches_[k].ready != 0 && source != nullptr)
                source->ready(watches_[k].ready);
        }
    }
    if (earliest) {
        const auto now = Clock::now();
        // Sources added in this turn are looked at too: their deadlines lie ahead.
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            LoopSource* source = sources_[i];
            if (source == nullptr)
                continue;
            if (const auto due = source->deadline(); due && *due <= now)
                source->expire(now);
        }
    }
    if (outcome.woken)
        runTasks();
    // Repeats because a deferred task may defer more.
    while (!deferred_.empty()) {
        std::vector<std::function<void()>> tasks;
        tasks.swap(deferred_);
        for (auto& task : tasks)
            task();
    }
}

void LinkLoop::runTasks() {
    {
        std::lock_guard lock(postedMutex_);
        // After the swap posted_ is empty, so a post() made while these tasks run raises the
        // wake-up again; the tasks run without holding the mutex.
        running_.swap(posted_);
    }
    for (auto& task : running_)
        task();
    running_.clear();
}

} // namespace tervo::sim
