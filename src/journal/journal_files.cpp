/*
 * Implements the file side of a journal download through open folder descriptors. ScratchFile
 * makes a file with no name through O_TMPFILE, falling back to a hidden temporary name where the
 * file system refuses that, and PendingVersion adds the two ways such a file gets a version name:
 * by hard link or non-replacing rename, never touching an existing file, or by an atomic rename
 * over the previous version. BufferedWriter and LineReader move bytes through fixed 64 KiB
 * buffers; a failed writer stays failed until reset, and a reader's line lasts until its next
 * call.
 */
#include "journal/journal_files.h"

#include "jobs/regular_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace parvel::journal {

namespace {

// File systems without unnamed files say so with one of these.
bool noUnnamedFiles(int error) {
    // Any other error from O_TMPFILE fails create without trying a named file.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// The process id and a per-process atomic counter keep names apart: the second name made by
// process 812 carries "812-1".
std::string temporaryName() {
    static std::atomic<unsigned> serial{0};
    return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(serial++) + std::string(kTemporarySuffix);
}

// A named file that nobody else has, for file systems without unnamed files.
int createTemporary(int folder, std::string& name) {
    // O_EXCL never opens an existing file; a taken name is retried up to 100 times, and any other
    // error returns -1 at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName();
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Closes its own descriptor before taking the other's; moving onto itself changes nothing.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileHandle openFolder(const char* path) {
    return FileHandle(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FileHandle openBlockFolder(int parent, const std::string& name) {
    // An existing name is accepted; then O_DIRECTORY with O_NOFOLLOW refuses it when it is a file
    // or a symbolic link.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        return {};
    return FileHandle(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

ScratchFile::~ScratchFile() {
    discard();
}

bool ScratchFile::create(int folder) {
    discard();
    folder_ = folder;
    file_ = FileHandle(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (!file_.isOpen() && noUnnamedFiles(errno))
        file_ = FileHandle(createTemporary(folder, temporaryName_));
    return file_.isOpen();
}

bool ScratchFile::rewind() {
    if (!file_.isOpen())
        return false;
    // An unnamed file is read through the same read-write handle from offset 0.
    if (temporaryName_.empty())
        return ::lseek(file_.fd(), 0, SEEK_SET) == 0;
    // Through a handle of its own: fusefat gives the handle that wrote a file
    // only part of it back.
    FileHandle reading(
        ::openat(folder_, temporaryName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!reading.isOpen())
        return false;
    file_ = std::move(reading);
    return true;
}

void ScratchFile::discard() {
    // Closed before its name is removed, as those file systems need.
    file_ = FileHandle();
    if (!temporaryName_.empty() && folder_ >= 0)
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
    temporaryName_.clear();
}

// fstatat does not follow links, so a dangling symbolic link still takes its number; with versions
// 1 and 2 present and 3 missing the result is 3. Any error other than ENOENT ends the search with
// -1.
int firstFreeVersion(int folder, char prefix) {
    for (int version = 1; version <= kMaxVersion; ++version) {
        struct stat info {};
        if (::fstatat(folder, versionName(prefix, version).c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
            0)
            continue;
        return errno == ENOENT ? version : -1;
    }
    return 0;
}

FileHandle openVersion(int folder, char prefix, int version) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then rejects.
    FileHandle file(::openat(folder, versionName(prefix, version).c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return file;
}

// linkat fails with EEXIST on an existing name and never replaces it; an unnamed file is linked
// through its /proc/self/fd entry with AT_SYMLINK_FOLLOW.
bool PendingVersion::linkTo(const std::string& name) {
    if (!temporaryName_.empty())
        return ::linkat(folder_, temporaryName_.c_str(), folder_, name.c_str(), 0) == 0;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file_.fd());
    return ::linkat(AT_FDCWD, self, folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool PendingVersion::settleAs(const std::string& name) {
    if (!file_.isOpen())
        return false;
    if (linkTo(name)) {
        // discard closes the file and removes the temporary name, leaving only the new one.
        discard();
        return true;
    }
    // An unnamed file has no name for a rename to start from.
    if (errno == EEXIST || temporaryName_.empty())
        return false;
    // No hard links here. A rename that refuses to replace, where the file
    // system has one ...
    if (::renameat2(folder_, temporaryName_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) ==
        0) {
        temporaryName_.clear();
        discard();
        return true;
    }
    if (errno == EEXIST)
        return false;
    // ... else the name is reserved first: only a file this call has made
    // is ever renamed over.
    const int reserved =
        ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (reserved < 0)
        return false;
    ::close(reserved);
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name.c_str()) != 0) {
        ::unlinkat(folder_, name.c_str(), 0);
        return false;
    }
    temporaryName_.clear();
    discard();
    return true;
}

bool PendingVersion::replace(const std::string& name) {
    if (!file_.isOpen())
        return false;
    if (temporaryName_.empty()) {
        // The rename that replaces needs a name to start from.
        for (int attempt = 0; attempt < 100 && temporaryName_.empty(); ++attempt) {
            const std::string step = temporaryName();
            if (linkTo(step))
                temporaryName_ = step;
            else if (errno != EEXIST)
                return false;
        }
        if (temporaryName_.empty())
            return false;
    }
    // renameat replaces name in one step; the temporary name is then cleared so discard does not
    // unlink a name the file no longer has.
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name.c_str()) != 0)
        return false;
    temporaryName_.clear();
    discard();
    return true;
}

void BufferedWriter::reset(int fd) {
    fd_ = fd;
    used_ = 0;
    failed_ = false;
}

bool BufferedWriter::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        // The buffer is written out only when full: 70,000 bytes fill 65,536, flush them, then
        // keep 4,464.
        if (used_ == buffer_.size() && !flush())
            break;
        const std::size_t take = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), take);
        used_ += take;
        bytes.remove_prefix(take);
    }
    return !failed_;
}

bool BufferedWriter::flush() {
    if (!failed_ && !writeAll(fd_, buffer_.data(), used_))
        failed_ = true;
    // Emptied even when the write failed, so failed bytes are never retried.
    used_ = 0;
    return !failed_;
}

LineReader::LineReader(int fd, std::size_t limit) : fd_(fd), limit_(limit) {}

void LineReader::reset(int fd) {
    fd_ = fd;
    begin_ = end_ = 0;
    atEnd_ = failed_ = false;
}

bool LineReader::fill() {
    // Moves unread bytes to the front, then reads once; EINTR retries, and a full buffer returns
    // true without reading.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < buffer_.size()) {
        const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed_ = true;
            return false;
        }
        if (n == 0) {
            atEnd_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
    return true;
}

LineReader::Result LineReader::next(std::string_view& line) {
    static_assert(sizeof(buffer_) > 16384);
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        // Only the first limit_ bytes are searched, so a line of exactly limit_ bytes with its
        // feed passes and a longer one is TooLong before it is cut. Since fill cannot read into a
        // full buffer, limit_ must stay below the buffer's size.
        const void* feed = std::memchr(start, '\n', std::min(available, limit_));
        if (feed != nullptr) {
            const std::size_t length = static_cast<const char*>(feed) - start + 1;
            line = std::string_view(start, length);
            begin_ += length;
            return Result::Line;
        }
        if (available >= limit_)
            return Result::TooLong;
        if (failed_)
            return Result::Failed;
        // At end of file the bytes left over form a last line without feed.
        if (atEnd_) {
            if (available == 0)
                return Result::End;
            line = std::string_view(start, available);
            begin_ = end_;
            return Result::Line;
        }
        // A fill that ends at end of file loops once more to return the tail or End.
        if (!fill() && failed_)
            return Result::Failed;
    }
}

} // namespace parvel::journal
