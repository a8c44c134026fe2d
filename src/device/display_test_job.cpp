// Job 6: clears every display row, then fills every cell with a full block,
// column by column with a pause after each column, then blanks it the same
// way, and finally resets the display.

#include "device/device_jobs.h"
#include "device/job_steps.h"
#include "link/batch.h"
#include "link/command_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace parvel {
namespace {

// Stages in the order they run; kClearRow, kWriteCell and kPause repeat until every row and column
// has been covered.
enum Entry { kOpen, kColumns, kRows, kClearRow, kWriteCell, kPause, kResetDisplay, kClose, kEnd };

// Written into each cell on the first pass; the second pass writes a space.
constexpr char kFullCell = static_cast<char>(0xFF);

// Takes field 2 of the last answer in place in ResponseBuffer; atoi gives 0 for text that is not a
// number.
int valueOfAnswer() {
    ExtractField(ResponseBuffer, ResponseBuffer, kResponseBufferSize, 2);
    return std::atoi(ResponseBuffer);
}

} // namespace

void displayTestJob(void*) {
    int k = kOpen;
    int row = 0;
    int col = 0;
    int pass = 0;
    int columns = 0;
    int rows = 0;
    // The argument of the row and cell writes; kept apart from ResponseBuffer,
    // which receives the parameter answers.
    char argument[80];

    setProgress(0.0);
    while (k < kEnd) {
        const char* command = nullptr;
        const char* arguments = nullptr;
        char* response = nullptr;
        switch (k) {
        case kOpen:
            command = "+++";
            break;
        case kColumns:
        case kRows:
            command = "gP";
            arguments = k == kColumns ? "61" : "62";
            response = ResponseBuffer;
            break;
        case kClearRow:
            ++row;
            std::snprintf(argument, sizeof argument, "%d\t1\t%50s", row, "");
            command = "dTA";
            arguments = argument;
            break;
        case kWriteCell:
            if (row == 0)
                row = 1;
            if (col == 0)
                col = 1;
            std::snprintf(argument, sizeof argument, "%d\t%d\t%c", row, col,
                          pass == 0 ? kFullCell : ' ');
            command = "dTA";
            arguments = argument;
            break;
        case kPause:
            command = "***";
            break;
        case kResetDisplay:
            command = "dTA";
            arguments = "0\t0\t";
            break;
        case kClose:
            command = "---";
            break;
        }
        // A failed step ends the loop, and finishJob() still runs.
        if (!runStep(command, arguments, response, response ? kResponseBufferSize : 0))
            break;

        switch (k) {
        case kColumns:
            columns = valueOfAnswer();
            setProgress(10.0);
            ++k;
            break;
        case kRows:
            rows = valueOfAnswer();
            setProgress(20.0);
            ++k;
            break;
        case kClearRow:
            // Clearing all the rows adds 10 in total, taking progress from 20 to 30.
            raiseProgress(10.0 / rows);
            if (row >= rows) {
                row = 0;
                ++k;
            }
            break;
        case kWriteCell:
            raiseProgress(70.0 / (2.0 * rows * columns));
            // Example with 2 rows: cells are written at rows 1 and 2, and after the second write
            // row is 3 and k moves to kPause.
            if (row >= rows)
                ++k;
            ++row;
            if (col > columns)
                col = 0;
            break;
        case kPause:
            // Each pass visits columns 1 to columns. Pass 0 always returns to kWriteCell, while
            // pass 1 moves on to kResetDisplay after its last column.
            if (col < columns || pass == 0)
                k = kWriteCell;
            else
                ++k;
            // Only the pause after the last column moves pass on; col then wraps to 0, which the
            // next write turns into column 1.
            if (col >= columns && row >= rows)
                ++pass;
            row = 0;
            col = col < columns ? col + 1 : 0;
            break;
        default:
            ++k;
            break;
        }
    }
    finishJob();
}

} // namespace parvel
