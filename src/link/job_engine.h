#pragma once
// The shared job record, the job table and the dispatcher.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace parvel {

// A window of the user interface (a QWidget* in parvel_ui); opaque here.
using WindowHandle = void*;

// Large enough for the largest job layout: the configuration set with its
// 16384-character service text.
constexpr std::size_t kJobDataSize = 65536;

struct JobState {
    std::int32_t jobCode;
    std::int32_t resultCode;
    char errorText[1000];
    double progress;
    std::uint32_t countDone;
    std::uint32_t countTotal;
    std::int32_t cancelRequested;
    std::int32_t cancelAcknowledged;
    std::int32_t settingsInvalid;
    std::int32_t quiet;
    std::int32_t closeOnFailure;
    WindowHandle parentWindow;
    std::int32_t dialogReady;
    alignas(8) unsigned char jobData[kJobDataSize];
    unsigned char* fmBytes;
    std::int32_t fmLength;
};

// A job's view of `jobData` as its own layout.
template <class Layout> Layout& jobDataAs(JobState& state) {
    static_assert(sizeof(Layout) <= kJobDataSize);
    static_assert(std::is_trivially_copyable_v<Layout>);
    return *reinterpret_cast<Layout*>(state.jobData);
}

extern std::int32_t progressBounce;
extern std::int32_t bounceDirection;

// Sets quiet = 0 and closeOnFailure = 1 and returns the record.
JobState& GetJobState();

// Starts the worker of `jobCode`, runs the progress dialog modally until the
// job has finished and its worker has ended. Returns the dialog's result (0).
int RunJob(WindowHandle window);

using JobWorker = void (*)(void* argument);

} // namespace parvel
