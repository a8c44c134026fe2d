/*
 * Runs the display test through DisplayTest. next() names the command for entry_ and builds its
 * argument in argument_, and completed() advances row_, col_, pass_ and entry_ once that command
 * has succeeded. displayTestJob calls the two in turn over the link, hands field 2 of each
 * parameter answer back, and stops at the first failed step.
 */
#include "device/display_test.h"

#include "device/device_jobs.h"
#include "jobs/batch.h"
#include "jobs/command_entry.h"
#include "jobs/job_steps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace parvel {
namespace {

constexpr char kFullCell = static_cast<char>(0xFF);

} // namespace

DisplayTest::Step DisplayTest::next() {
    switch (entry_) {
    case kOpen:
        return {"+++", nullptr, false};
    case kColumns:
        return {"gP", "61", true};
    case kRows:
        return {"gP", "62", true};
    case kClearRow:
        ++row_;
        // row_ is raised before use, so rows are numbered from 1; %50s with an empty string yields
        // 50 spaces, which blank the row from position 1.
        std::snprintf(argument_, sizeof argument_, "%d\t1\t%50s", row_, "");
        return {"dTA", argument_, false};
    case kWriteCell:
        if (row_ == 0)
            row_ = 1;
        if (col_ == 0)
            col_ = 1;
        std::snprintf(argument_, sizeof argument_, "%d\t%d\t%c", row_, col_,
                      pass_ == 0 ? kFullCell : ' ');
        return {"dTA", argument_, false};
    case kPause:
        return {"***", nullptr, false};
    case kResetDisplay:
        return {"dTA", "0\t0\t", false};
    default:
        return {"---", nullptr, false};
    }
}

void DisplayTest::completed(const char* answer) {
    switch (entry_) {
    case kColumns:
        columns_ = answer != nullptr ? std::atoi(answer) : 0;
        progress_ = 10.0;
        ++entry_;
        break;
    case kRows:
        rows_ = answer != nullptr ? std::atoi(answer) : 0;
        progress_ = 20.0;
        ++entry_;
        break;
    case kClearRow:
        raise(10.0 / rows_);
        if (row_ >= rows_) {
            row_ = 0;
            ++entry_;
        }
        break;
    case kWriteCell:
        // Each of the 2 × rows × columns cell writes adds an equal share of 70. For example, 2
        // rows of 20 columns give 0.875 each, so the two passes take progress from 30 to 100.
        raise(70.0 / (2.0 * rows_ * columns_));
        if (row_ >= rows_)
            ++entry_;
        ++row_;
        if (col_ > columns_)
            col_ = 0;
        break;
    case kPause:
        // Back to the next column until the last one has been filled and
        // then blanked.
        if (col_ < columns_ || pass_ == 0)
            entry_ = kWriteCell;
        else
            ++entry_;
        // Only the pause after the last column moves pass_ on; col_ then wraps to 0, which the
        // next write turns into column 1. After the last column of pass 1 the pause goes on to
        // kResetDisplay.
        if (col_ >= columns_ && row_ >= rows_)
            ++pass_;
        row_ = 0;
        col_ = col_ < columns_ ? col_ + 1 : 0;
        break;
    default:
        ++entry_;
        break;
    }
}

void DisplayTest::raise(double step) {
    // A display that reports no rows or columns gives no sensible step.
    progress_ = std::isfinite(step) ? std::fmin(progress_ + step, 100.0) : 100.0;
}

void displayTestJob(void*) {
    DisplayTest test;
    setProgress(0.0);
    while (!test.done()) {
        const DisplayTest::Step step = test.next();
        char* answer = step.wantsAnswer ? ResponseBuffer : nullptr;
        if (!runStep(step.command, step.arguments, answer, answer ? kResponseBufferSize : 0))
            break;
        if (answer != nullptr)
            ExtractField(answer, answer, kResponseBufferSize, 2);
        test.completed(answer);
        setProgress(test.progress());
    }
    finishJob();
}

} // namespace parvel
