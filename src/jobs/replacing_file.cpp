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

} // namespace

ReplacingFile::ReplacingFile(std::string finalPath) : finalPath_(std::move(finalPath)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

ReplacingFile::Result ReplacingFile::open() {
    discard();
    failed_ = false;
    struct stat existing {};
    const bool exists = ::stat(finalPath_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return Result::CannotCreate;
    if (!exists && errno != ENOENT)
        return Result::CannotCreate;

    // A short hidden name beside the final one: the rename stays within one
    // file system, and a final name near the length limit still leaves room.
    static std::atomic<unsigned> serial{0};
    const std::string folder = folderOf(finalPath_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tempPath_ = folder + (folder == "/" ? "" : "/") + ".parvel-" + std::to_string(::getpid()) +
                    "-" + std::to_string(serial++) + ".tmp";
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        return Result::CannotCreate;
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
    return buffer_.size() < kFlushAt || flush();
}

bool ReplacingFile::restart() {
    if (fd_ < 0)
        return false;
    buffer_.clear();
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        failed_ = true;
    return !failed_;
}

ReplacingFile::Result ReplacingFile::commit() {
    if (fd_ < 0)
        return Result::CannotCreate;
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
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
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
