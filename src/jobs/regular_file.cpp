/*
 * Reads a named file only when it is a regular file, and sorts each failure into missing, not
 * regular or unreadable. The read stops at a byte limit and records whether more data followed. A
 * small descriptor owner closes the file on every return path. writeAll loops over short writes,
 * and fileProblemText turns a FileRead into a Slovak message.
 */
#include "jobs/regular_file.h"

#include "cp1250.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvel {
namespace {

// Closes the descriptor on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

FileRead failed(FileReadStatus status, int error) {
    FileRead read;
    read.status = status;
    read.error = error;
    return read;
}

} // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // Non-blocking, so that opening a FIFO without a writer returns at once;
    // it makes no difference to a regular file.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        // A missing directory along the path also counts as missing, and no error code is kept.
        if (error == ENOENT || error == ENOTDIR)
            return failed(FileReadStatus::Missing, 0);
        return failed(FileReadStatus::Unreadable, error);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return failed(FileReadStatus::Unreadable, errno);
    if (!S_ISREG(st.st_mode)) {
        FileRead read = failed(FileReadStatus::NotRegular, 0);
        read.isFolder = S_ISDIR(st.st_mode);
        return read;
    }

    FileRead read;
    read.status = FileReadStatus::Ok;
    std::size_t want = limit;
    // The size from fstat only presizes the buffer; the read loop still runs until end of file or
    // the limit.
    if (st.st_size >= 0 && static_cast<std::uintmax_t>(st.st_size) < want)
        want = static_cast<std::size_t>(st.st_size);
    read.bytes.resize(want);
    std::size_t got = 0;
    while (got < limit) {
        if (got == read.bytes.size())
            read.bytes.resize(std::min(limit, got + 4096)); // grew since fstat
        const ssize_t n = ::read(fd.get(), read.bytes.data() + got, read.bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(FileReadStatus::Unreadable, errno);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    read.bytes.resize(got);
    // Only a read that filled the limit probes one more byte. complete stays true only on end of
    // file, and a failed probe counts as incomplete. With limit 0 the probe alone decides.
    if (got == limit) {
        char more;
        ssize_t n;
        do
            n = ::read(fd.get(), &more, 1);
        while (n < 0 && errno == EINTR);
        read.complete = n == 0;
    }
    return read;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string fileProblemText(const FileRead& read) {
    switch (read.status) {
    case FileReadStatus::Ok:
    case FileReadStatus::Missing:
        return {};
    case FileReadStatus::NotRegular:
        return cpText(read.isFolder ? "je to priečinok, nie súbor" : "nie je to obyčajný súbor");
    case FileReadStatus::Unreadable:
        break;
    }
    // Only Unreadable reaches here; an unlisted errno is shown as its number after a generic
    // phrase.
    switch (read.error) {
    case EACCES:
    case EPERM:
        return cpText("prístup zamietnutý");
    case EIO:
        return cpText("chyba pri čítaní z disku");
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", cpText("systémová chyba"), read.error);
        return text;
    }
    }
}

} // namespace parvel
