#pragma once
// Runs a piece of a test as a user without special rights, so that file modes
// and device rights count as they do for a technician. As root (in containers
// and CI) the piece runs in a child process that has given up root for the
// user "nobody"; otherwise it runs right here.
//
// The piece returns 0 for success or a small number that names what went
// wrong; a child that dies counts as 100 + its signal. Use nothing in the
// piece that needs the test's threads (no GoogleTest assertions, no Qt).
// Folders the piece uses must be open to others (0755, or 0777 to write).

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parvel::test {

inline int runAsOrdinaryUser(const std::function<int()>& piece) {
    if (::geteuid() != 0)
        return piece();
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return 99;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0)
        return 98;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(97);
        ::_exit(piece());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status))
        return 100 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace parvel::test
