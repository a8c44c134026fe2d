#pragma once
// Reading a file that the user or another program put in place (the settings
// file, the news file, files the technician picks). Only a regular file is
// ever read: a directory, a FIFO, a device or a socket under the expected name
// is reported, never waited on.

#include <cstddef>
#include <filesystem>
#include <string>

namespace parvel {

enum class FileReadStatus {
    Ok,         // read; `bytes` holds it (up to the limit)
    Missing,    // no such file
    NotRegular, // something else by that name: a folder, a FIFO, a device
    Unreadable, // it exists but cannot be opened or read (rights, I/O error)
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Missing;
    int error = 0;         // errno behind Unreadable; 0 otherwise
    bool isFolder = false; // NotRegular: a folder
    bool complete = true;  // Ok: false when the file goes on past the limit
    std::string bytes;
};

// Reads at most `limit` bytes of `path`.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit);

// Writes all `size` bytes to `fd`, again after an interruption or a short
// write. false on the first failure (a full disk, an I/O error).
bool writeAll(int fd, const void* data, std::size_t size);

// Why a file that exists could not be read, for a message: CP1250, Slovak,
// such as "prístup zamietnutý". Empty for Ok and Missing.
std::string fileProblemText(const FileRead& read);

} // namespace parvel
