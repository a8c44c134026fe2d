#pragma once
// Runs a program to its end and keeps what it wrote, for tests that check a
// command-line tool as a shell would see it.

#include <string>
#include <vector>

namespace parvel::test {

struct ProcessResult {
    int exitCode = -1; // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// Where the program's standard output goes: a pipe, or a terminal (the slave
// of a pseudo-terminal in raw mode, so that its bytes come through unchanged).
enum class Stdout { Pipe, Terminal };

// `argv[0]` is the program's path; `workDir` empty keeps the current folder.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir = {},
                         Stdout stdoutTo = Stdout::Pipe);

} // namespace parvel::test
