/*
 * Implements the folder reader with POSIX descriptors, each owned by one move-only object, with -1
 * meaning none. open() resolves the chosen path, following links, and every later step is relative
 * to a parent descriptor through openat or fstatat: sub() refuses a final link with O_NOFOLLOW,
 * entries() classifies names without following them, and ReadFile::open checks the opened
 * descriptor itself. A failed open keeps errno as a FolderStatus, so callers can tell a missing
 * name from a link or a refused read.
 */
#include "platform/folder_reader.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A negative handle closes nothing, so failed and moved-from objects are harmless to destroy.
void closeHandle(std::intptr_t handle) {
    if (handle >= 0)
        ::close(static_cast<int>(handle));
}

// EACCES, EIO and any other error all map to Unreadable.
FolderStatus statusOf(int error) {
    switch (error) {
    case ENOENT:
        return FolderStatus::Missing;
    case ENOTDIR:
    case ELOOP: // O_NOFOLLOW met a link
        return FolderStatus::NotAFolder;
    default:
        return FolderStatus::Unreadable;
    }
}

// The mode comes from a stat that does not follow links, so a link is reported as Link rather than
// as its target.
EntryKind kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

} // namespace

ReadFolder::~ReadFolder() {
    closeHandle(handle_);
}

ReadFolder::ReadFolder(ReadFolder&& other) noexcept
    : handle_(other.handle_), status_(other.status_) {
    // The source is left empty so that its destructor does not close the descriptor now owned
    // here.
    other.handle_ = -1;
}

ReadFolder& ReadFolder::operator=(ReadFolder&& other) noexcept {
    // The guard is needed because, on self-assignment, closing first would close the descriptor
    // about to be kept.
    if (this != &other) {
        closeHandle(handle_);
        handle_ = other.handle_;
        status_ = other.status_;
        other.handle_ = -1;
    }
    return *this;
}

ReadFolder ReadFolder::open(const std::string& path) {
    ReadFolder folder;
    // There is no O_NOFOLLOW here. O_DIRECTORY makes a regular file fail with ENOTDIR, which maps
    // to NotAFolder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder.handle_ = fd;
    folder.status_ = fd >= 0 ? FolderStatus::Ok : statusOf(errno);
    return folder;
}

ReadFolder ReadFolder::sub(const std::string& name) const {
    ReadFolder folder;
    // An unopened parent yields Unreadable rather than the default Missing.
    if (handle_ < 0) {
        folder.status_ = FolderStatus::Unreadable;
        return folder;
    }
    const int fd = ::openat(static_cast<int>(handle_), name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    folder.handle_ = fd;
    folder.status_ = fd >= 0 ? FolderStatus::Ok : statusOf(errno);
    return folder;
}

bool ReadFolder::entries(std::vector<FolderEntry>& out) const {
    // On a false return after a partial read, out still holds the names read so far, sorted.
    out.clear();
    if (handle_ < 0)
        return false;
    // The listing gets a descriptor of its own: closedir() closes it, and the
    // folder's own stays open for the opens that follow.
    const int copy = ::openat(static_cast<int>(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    // On success, fdopendir takes ownership of copy, so only the failure path closes it by hand.
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    bool whole = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells the two
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            whole = errno == 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry found;
        found.name = name;
        // d_type is not filled on every file system (FUSE): ask each entry.
        struct stat info {};
        // If the name vanished after readdir, the stat fails. The entry is still listed, as Other
        // with size 0.
        if (::fstatat(static_cast<int>(handle_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            found.kind = kindOf(info.st_mode);
            if (found.kind == EntryKind::File)
                found.size = static_cast<std::uint64_t>(info.st_size);
        }
        out.push_back(std::move(found));
    }
    ::closedir(dir);
    // readdir gives no order. This sort is by bytes, so "B" comes before "a".
    std::sort(out.begin(), out.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return whole;
}

ReadFile::~ReadFile() {
    closeHandle(handle_);
}

ReadFile::ReadFile(ReadFile&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        closeHandle(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

ReadFile ReadFile::open(const ReadFolder& folder, const std::string& name) {
    ReadFile file;
    if (folder.handle_ < 0)
        return file;
    // O_NONBLOCK: a FIFO under the name is refused below, not waited on.
    const int fd = ::openat(static_cast<int>(folder.handle_), name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return file;
    struct stat info {};
    // Checking the descriptor, not the name, means the object tested is the one later read. A FIFO
    // opens at once because of O_NONBLOCK and is closed here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return file;
    }
    file.handle_ = fd;
    return file;
}

std::ptrdiff_t ReadFile::read(char* buffer, std::size_t size) {
    if (handle_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
        // Interrupted reads are retried. Short counts are returned as they came.
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : static_cast<std::ptrdiff_t>(n);
    }
}

} // namespace platform
