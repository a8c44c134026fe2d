#pragma once
// A job run as the program runs it, without widgets: settings that point the
// link at a printer, the messages the job showed, and a headless RunJob.

#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace parvel::test {

struct RecordedMessage {
    std::string title; // CP1250
    std::string text;  // CP1250
};

class JobHarness {
public:
    explicit JobHarness(const std::string& address = "fake-printer") {
        folder_ = std::filesystem::temp_directory_path() /
                  ("device_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(folder_);
        settings::setStoreFolder(folder_);
        settings::setConnectionType(2);
        settings::setNetworkAddress(address.c_str());
        previous_ = setMessagePresenter([this](WindowHandle, const std::string& title,
                                               const std::string& text, unsigned style) {
            std::lock_guard lock(mutex_);
            messages_.push_back({title, text});
            return static_cast<int>((style & 0x0F) == kMbYesNo ? kIdYes : kIdOk);
        });
    }
    ~JobHarness() {
        setMessagePresenter(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    JobHarness(const JobHarness&) = delete;
    JobHarness& operator=(const JobHarness&) = delete;

    // Takes the job record for job `code`; the caller fills jobData.
    JobState& prepare(int code) {
        JobState& state = GetJobState();
        state.jobCode = code;
        return state;
    }
    void run() { RunJob(nullptr); }

    std::vector<RecordedMessage> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
    MessagePresenter previous_;
};

} // namespace parvel::test
