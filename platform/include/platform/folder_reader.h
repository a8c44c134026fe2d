#pragma once
// Reading a folder tree that someone else may have changed (an archive on a
// USB stick): the folders below the one the user chose are entered only when
// they are folders of their own, never through a symbolic link, and only
// regular files are read, so that a FIFO or a device under a file's name is
// reported instead of waited on. Everything is reached through the handle of
// the folder it lies in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class EntryKind {
    Folder,
    File,  // a regular file
    Link,  // a symbolic link, whatever it points at
    Other, // a FIFO, a device, a socket
};

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
    std::uint64_t size = 0; // of a regular file
};

enum class FolderStatus {
    Ok,
    Missing,    // nothing has that name
    NotAFolder, // a file, or a link below the chosen folder
    Unreadable, // no right to read it, or an error of the device
};

class ReadFolder {
public:
    ReadFolder() = default;
    ~ReadFolder();
    ReadFolder(ReadFolder&& other) noexcept;
    ReadFolder& operator=(ReadFolder&& other) noexcept;
    ReadFolder(const ReadFolder&) = delete;
    ReadFolder& operator=(const ReadFolder&) = delete;

    // The folder the user chose; a link to it is followed (the user chose it).
    static ReadFolder open(const std::string& path);
    // Folder `name` in this one; a link is not followed.
    ReadFolder sub(const std::string& name) const;

    bool isOpen() const { return handle_ >= 0; }
    FolderStatus status() const { return status_; }

    // Every entry but "." and "..", sorted by name. False when the folder
    // cannot be read to its end: a list that may lack names is no list.
    bool entries(std::vector<FolderEntry>& out) const;

private:
    friend class ReadFile;
    std::intptr_t handle_ = -1;
    FolderStatus status_ = FolderStatus::Missing;
};

class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Regular file `name` in `folder`; not open for a link, a folder or a FIFO.
    static ReadFile open(const ReadFolder& folder, const std::string& name);

    bool isOpen() const { return handle_ >= 0; }
    // Up to `size` bytes into `buffer`: how many came, 0 at the end, -1 on an error.
    std::ptrdiff_t read(char* buffer, std::size_t size);

private:
    std::intptr_t handle_ = -1;
};

} // namespace platform
