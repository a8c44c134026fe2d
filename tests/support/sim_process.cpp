/*
 * Starts tervo-sim as a child process whose standard output is a pipe, then reads its announcement
 * lines to learn the TCP port and the pseudo-terminal behind each serial port. The same pipe is
 * read again in awaitLogFlush() after sending SIGUSR1, until the "log flushed" line comes back.
 * stdoutBuffer_ holds bytes read past the last line, so both readers must go through readLine with
 * that buffer. stop() reaps the child, killing it after a time-out, and closes the pipe; the
 * destructor also removes the temporary folder.
 */
#include "sim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace parvel::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Time limits for all announcement lines to arrive, for the exit after SIGTERM before SIGKILL is
// sent, and for the flush reply.
constexpr auto kStartTimeout = 15s;
constexpr auto kStopTimeout = 10s;
constexpr auto kFlushTimeout = 10s;

std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp rewrites XXXXXX in place, so pattern
    // becomes the path of the created folder.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tervo-sim-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    return pattern;
}

// Reads one line from `fd` before `deadline`; false on end of file or time-out.
bool readLine(int fd, std::string& buffer, std::string& line,
              std::chrono::steady_clock::time_point deadline) {
    // Bytes after the newline stay in buffer for the next call: buffer "a\nb" yields line "a" and
    // keeps "b".
    for (;;) {
        if (auto nl = buffer.find('\n'); nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        // The time left is recomputed on each pass, so repeated polls together never run past the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[512];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // n == 0 is end of file, which happens once the child has closed or exited.
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace

// stateDir_ and workDir_ are built from tempDir_, which relies on tempDir_ being declared before
// them.
SimProcess::SimProcess() : tempDir_(makeTempDir()), stateDir_(tempDir_), workDir_(tempDir_) {}

SimProcess::~SimProcess() {
    stop();
    std::error_code ignored;
    fs::remove_all(tempDir_, ignored);
}

std::string SimProcess::binaryPath() {
    return TERVO_SIM_PATH;
}

void SimProcess::start(const std::vector<std::string>& extraArgs,
                       const std::vector<int>& serialPorts, const std::string& workDir) {
    if (running())
        throw std::runtime_error("tervo-sim is already running");
    // Stored so that restart() can repeat the call; the empty workDir is kept as given, so a
    // restart again picks the temp folder.
    args_ = extraArgs;
    serialPorts_ = serialPorts;
    requestedWorkDir_ = workDir;
    workDir_ = workDir.empty() ? tempDir_ : workDir;

    // Port 0 lets the simulator choose a free port, which is read back from its "tcp" line.
    std::vector<std::string> args = {binaryPath(), "--state", stateDir_, "--listen", "127.0.0.1:0"};
    for (int n : serialPorts) {
        args.push_back("--serial");
        args.push_back("COM" + std::to_string(n));
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // argv points into args, so args must outlive execv; it is built before fork so the child
    // needs no allocation.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM); // a crashed test leaves no printer behind
        // If the parent ended before prctl took effect, no death signal would ever come, so the
        // child gives up.
        if (getppid() != parent)
            _exit(127);
        dup2(pipeFds[1], STDOUT_FILENO);
        if (chdir(workDir_.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Closing the parent's write end lets readLine see end of file once the child exits.
    close(pipeFds[1]);
    pid_ = pid;
    stdoutFd_ = pipeFds[0];

    // "tervo-sim: tcp 127.0.0.1:PORT", then "tervo-sim: serial COMn /dev/pts/N" per port.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::string& buffer = stdoutBuffer_;
    std::string line;
    buffer.clear();
    serialDevices_.clear();
    port_ = 0;
    // One tcp line plus one line per serial port: for serialPorts {7}, two lines are expected.
    for (std::size_t expected = 1 + serialPorts.size(); expected > 0; --expected) {
        if (!readLine(stdoutFd_, buffer, line, deadline)) {
            stop();
            throw std::runtime_error("tervo-sim did not start (see its messages above)");
        }
        std::istringstream in(line);
        std::string tag, kind;
        in >> tag >> kind;
        if (kind == "tcp") {
            std::string address;
            in >> address;
            port_ = std::stoi(address.substr(address.rfind(':') + 1));
        } else if (kind == "serial") {
            std::string com, device;
            in >> com >> device;
            // "COM7" without its first three characters gives key 7.
            serialDevices_[std::stoi(com.substr(3))] = device;
        } else {
            stop();
            throw std::runtime_error("unexpected line from tervo-sim: " + line);
        }
    }
}

int SimProcess::stop() {
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    int result = -1;
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    for (;;) {
        // WNOHANG lets the loop check the deadline every 10 ms instead of blocking.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Reset on every path, so running() turns false and start() may be called again.
    pid_ = -1;
    if (stdoutFd_ >= 0)
        close(stdoutFd_);
    stdoutFd_ = -1;
    return result;
}

void SimProcess::restart() {
    stop();
    // Copies, so that start() does not receive references to the members it assigns.
    const auto args = args_;
    const auto ports = serialPorts_;
    const auto dir = requestedWorkDir_;
    start(args, ports, dir);
}

std::string SimProcess::tcpAddress() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string SimProcess::serialDevice(int n) const {
    auto it = serialDevices_.find(n);
    return it == serialDevices_.end() ? std::string() : it->second;
}

std::string SimProcess::serialLink(int n) const {
    return workDir_ + "/ports/COM" + std::to_string(n);
}

std::string SimProcess::readFile(const std::string& name) const {
    // When the file is absent, nothing is inserted and the result is "".
    std::ifstream in(stateDir_ + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void SimProcess::awaitLogFlush() const {
    // Serialises const callers that share the pipe and stdoutBuffer_.
    std::lock_guard lock(logMutex_);
    if (pid_ <= 0 || kill(pid_, SIGUSR1) != 0)
        return; // a printer that has ended wrote everything
    const auto deadline = std::chrono::steady_clock::now() + kFlushTimeout;
    // Earlier lines are discarded until the flush line itself is read.
    for (std::string line; line != "tervo-sim: log flushed";)
        if (!readLine(stdoutFd_, stdoutBuffer_, line, deadline))
            throw std::runtime_error("tervo-sim did not write out commands.log");
}

std::vector<std::string> SimProcess::commandsLog() const {
    awaitLogFlush();
    std::vector<std::string> lines;
    std::istringstream in(readFile("commands.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int SimProcess::executedCount(const std::string& command) const {
    int count = 0;
    for (const std::string& line : commandsLog())
        if (line.compare(0, command.size() + 1, command + "\t") == 0)
            ++count;
    return count;
}

// The previous directory is taken first; the destructor restores it and ignores errors.
ScopedChdir::ScopedChdir(const std::string& dir) : previous_(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

} // namespace parvel::test
