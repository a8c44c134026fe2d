#pragma once
// The files of a journal download, reached only through handles of the
// chosen folder and of its block folders, so that nothing is ever created,
// renamed or deleted outside the chosen folder (a block folder that is a
// symbolic link is refused, not followed).
//
// Files that are not finished have no name that looks like a version: the
// working file never gets one, and a new version gets its name only when it
// settles, complete. Where the file system has unnamed files (ext4, tmpfs)
// they have no name at all, so a download that breaks off, even by SIGKILL,
// leaves nothing behind. Elsewhere (FAT, exFAT, NTFS on USB sticks) they live
// under a hidden temporary name, which every path of the download removes; a
// kill leaves at most such a hidden ".parvel-*.tmp" file. Those file systems
// cannot be trusted to read a file back once its name is gone, so the name
// stays until the file is closed.
//
// Reading and writing go through fixed buffers.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "journal/version_names.h"

namespace parvel::journal {

// An open file or folder; closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// The chosen folder (a folder, symbolic link or not: the technician chose it).
FileHandle openFolder(const char* path);

// Folder `name` in `parent`, made when missing; not open when it cannot be
// made or is no folder of its own (a file, a symbolic link).
FileHandle openBlockFolder(int parent, const std::string& name);

// A file of the download's own in `folder`, for reading and writing, without
// a name where the file system allows it, else under a hidden temporary name;
// gone when discarded or destroyed.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile(); // discards it
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool create(int folder);
    bool isOpen() const { return file_.isOpen(); }
    int fd() const { return file_.fd(); }
    // Ready to be read from its start, with everything written so far.
    bool rewind();
    void discard();

protected:
    int folder_ = -1;
    FileHandle file_;
    std::string temporaryName_; // only where the file system has no unnamed files
};

// The first version number that does not exist in `folder` (a name taken by
// anything counts as existing); 0 when all kMaxVersion are taken, -1 when
// the folder cannot be searched.
int firstFreeVersion(int folder, char prefix);

// An existing version, for reading: a regular file only.
FileHandle openVersion(int folder, char prefix, int version);

// A version being written: without a version's name until it settles.
class PendingVersion : public ScratchFile {
public:
    // Gives it `name`, which must not exist; an existing file of that name
    // is never touched. Where there are no hard links and no rename that
    // refuses to replace (FAT, exFAT), the name is first reserved as an empty
    // file that only this download can have made, then the version is renamed
    // over it. A kill in between leaves that empty version; the next download
    // finds it a prefix of the block and puts the whole block under its number.
    bool settleAs(const std::string& name);
    // Gives it `name` in place of the file that has it now, in one step.
    bool replace(const std::string& name);

private:
    bool linkTo(const std::string& name);
};

// Appends through a fixed buffer; once a write fails, every later one fails.
class BufferedWriter {
public:
    explicit BufferedWriter(int fd = -1) : fd_(fd) {}
    void reset(int fd);
    bool write(std::string_view bytes);
    bool flush();
    bool failed() const { return failed_; }

private:
    int fd_;
    std::size_t used_ = 0;
    bool failed_ = false;
    std::array<char, 64 * 1024> buffer_;
};

// Reads lines (each with its line feed; the last one may lack it) through a
// fixed buffer. A line longer than `limit` bytes is TooLong: it is never cut
// into pieces that would pass for lines of their own.
class LineReader {
public:
    enum class Result { Line, End, TooLong, Failed };

    LineReader(int fd, std::size_t limit);
    void reset(int fd);
    // The line stays valid until the next call.
    Result next(std::string_view& line);

private:
    bool fill();

    int fd_;
    std::size_t limit_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    std::array<char, 64 * 1024> buffer_;
};

} // namespace parvel::journal
