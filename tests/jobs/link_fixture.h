/*
 * Gives each job test a fresh environment. SetUp points the settings store at a temporary folder
 * named after the process and the test, selects a usable ethernet connection, and resets the
 * shared job state. It also installs a message presenter that records each message instead of
 * showing it. TearDown undoes these steps: it closes the link, drops the job overrides, restores
 * the previous presenter and deletes the folder. Recorded messages are added and copied out under
 * a mutex, so a test can read them while other threads add to them.
 */
#pragma once
// A job state as a job would find it, the settings in a temporary folder,
// a scripted printer in place of the library, and every message recorded.

#include "fake_printer.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_table.h"
#include "jobs/messages.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace parvel::test {

struct ShownMessage {
    std::string title;
    std::string text;
    unsigned style;
    WindowHandle owner;
};

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Parameterised test names contain '/', which would make a subfolder, so it is replaced.
        // The pid in the folder name keeps separate test processes apart.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder_ = std::filesystem::temp_directory_path() /
                  ("parvel-link-" + std::to_string(::getpid()) + "-" + name);
        // Anything left from an earlier run with the same pid and name is removed before the
        // folder is made again.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        settings::setStoreFolder(folder_);
        useEthernet();

        // The job state outlives each test, so each result, progress and cancel field is reset
        // here. dialogReady is set to 1 rather than cleared.
        JobState& state = GetJobState();
        state.resultCode = 0;
        state.errorText[0] = '\0';
        state.progress = 0.0;
        state.cancelRequested = 0;
        state.cancelAcknowledged = 0;
        state.settingsInvalid = 0;
        state.dialogReady = 1;
        linkAbortable = 0;
        // Each message is answered with kIdOk. The presenter it replaces is kept in previous_ so
        // TearDown can put it back.
        previous_ = setMessagePresenter([this](WindowHandle owner, const std::string& title,
                                               const std::string& text, unsigned style) {
            std::lock_guard lock(messagesMutex_);
            messages_.push_back({title, text, style, owner});
            return int{kIdOk};
        });
    }

    void TearDown() override {
        // CloseLink runs first, so no link opened by a job outlives the test.
        CloseLink();
        clearJobOverrides();
        setMessagePresenter(previous_);
        settings::setStoreFolder({});
        std::filesystem::remove_all(folder_);
    }

    static void useEthernet() {
        settings::setConnectionType(2);
        settings::setNetworkAddress("127.0.0.1:9101");
    }

    std::vector<ShownMessage> messages() {
        std::lock_guard lock(messagesMutex_);
        return messages_;
    }

    // Returns jobState() directly, without LockJobState, for reads after RunJob has returned.
    static JobState& state() { return jobState(); }

    FakePrinter printer_;
    std::filesystem::path folder_;

private:
    MessagePresenter previous_;
    std::mutex messagesMutex_;
    std::vector<ShownMessage> messages_;
};

} // namespace parvel::test
