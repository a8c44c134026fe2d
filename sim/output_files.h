#pragma once
// What a person (or a test) sees of the printer from outside: the paper it
// printed, its customer display, and the list of commands it executed. All
// texts are CP1250 bytes, written as the printer received them.

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tervo::sim {

// How long recorded lines of commands.log may wait to be written: the lines
// of a burst of commands go out together.
constexpr std::chrono::milliseconds kLogWriteDelay{50};

// DIR/paper.txt: one line per printed line; every document ends with the
// line kPaperCut (where the cutter would cut). While held (a command's change
// is open, see PrinterChange), lines wait in memory until release() writes
// them or drop() forgets them.
class Paper {
public:
    static constexpr std::string_view kPaperCut = "-------- cut --------";

    explicit Paper(std::string path);
    void printLine(std::string_view line);
    void cut();

    void hold();
    // Writes what waits. The lines belong to a change already kept: a failure
    // to write them loses them (standard error says so) and throws nothing.
    void release() noexcept;
    void drop() noexcept;

private:
    void append(std::string_view text);
    void write(std::string_view text);
    std::string path_;
    bool held_ = false;
    std::string waiting_;
};

// DIR/display.txt: the whole display, one line per row, each row exactly
// `columns` cells wide; rewritten (atomically, by rename) on every change.
class Display {
public:
    Display(std::string path, int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    void resize(int rows, int columns);
    // Writes `text` from (row, column), both from 0; what falls outside is lost.
    void write(int row, int column, std::string_view text);
    void clearRow(int row);
    void clear();
    const std::vector<std::string>& cells() const { return cells_; }

private:
    void save() const;
    std::string path_;
    int rows_;
    int columns_;
    std::vector<std::string> cells_;
};

// DIR/commands.log: "NAME<TAB>ARGUMENTS" per executed command, arguments
// escaped by escapeForLog. Lines are kept in memory and written by flush(),
// so that writing the file is no part of a round trip: the printer calls it
// kLogWriteDelay after it has answered a command, before a command that may
// take long, on request (SIGUSR1) and when it stops. Any thread may call.
class CommandLog {
public:
    explicit CommandLog(const std::string& path);
    ~CommandLog(); // flushes
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    void record(std::string_view command, std::string_view arguments);
    void flush();
    bool hasUnwritten();

private:
    int fd_ = -1;
    std::mutex mutex_;
    std::string unwritten_;
};

// TAB as \t, backslash as \\, other bytes outside 0x20..0x7E as \xNN.
std::string escapeForLog(std::string_view bytes);

} // namespace tervo::sim
