// Every job of the program's job table ends with its link closed, whatever
// way it ends: a failure at each of its commands and a cancel after each of
// them. The printer is the scripted fake with answers a job can go on with,
// so that the jobs get past their first reads into their later steps.

#include "fake_printer.h"
#include "fiscalmem/fm_jobs.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_table.h"
#include "jobs/messages.h"
#include "journal/journal_jobs.h"
#include "journal/journal_verify_job.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace parvel::test {
namespace {

// Answers with which the reading jobs find one of everything: one rate, one
// line, one journal block of one line, one record, one service event.
void scriptPlausiblePrinter(FakePrinter& printer) {
    printer.on("gP", {0, "0\t1"});
    printer.on("gDT", {0, "4\t01022026120000"});
    printer.on("gD", {0, "1"});
    printer.on("gD", "32\t0", {0, "88812345678901234"});
    printer.on("gD", "33\t0", {0, "SK2020123456"});
    printer.on("gVE", {0, "1\t1\t20.00"});
    printer.on("gHL", {0, "1\tHLAVICKA"});
    printer.on("gTL", {0, "1\tPATICKA"});
    printer.on("gJSI", {0, "1\t1"});
    printer.on("gJL", {0, "riadok"});
    printer.on("gBDJI", {0, "1\t1\t1\t14032024\t1"});
    printer.on("gDJI", {0, "1\t7\t1\t1\t14032024\t0935"});
    printer.on("cJSC", {0, "1"});
    printer.on("gIR", {0, "1\t10\t1825\tPopis\tSprava\t1"});
    printer.on("gNLR", {0, "-1\tzaznam"});
    printer.on("gFTH", {0, "1\tFM_A"});
    printer.on("gFTR", {0, "1\t1"});
    printer.on("oP", {0, "100"});
}

// The jobs that write files, and take their place in jobData.
constexpr int kTextJournalDownload = 37;
constexpr int kBinaryJournalDownload = 38;

std::vector<int> everyJobThatOwnsItsLink() {
    std::vector<int> codes;
    for (const JobTableRow& row : programJobTable())
        if (row.worker != nullptr && !row.keepsLinkOpen)
            codes.push_back(row.code);
    return codes;
}

class JobLinks : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("parvel-job-links-" + std::to_string(::getpid()) + "-" +
                   std::to_string(GetParam()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        settings::setStoreFolder(folder_);
        settings::setConnectionType(2);
        settings::setNetworkAddress("127.0.0.1:9101");
        previous_ = setMessagePresenter(
            [](WindowHandle, const std::string&, const std::string&, unsigned) {
                return int{kIdOk};
            });
    }
    void TearDown() override {
        CloseLink();
        setMessagePresenter(previous_);
        settings::setStoreFolder({});
        std::filesystem::remove_all(folder_);
    }

    // One run of the job with fresh inputs: an empty data area and a folder
    // (or a file in it) of its own where the job writes files.
    void run() {
        JobState& state = GetJobState();
        std::memset(state.jobData, 0, sizeof state.jobData);
        const int code = GetParam();
        if (code == kJournalVerifyJob) {
            // An archive of one block, so that the check goes on to the printer.
            const auto archive = folder_ / ("run" + std::to_string(++runs_));
            std::filesystem::create_directories(archive / "00012403.14");
            std::ofstream(archive / "00012403.14" / "T_0001.txt") << "riadok\n";
            setVerifyFolders(archive.string(), {});
        }
        if (code == kLogSaveJob || code == kFmSaveJob || code == kTextJournalDownload ||
            code == kBinaryJournalDownload) {
            const auto place = folder_ / ("run" + std::to_string(++runs_));
            std::filesystem::create_directories(place);
            const std::string path =
                code == kLogSaveJob ? (place / "tervo.log").string() : place.string();
            setJobPath(path.c_str());
        }
        state.jobCode = GetParam();
        RunJob(nullptr);
        // The document list is handed to its caller, which frees it.
        if (code == kDocumentListJob) {
            auto& list = jobDataAs<DocumentListJobData>(state);
            std::free(list.texts);
            list.texts = nullptr;
        }
    }

    std::filesystem::path folder_;
    int runs_ = 0;
    MessagePresenter previous_;
};

TEST_P(JobLinks, ACancelOrAFailureAtAnyCommandLeavesNoLinkOpen) {
    int commands = 0;
    {
        FakePrinter printer;
        scriptPlausiblePrinter(printer);
        run();
        commands = printer.count(FakePrinter::Op::Send);
        EXPECT_EQ(printer.openLinks(), 0) << "after a run without a fault";
        EXPECT_EQ(printer.misuse(), 0);
    }
    for (int k = 1; k <= commands; ++k) {
        FakePrinter printer;
        scriptPlausiblePrinter(printer);
        printer.failSend(k, 5);
        run();
        EXPECT_EQ(printer.openLinks(), 0) << "a failure at command " << k << " of " << commands;
        EXPECT_EQ(printer.misuse(), 0) << "a failure at command " << k;
    }
    for (int k = 1; k <= commands; ++k) {
        FakePrinter printer;
        scriptPlausiblePrinter(printer);
        int sends = 0;
        // The technician presses "Prerušiť" while command k is on its way.
        printer.setCallHook([&sends, k](const FakePrinter::Call& call) {
            if (call.op == FakePrinter::Op::Send && ++sends == k) {
                LockJobState();
                jobState().cancelRequested = 1;
                UnlockJobState();
            }
        });
        run();
        EXPECT_EQ(printer.openLinks(), 0) << "a cancel at command " << k << " of " << commands;
        EXPECT_EQ(printer.misuse(), 0) << "a cancel at command " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryJob, JobLinks, ::testing::ValuesIn(everyJobThatOwnsItsLink()),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Job" + std::to_string(param.param);
                         });

} // namespace
} // namespace parvel::test
