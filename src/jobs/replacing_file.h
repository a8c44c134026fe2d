#pragma once
// A file that appears whole or not at all. It is written under a temporary
// name in the same folder and renamed over its final name only once every
// byte has reached the disk's cache; a failure, a cancel or a crash before
// that leaves whatever file had the final name as it was, and no file that
// looks complete.
//
// Writes are buffered; each one reports whether everything written so far
// has gone well, so a full disk is noticed at the latest by commit().
//
// The final name keeps its meaning: a symbolic link is written through (its
// target is replaced, the link stays), and a file the user could not write is
// refused, not replaced. In a folder where the user may not create files but
// may write the existing file, the file is written in place: everything is
// kept in memory until commit(), which then writes the file over in one go, so
// that a failure or a cancel before it still leaves the old file untouched
// (only a crash during that last write can leave it part-written).

#include <cstddef>
#include <string>
#include <string_view>

namespace parvel {

class ReplacingFile {
public:
    enum class Result { Ok, CannotCreate, CannotWrite };

    explicit ReplacingFile(std::string finalPath);
    ~ReplacingFile(); // discards what was not committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file. CannotCreate also when the final name is
    // taken by something other than a regular file (a folder, a FIFO): it
    // could not be replaced; CannotWrite when the existing file is one the
    // user may not write.
    Result open();
    bool isOpen() const { return fd_ >= 0; }

    // False once any write has failed.
    bool write(std::string_view bytes);
    // Drops everything written so far and starts the file again, empty.
    bool restart();

    // Flushes, closes and renames. CannotWrite: the data did not reach the
    // file; CannotCreate: it could not take the final name. On failure the
    // temporary file is removed.
    Result commit();
    // Removes the temporary file; the final name is not touched.
    void discard();

    const std::string& finalPath() const { return finalPath_; }
    // Whether this file is written in place (see above).
    bool inPlace() const { return inPlace_; }

private:
    bool flush();

    std::string finalPath_;
    std::string targetPath_; // the final path with its symbolic links followed
    std::string tempPath_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool failed_ = false;
    std::string buffer_;
};

} // namespace parvel
