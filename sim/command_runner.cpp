/*
 * Runs dispatcher commands one at a time, in submission order, on a worker thread that starts in
 * the constructor. submit() queues jobs under the mutex and signals the thread. loop() takes the
 * front job only when nothing is executing, optionally waits the delay, records and flushes the
 * log, executes, then calls done outside the lock. tryRunNow() lets the caller's thread run a
 * command directly when the runner is idle. The shared executing_ flag keeps the two paths from
 * overlapping.
 */
#include "command_runner.h"

namespace tervo::sim {

CommandRunner::CommandRunner(Dispatcher& dispatcher, Printer& printer,
                             std::chrono::milliseconds delay)
    : dispatcher_(dispatcher), printer_(printer), delay_(delay), thread_([this] { loop(); }) {}

CommandRunner::~CommandRunner() {
    stop();
}

void CommandRunner::submit(std::string command, std::string arguments, Done done) {
    {
        std::lock_guard lock(mutex_);
        // After stop(), submissions are dropped and their done is never called.
        if (stopping_)
            return;
        jobs_.push_back({std::move(command), std::move(arguments), std::move(done)});
    }
    cv_.notify_one();
}

bool CommandRunner::logHasUnwritten() {
    return printer_.log().hasUnwritten();
}

void CommandRunner::flushLog() {
    printer_.log().flush();
}

bool CommandRunner::tryRunNow(std::string_view command, std::string_view arguments,
                              CommandResult& result) {
    // With a delay or a possibly long command, the caller must submit() instead.
    if (delay_.count() > 0 || dispatcher_.mayTakeLong(command))
        return false;
    {
        std::lock_guard lock(mutex_);
        // Running now while a job is queued or running would overtake it and break the order.
        if (stopping_ || executing_ || !jobs_.empty())
            return false;
        executing_ = true;
    }
    dispatcher_.record(command, arguments);
    result = dispatcher_.execute(command, arguments);
    // Nothing can have been queued meanwhile (submit and this run on the
    // link's thread), so the runner has no reason to wake up.
    std::lock_guard lock(mutex_);
    executing_ = false;
    return true;
}

void CommandRunner::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Cleared jobs never get their done called.
        jobs_.clear();
    }
    cv_.notify_one();
    printer_.stopWaiting();
    if (thread_.joinable())
        thread_.join();
}

void CommandRunner::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || (!jobs_.empty() && !executing_); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            executing_ = true;
        }
        // When printer_.wait returns false, the job is dropped and the thread ends.
        if (delay_.count() > 0 && !printer_.wait(delay_))
            return;
        // A slow command shows in the log while it runs.
        dispatcher_.record(job.command, job.arguments);
        printer_.log().flush();
        CommandResult result = dispatcher_.execute(job.command, job.arguments);
        {
            std::lock_guard lock(mutex_);
            executing_ = false;
        }
        // done runs outside the lock, so it may call submit() without deadlocking.
        job.done(std::move(result));
    }
}

} // namespace tervo::sim
