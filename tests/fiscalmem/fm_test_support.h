#pragma once
// What the fiscal-memory tests share: a temporary folder, files read whole, a
// disk that fills up, and the fake printer's tables.

#include "fake_printer.h"
#include "fiscalmem/fm_jobs.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/window_controls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace parvel::test {

class TempFolder {
public:
    // A new folder in `parent` (the temporary folder unless given).
    explicit TempFolder(const std::filesystem::path& parent = {}) {
        std::string pattern =
            ((parent.empty() ? std::filesystem::temp_directory_path() : parent) /
             "parvel-fm-XXXXXX")
                .string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// While it lives, no file of this process grows beyond `bytes`: a write past
// that fails as on a full disk.
class DiskFullAfter {
public:
    explicit DiskFullAfter(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAfter() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

// Stands for the records page while a job asks for its combo box.
class PageCombo {
public:
    explicit PageCombo(int selection) {
        setComboSelectionReader(
            [selection](WindowHandle, int id) { return id == kFmTableCombo ? selection : -1; });
    }
    ~PageCombo() { setComboSelectionReader(nullptr); }
    PageCombo(const PageCombo&) = delete;
    PageCombo& operator=(const PageCombo&) = delete;

    WindowHandle window() { return this; }
};

// A table of the fake printer: its header keys and records (';'-joined).
inline void scriptTable(FakePrinter& printer, int table, const std::string& keys,
                        const std::vector<std::string>& records) {
    const std::string t = std::to_string(table);
    printer.on("gFTH", t, {0, t + "\t" + keys});
    printer.on("gD", std::to_string(70 + table) + "\t", {0, std::to_string(records.size())});
    for (std::size_t r = 0; r < records.size(); ++r)
        printer.on("gFTR", t + "\t" + std::to_string(r + 1), {0, t + "\t" + records[r]});
}

// Job 34 as the records page starts it, with its combo box at `selection`
// (-1: no page at all).
inline void runReadJob(int selection) {
    PageCombo page(selection);
    JobState& state = GetJobState();
    state.jobCode = kFmReadJob;
    RunJob(selection >= 0 ? page.window() : nullptr);
}

// Runs `job` on a thread of its own and presses "Prerušiť" while the printer
// holds the next `command`; returns when the job has ended.
template <class Job> void cancelDuring(FakePrinter& printer, const std::string& command, Job job) {
    printer.holdNext(command);
    std::thread running(job);
    const bool held = printer.waitUntilHeld();
    LockJobState();
    jobState().cancelRequested = 1;
    UnlockJobState();
    printer.release();
    running.join();
    ASSERT_TRUE(held) << command << " was never sent";
}

inline void runSaveJob(const std::string& folder) {
    JobState& state = GetJobState();
    state.jobCode = kFmSaveJob;
    ASSERT_TRUE(setJobPath(folder.c_str()));
    RunJob(nullptr);
}

inline void runLogJob(const std::string& file) {
    JobState& state = GetJobState();
    state.jobCode = kLogSaveJob;
    ASSERT_TRUE(setJobPath(file.c_str()));
    RunJob(nullptr);
}

} // namespace parvel::test
