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
        if (stopping_)
            return;
        jobs_.push_back({std::move(command), std::move(arguments), std::move(done)});
    }
    cv_.notify_one();
}

bool CommandRunner::tryRunNow(std::string_view command, std::string_view arguments,
                              CommandResult& result) {
    if (delay_.count() > 0 || dispatcher_.mayTakeLong(command))
        return false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || executing_ || !jobs_.empty())
            return false;
        executing_ = true;
    }
    result = dispatcher_.execute(command, arguments);
    {
        std::lock_guard lock(mutex_);
        executing_ = false;
    }
    cv_.notify_one();
    return true;
}

void CommandRunner::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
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
        if (delay_.count() > 0 && !printer_.wait(delay_))
            return;
        CommandResult result = dispatcher_.execute(job.command, job.arguments);
        {
            std::lock_guard lock(mutex_);
            executing_ = false;
        }
        job.done(std::move(result));
    }
}

} // namespace tervo::sim
