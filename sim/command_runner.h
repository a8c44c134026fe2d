#pragma once
// The printer does one thing at a time: every command from every link runs on
// this one thread, in arrival order, so that the network threads never wait
// for a slow command (and can keep the host informed with BUSY meanwhile).

#include "dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tervo::sim {

class CommandRunner {
public:
    using Done = std::function<void(CommandResult)>;

    // `delay`: how long the printer ponders before it runs each command.
    CommandRunner(Dispatcher& dispatcher, Printer& printer, std::chrono::milliseconds delay);
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // `done` is called on the runner thread; it must hand the result over to
    // the caller's own thread.
    void submit(std::string command, std::string arguments, Done done);
    // Runs a quick command on the calling thread when the printer is idle
    // (nothing running or queued, no --delay-ms); false when it must be
    // submitted instead.
    bool tryRunNow(std::string_view command, std::string_view arguments, CommandResult& result);
    // Lets the running command end early, drops the queue and joins the thread.
    void stop();
    // The command log (see CommandLog): whether it holds unwritten lines, and
    // writing them out.
    bool logHasUnwritten();
    void flushLog();

private:
    struct Job {
        std::string command;
        std::string arguments;
        Done done;
    };
    void loop();

    Dispatcher& dispatcher_;
    Printer& printer_;
    std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool executing_ = false; // a command runs, on either thread
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tervo::sim
