#pragma once
// The printer's memory and its outside world. Command handlers (commands_*.cpp)
// read and change the printer only through this class; it keeps the state in
// memory and writes every change through to DIR/printer.db inside the
// transaction that the dispatcher opens around each command, so that a command
// is kept whole or not at all when the process ends.
//
// Only the command thread touches a Printer (stopWaiting excepted).

#include "database.h"
#include "output_files.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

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

    Paper& paper() { return paper_; }
    Display& display() { return display_; }
    CommandLog& log() { return log_; }
    // For command groups that keep tables of their own (CREATE TABLE IF NOT
    // EXISTS on first use; bound values only).
    Database& db() { return db_; }

private:
    void loadOrCreate();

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

    std::mutex waitMutex_;
    std::condition_variable waitCv_;
    bool stopping_ = false;
};

} // namespace tervo::sim
