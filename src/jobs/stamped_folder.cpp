/*
 * Makes an output folder for a job inside the folder held in a caller's buffer, writing the final
 * path back into that buffer only on success. With a name, the stamped sub-folder
 * "<name>_YYYYMMDD_hhmmss" is built from localNow(), and when mkdir reports that it already
 * exists, "_1" to "_99" are tried in turn. Without a name, the folder itself is made or an
 * existing directory is accepted. createStampedFolder is makeStampedFolder plus a warning owned by
 * the job's parent window.
 */
#include "jobs/stamped_folder.h"

#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/local_clock.h"
#include "jobs/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace parvel {

namespace {

// The attempt that tries "_99" is attempt 100, so it is the last one: 100 > 99 refuses.
constexpr int kMaxSuffix = 99;

int refuse() {
    return 1;
}

std::string stamp(const char* name) {
    const LocalDateTime now = localNow();
    char text[64];
    std::snprintf(text, sizeof text, "_%04d%02d%02d_%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return name + std::string(text);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where no other name can help: the place itself is wrong.
bool placeIsWrong(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == EINVAL ||
           error == EILSEQ;
}

} // namespace

int createStampedFolder(char* path, std::size_t pathSize, const char* name) {
    if (makeStampedFolder(path, pathSize, name) == 0)
        return 0;
    ShowMessage(jobState().parentWindow, cpText("Chyba"),
                cpText("Nemôžem vytvoriť adresár na zadanej ceste."), 0, kMbIconWarning);
    return 1;
}

int makeStampedFolder(char* path, std::size_t pathSize, const char* name) {
    // A buffer without a NUL inside pathSize (length == pathSize), an empty path or one starting
    // with a control character is refused before any use.
    const std::size_t length = pathSize > 0 ? strnlen(path, pathSize) : 0;
    if (length == 0 || length == pathSize || static_cast<unsigned char>(path[0]) < 32)
        return refuse();

    std::string folder(path, length);
    // Trailing slashes go, except for a lone "/", so that "/" plus the stamp gives "/name_..." and
    // not "//name_...".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (name != nullptr)
        folder += (folder == "/" ? "" : "/") + stamp(name);
    const std::size_t stampedLength = folder.size();

    for (int attempt = 1;; ++attempt) {
        // There must be room for the terminating NUL, so a path of exactly pathSize bytes is
        // refused too.
        if (folder.size() >= pathSize)
            return refuse();
        if (::mkdir(folder.c_str(), 0777) == 0) {
            std::memcpy(path, folder.c_str(), folder.size() + 1);
            return 0;
        }
        const int error = errno;
        // Only an unnamed call accepts EEXIST, and only for a directory. A named call treats it as
        // a taken name and tries the next suffix.
        if (error == EEXIST && name == nullptr) {
            // A file of that name is no folder to write into.
            if (!isFolder(folder))
                return refuse();
            std::memcpy(path, folder.c_str(), folder.size() + 1);
            return 0;
        }
        // Errors of the place itself are not retried, because no suffix would help.
        if (attempt > kMaxSuffix || placeIsWrong(error) || name == nullptr)
            return refuse();
        // Cutting back to the stamped name first makes "_2" replace "_1" instead of giving "_1_2".
        folder.resize(stampedLength);
        folder += "_" + std::to_string(attempt);
    }
}

} // namespace parvel
