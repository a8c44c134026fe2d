#pragma once
// What the command groups share: the job codes, running a job into a result,
// and the folder of a printer in a fleet.

#include "cli_commands.h"
#include "cli_words.h"
#include "cp1250.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace parvel::cli {

// Job codes, as the job table numbers them.
namespace job {
enum : int {
    kSetClock = 1,
    kIdentification = 2,
    kTestPrint = 5,
    kDisplayTest = 6,
    kBeep = 7,
    kPaperCut = 8,
    kDrawer1 = 9,
    kServiceEventRead = 10,
    kServiceEventConfirm = 11,
    kServiceEventReset = 12,
    kBitmapMemory = 17,
    kWriteLogo = 22,
    kOverview = 23,
    kZReport = 24,
    kReportByDate = 25,
    kReportByNumber = 26,
    kReadSetForSummary = 29,
    kWriteSet = 31,
    kDrawer2 = 32,
    kReadSet = 36,
    kProgramLogos = 44,
    kJournalSpace = 47,
    kClosingInfo = 48,
    kStatus = 50,
    kReadClock = 54,
    kLogoTestPrint = 59,
};
} // namespace job

// A fixed CP1250 field of the job data as UTF-8, up to its NUL.
template <std::size_t N> std::string field(const char (&text)[N]) {
    return cp1250ToUtf8(std::string_view(text, strnlen(text, N)));
}

Result fromOutcome(Outcome outcome);
// A failure of the command line itself: nothing was sent.
Result usage(int code, const std::string& text);

// A job run into `result`; false when it failed (the outcome says how).
bool run(Result& result, int job);

// The printer's DDMMYYYYhhmm as "DD.MM.YYYY hh:mm".
std::string clockText(const char* dateTime);

// In a fleet, the files of each printer go into a folder of its own under
// `base`: its serial number, or its address when it reports none. Outside a
// fleet, `base` itself. None when the printer cannot be asked or the folder
// cannot be made; the result says why.
std::optional<std::filesystem::path> printerFolder(Result& result, const Request& request,
                                                   const std::filesystem::path& base, bool create);
// FILE as given, or in a fleet FILE's name in the printer's folder beside it.
std::optional<std::filesystem::path> printerFile(Result& result, const Request& request,
                                                 const std::filesystem::path& given);

} // namespace parvel::cli
