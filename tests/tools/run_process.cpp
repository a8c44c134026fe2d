/*
 * Runs a program to its end, with its stdout sent to a pipe or a raw pseudo-terminal and its
 * stderr sent to a pipe. Pipe owns two descriptors and closes them. Terminal keeps the same
 * layout, with the master as the read end and the slave as the write end, so runProcess handles
 * both alike. The parent forks, closes its write ends, reads both streams together until each
 * closes, and then collects the exit status. Descriptors open close-on-exec, and dup2 clears that
 * flag on its copies, so only stdout and stderr reach the program.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

namespace parvel::test {
namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        // On failure both ends are -1, so closeFd and the reading loop skip them.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            fds[0] = fds[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead() { closeFd(fds[0]); }
    void closeWrite() { closeFd(fds[1]); }
    static void closeFd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        // Resetting to -1 makes a second close do nothing, for example when the destructor runs
        // after closeWrite.
        fd = -1;
    }
};

// A pseudo-terminal in raw mode: the program writes to `fds[1]` (the slave),
// we read from `fds[0]` (the master). It has the same shape as a Pipe.
struct Terminal : Pipe {
    Terminal() {
        // Drops the pipe the base constructor opened before the pseudo-terminal replaces it.
        closeRead();
        closeWrite();
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0)
            return;
        fds[0] = master;
        // If this fails, fds[1] stays -1 while the destructor still closes the master.
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        fds[1] = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        // Raw mode turns off newline and control processing, so the program's bytes arrive
        // unchanged.
        if (fds[1] >= 0 && ::tcgetattr(fds[1], &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fds[1], TCSANOW, &tio);
        }
    }
};

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         Stdout stdoutTo) {
    ProcessResult result;
    std::optional<Pipe> pipe;
    std::optional<Terminal> terminal;
    // Only one of the two optionals is built, and out refers to whichever it is.
    Pipe& out = stdoutTo == Stdout::Terminal ? terminal.emplace() : pipe.emplace();
    Pipe err;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    // If fork fails, the result keeps exitCode -1 and empty output.
    if (pid < 0)
        return result;
    if (pid == 0) {
        ::dup2(out.fds[1], STDOUT_FILENO);
        ::dup2(err.fds[1], STDERR_FILENO);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // Without these closes, the parent's copies of the write ends would keep the reads from ever
    // seeing end of file.
    out.closeWrite();
    err.closeWrite();

    // Both pipes are drained together so that a chatty stderr cannot block
    // the program while we wait on stdout.
    std::array<pollfd, 2> fds = {pollfd{out.fds[0], POLLIN, 0}, pollfd{err.fds[0], POLLIN, 0}};
    std::array<std::string*, 2> sinks = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) { // a terminal's end shows as EIO
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal leaves exitCode at -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace parvel::test
