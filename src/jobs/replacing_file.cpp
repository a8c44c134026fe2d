#include "jobs/replacing_file.h"

#include "jobs/regular_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvel {

namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with the symbolic links of its last part followed (also to a target
// that does not exist yet); `path` itself when there are none. Empty for a
// chain of links that does not end.
std::string followLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                           '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return {};
        if (target.front() != '/') {
            const std::string folder = folderOf(path);
            target = (folder == "/" ? "" : folder) + "/" + target;
        }
        path = std::move(target);
    }
    return {};
}

bool cannotCreateHere(int error) {
    return error == EACCES || error == EPERM;
}

} // namespace

ReplacingFile::ReplacingFile(std::string finalPath) : finalPath_(std::move(finalPath)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

ReplacingFile::Result ReplacingFile::open() {
    discard();
    failed_ = false;
    inPlace_ = false;
    targetPath_ = followLinks(finalPath_);
    if (targetPath_.empty())
        return Result::CannotCreate;
    struct stat existing {};
    const bool exists = ::stat(targetPath_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return Result::CannotCreate;
    if (!exists && errno != ENOENT)
        return Result::CannotCreate;
    // What the user could not overwrite is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, targetPath_.c_str(), W_OK, AT_EACCESS) != 0)
        return Result::CannotWrite;

    // A short hidden name beside the target: the rename stays within one
    // file system, and a final name near the length limit still leaves room.
    static std::atomic<unsigned> serial{0};
    const std::string folder = folderOf(targetPath_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tempPath_ = folder + (folder == "/" ? "" : "/") + ".parvel-" + std::to_string(::getpid()) +
                    "-" + std::to_string(serial++) + ".tmp";
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        if (!exists || !cannotCreateHere(errno))
            return Result::CannotCreate;
        // No new file may be made here, but this one may be written: in
        // place, at commit().
        fd_ = ::open(targetPath_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (fd_ >= 0 && (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0)
            return errno == EACCES ? Result::CannotWrite : Result::CannotCreate;
        inPlace_ = true;
        buffer_.clear();
        return Result::Ok;
    }
    // A replaced file keeps its permissions.
    if (exists)
        ::fchmod(fd_, existing.st_mode & 07777);
    buffer_.clear();
    return Result::Ok;
}

bool ReplacingFile::flush() {
    if (!failed_ && !writeAll(fd_, buffer_.data(), buffer_.size()))
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool ReplacingFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed_)
        return false;
    buffer_.append(bytes);
    return inPlace_ || buffer_.size() < kFlushAt || flush();
}

bool ReplacingFile::restart() {
    if (fd_ < 0)
        return false;
    buffer_.clear();
    if (inPlace_)
        return !failed_;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        failed_ = true;
    return !failed_;
}

ReplacingFile::Result ReplacingFile::commit() {
    if (fd_ < 0)
        return Result::CannotCreate;
    if (inPlace_) {
        if (::ftruncate(fd_, 0) != 0)
            failed_ = true;
        flush();
        if (::close(fd_) != 0)
            failed_ = true;
        fd_ = -1;
        return failed_ ? Result::CannotWrite : Result::Ok;
    }
    flush();
    // close() is where some file systems report a write that did not land.
    if (::close(fd_) != 0)
        failed_ = true;
    fd_ = -1;
    if (failed_) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return Result::CannotWrite;
    }
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return Result::CannotCreate;
    }
    tempPath_.clear();
    return Result::Ok;
}

void ReplacingFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    buffer_.clear();
}

} // namespace parvel
