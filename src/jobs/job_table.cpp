/*
 * Looks up job rows in the overrides first, then in the program table, so an overriding row
 * shadows the program's row of the same code. Overrides are guarded by their own mutex.
 */
#include "jobs/job_table.h"

#include <mutex>
#include <vector>

namespace parvel {
namespace {

std::mutex overridesMutex;
std::vector<JobTableRow> overrides;

} // namespace

const JobTableRow* findJob(int code) {
    {
        std::lock_guard lock(overridesMutex);
        for (const JobTableRow& row : overrides)
            if (row.code == code)
                return &row;
    }
    for (const JobTableRow& row : programJobTable())
        if (row.code == code)
            return &row;
    return nullptr;
}

void overrideJob(const JobTableRow& row) {
    std::lock_guard lock(overridesMutex);
    // Replacing an existing row keeps one override per code.
    for (JobTableRow& existing : overrides)
        if (existing.code == row.code) {
            existing = row;
            return;
        }
    overrides.push_back(row);
}

void clearJobOverrides() {
    std::lock_guard lock(overridesMutex);
    overrides.clear();
}

} // namespace parvel
