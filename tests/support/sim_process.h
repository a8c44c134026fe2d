#pragma once
// Runs tervo-sim as a separate process for a test: in a fresh temporary folder
// that is both its state folder and its working directory (so its serial
// ports appear there as ports/COMn), on a free loopback port.
//
// A test that opens a COM port through tervocomm must resolve ports/COMn in
// workDir(): chdir there first (ScopedChdir below), or pass the test's own
// folder as `workDir` to start().
//
// Failures to start throw std::runtime_error with the reason.
//
// The printer is told to end when the thread that started it ends (so that a
// crashed test leaves no printer behind): start it from a thread that
// outlives its use, normally the test's main thread.

#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace parvel::test {

class SimProcess {
public:
    SimProcess();
    ~SimProcess(); // stops the printer and removes the temporary folder
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts tervo-sim with `extraArgs` (e.g. {"--fail", "gDT=3"}) and one
    // --serial COMn per entry of `serialPorts`; waits until it has announced
    // every endpoint. May be called again after stop(): the printer keeps its
    // memory (same state folder). An empty `workDir` means the temp folder.
    void start(const std::vector<std::string>& extraArgs = {},
               const std::vector<int>& serialPorts = {}, const std::string& workDir = {});
    // SIGTERM, then waits for the exit; returns the exit status (-1 if it had to
    // be killed or was not running).
    int stop();
    // stop(), then start() again with the same arguments.
    void restart();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    int port() const { return port_; }
    std::string tcpAddress() const; // "127.0.0.1:PORT"
    const std::string& stateDir() const { return stateDir_; }
    const std::string& workDir() const { return workDir_; }
    // The pseudo-terminal behind COM `n` (/dev/pts/N) and the link that names it.
    std::string serialDevice(int n) const;
    std::string serialLink(int n) const; // workDir()/ports/COMn

    // The files the printer writes (raw CP1250 bytes; "" when absent).
    std::string readFile(const std::string& name) const;
    // One entry per line of commands.log. The printer keeps the lines of the
    // commands it answered in memory for a moment; a running printer is first
    // asked to write them out (and waited for), so every command whose answer
    // has arrived is there.
    std::vector<std::string> commandsLog() const;
    std::string paperText() const { return readFile("paper.txt"); }
    std::string displayText() const { return readFile("display.txt"); }
    // How many times the printer executed `command` (from commands.log).
    int executedCount(const std::string& command) const;

    static std::string binaryPath();

private:
    void awaitLogFlush() const;

    std::string tempDir_;
    std::string stateDir_;
    std::string workDir_;
    std::vector<std::string> args_;
    std::vector<int> serialPorts_;
    std::string requestedWorkDir_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    mutable std::string stdoutBuffer_; // what the printer said beyond the lines read so far
    mutable std::mutex logMutex_;
    int port_ = 0;
    std::map<int, std::string> serialDevices_;
};

// Changes the working directory for the lifetime of the object.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string previous_;
};

} // namespace parvel::test
