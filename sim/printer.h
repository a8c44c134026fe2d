#pragma once
// The printer's memory and its outside world. Command handlers (commands_*.cpp)
// read and change the printer only through this class; it keeps the state in
// memory and writes every change through to DIR/printer.db inside the
// PrinterChange that the dispatcher opens around each command, so that a
// command is kept whole or not at all, in memory as in printer.db.
//
// Only the command thread touches a Printer (stopWaiting excepted).

#include "database.h"
#include "output_files.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tervo::sim {

class Printer {
public:
    using Clock = std::chrono::system_clock;

    // Opens (or creates) the printer kept in `stateDir`. Parameters in
    // `withoutParams` do not exist on this printer.
    Printer(const std::string& stateDir, const std::set<int>& withoutParams);

    const std::string& stateDir() const { return stateDir_; }

    // Device parameters. Values are CP1250 texts exactly as "gP" answers them.
    bool hasParam(int number) const;
    std::optional<std::string> param(int number) const;
    std::int64_t paramInt(int number) const; // 0 when missing or not a number
    // Sets a parameter whatever its writability (the printer's own changes of
    // state). Does nothing for a parameter the printer lacks.
    void setParam(int number, std::string_view value);
    void setParamInt(int number, std::int64_t value);

    // The printer's clock runs at the host's pace with a stored offset.
    Clock::time_point now() const;
    void setClock(Clock::time_point printerTime);
    std::int64_t clockOffsetSeconds() const { return clockOffset_; }

    // Named counters (receipt numbers, closings, ...); 0 until first set.
    std::int64_t counter(std::string_view name) const;
    void setCounter(std::string_view name, std::int64_t value);
    std::int64_t nextCounter(std::string_view name); // adds 1, returns the new value

    // Small named blobs for state of the command groups (open business day,
    // document in progress, ...).
    std::optional<std::string> stored(std::string_view key) const;
    void store(std::string_view key, std::string_view value);
    void forget(std::string_view key);

    // Parameters 27 and 17 after a failed command, and their reset.
    void setError(std::uint32_t extension, std::string_view errorStringCp1250);
    void clearError();

    // How long an asynchronous report ("pR") takes (--report-ms).
    void setReportDuration(std::chrono::milliseconds duration) { reportDuration_ = duration; }
    std::chrono::milliseconds reportDuration() const { return reportDuration_; }

    // Waits as a busy printer would; false when the printer is shutting down.
    bool wait(std::chrono::milliseconds duration);
    void stopWaiting();

    // A file beside printer.db that follows a change (a logo's picture) is
    // written by `action` once the change has committed; a change that is
    // rolled back drops it. A failure of `action` goes to standard error: the
    // change is kept.
    void afterCommit(std::function<void()> action);

    Paper& paper() { return paper_; }
    Display& display() { return display_; }
    CommandLog& log() { return log_; }
    // For command groups that keep tables of their own (CREATE TABLE IF NOT
    // EXISTS on first use; bound values only).
    Database& db() { return db_; }

private:
    friend class PrinterChange;
    void loadOrCreate();
    // Parameters, counters and the clock offset as printer.db holds them.
    void loadMemory();

    std::string stateDir_;
    std::set<int> without_;
    Database db_;
    std::map<int, std::string> params_;
    std::map<std::string, std::int64_t, std::less<>> counters_;
    std::int64_t clockOffset_ = 0;
    std::chrono::milliseconds reportDuration_{3000};
    Paper paper_;
    Display display_;
    CommandLog log_;
    bool changing_ = false;      // a PrinterChange is open
    bool memoryChanged_ = false; // ... and has changed what is kept in memory
    std::vector<std::function<void()>> afterCommit_;

    std::mutex waitMutex_;
    std::condition_variable waitCv_;
    bool stopping_ = false;
};

// One command's changes, kept whole or not at all: a transaction on
// printer.db, with what the command prints (Paper) and the files that follow
// it (Printer::afterCommit) held back until the transaction has committed.
// Without commit(), or when the commit fails, the transaction is rolled back,
// the printed lines are dropped and the printer's memory is read again from
// printer.db: what the printer answers afterwards is what it keeps. Paper thus
// never runs ahead of the memory; after a crash it may lack the lines of the
// last commands.
class PrinterChange {
public:
    explicit PrinterChange(Printer& printer);
    ~PrinterChange();
    PrinterChange(const PrinterChange&) = delete;
    PrinterChange& operator=(const PrinterChange&) = delete;
    // Throws DatabaseError when printer.db cannot be written; the change is
    // then undone as without commit().
    void commit();

private:
    Printer& printer_;
    bool open_ = true;
};

} // namespace tervo::sim
