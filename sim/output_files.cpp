/*
 * Keeps three files of the state directory current. Paper appends each printed line, or queues it
 * while held, so a command's output appears only once it is kept. Display mirrors a
 * rows-by-columns grid and rewrites its file through a temporary file on each change. CommandLog
 * gathers escaped command lines under a mutex and appends them with write(2) only on flush, and
 * escapeForLog keeps each logged command on one line. Write failures throw DatabaseError, except
 * in Paper::release and CommandLog::flush, which report to standard error and drop the output.
 */
#include "output_files.h"

#include "database.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace tervo::sim {

Paper::Paper(std::string path) : path_(std::move(path)) {}

void Paper::printLine(std::string_view line) {
    std::string text(line);
    text += '\n';
    append(text);
}

void Paper::cut() {
    std::string text(kPaperCut);
    text += '\n';
    append(text);
}

void Paper::append(std::string_view text) {
    if (held_)
        waiting_ += text;
    else
        write(text);
}

void Paper::write(std::string_view text) {
    // The file is opened for each write in append mode, so lines from earlier runs are kept and no
    // handle stays open between commands.
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush())
        throw DatabaseError("cannot write " + path_);
}

void Paper::hold() {
    held_ = true;
    // Clears leftovers so a new hold starts empty.
    waiting_.clear();
}

void Paper::release() noexcept {
    // Reset before writing, so the paper is no longer held even when the write fails.
    held_ = false;
    if (waiting_.empty())
        return;
    try {
        write(waiting_);
    } catch (const std::exception& e) {
        // The printer's memory has the lines already; only the paper lacks them.
        std::cerr << "tervo-sim: " << e.what() << ", printed lines lost\n";
    }
    waiting_.clear();
}

void Paper::drop() noexcept {
    held_ = false;
    waiting_.clear();
}

Display::Display(std::string path, int rows, int columns)
    : path_(std::move(path)), rows_(rows), columns_(columns) {
    clear();
}

void Display::resize(int rows, int columns) {
    // Negative sizes become 0, giving an empty grid; clear() then rebuilds every row at the new
    // width.
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    clear();
}

void Display::write(int row, int column, std::string_view text) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return;
    std::string& line = cells_[static_cast<std::size_t>(row)];
    // Clips to the row: with 20 columns, writing "Hello World" at column 15 keeps 5 bytes,
    // "Hello".
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(columns_ - column));
    line.replace(static_cast<std::size_t>(column), count, text.substr(0, count));
    // Each change rewrites the whole file, since readers see only what save() has renamed into
    // place.
    save();
}

void Display::clearRow(int row) {
    if (row < 0 || row >= rows_)
        return;
    cells_[static_cast<std::size_t>(row)].assign(static_cast<std::size_t>(columns_), ' ');
    save();
}

void Display::clear() {
    cells_.assign(static_cast<std::size_t>(rows_),
                  std::string(static_cast<std::size_t>(columns_), ' '));
    save();
}

void Display::save() const {
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& line : cells_)
            out << line << '\n';
        if (!out.flush())
            throw DatabaseError("cannot write " + temp);
    }
    // On POSIX, rename replaces the old file in one step, so a reader sees either the old grid or
    // the new one.
    if (std::rename(temp.c_str(), path_.c_str()) != 0)
        throw DatabaseError("cannot replace " + path_);
}

CommandLog::CommandLog(const std::string& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
    if (fd_ < 0)
        throw DatabaseError("cannot open " + path);
}

CommandLog::~CommandLog() {
    flush();
    ::close(fd_);
}

void CommandLog::record(std::string_view command, std::string_view arguments) {
    // Escaping is done before taking the lock, keeping the critical section to one append.
    std::string line = escapeForLog(command);
    line += '\t';
    line += escapeForLog(arguments);
    line += '\n';
    std::lock_guard lock(mutex_);
    unwritten_ += line;
}

bool CommandLog::hasUnwritten() {
    std::lock_guard lock(mutex_);
    return !unwritten_.empty();
}

void CommandLog::flush() {
    std::lock_guard lock(mutex_);
    std::size_t done = 0;
    while (done < unwritten_.size()) {
        const ssize_t n = ::write(fd_, unwritten_.data() + done, unwritten_.size() - done);
        // An interrupted write is retried, and a partial write continues from `done`.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A full disk must not stop the printer; the lines are lost.
            std::cerr << "tervo-sim: cannot write commands.log\n";
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Cleared even after a failure, so lost lines are neither retried nor written twice.
    unwritten_.clear();
}

std::string escapeForLog(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Tab is checked first, giving "\t" rather than "\x09"; newline and other control bytes
        // become \xNN, for example 0x0A gives "\x0A", so no argument can split a log line.
        if (b == '\t') {
            out += "\\t";
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b > 0x7E) {
            out += "\\x";
            // High nibble first, then low: byte 0x9A gives "\x9A".
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tervo::sim
