// The closing reports of the closings page: X, Z, and a range of closings by
// number or by day, with the page's checks.

#include "cli_command_support.h"

#include "device/closing_reports.h"
#include "device/device_job_data.h"
#include "jobs/job_engine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <tuple>

namespace parvel::cli {

namespace {

// The closings page's own codes for what it checks before a job.
constexpr int kMsgNumbersMissing = 3204;  // a closing number is missing
constexpr int kMsgDailyConfirm = 3205;    // the daily closing needs a yes
constexpr int kMsgNumbersReversed = 3206; // first closing after the last
constexpr int kMsgDatesReversed = 3207;   // first day after the last

Result reportX(const Request&) {
    Result result;
    if (run(result, job::kOverview))
        result.lines.push_back("Prehľadová uzávierka (X) bola vytlačená.");
    return result;
}

// Without --yes this returns a usage result before any job runs, so nothing is sent to the
// printer.
Result reportZ(const Request& request) {
    if (!request.yes)
        return usage(kMsgDailyConfirm,
                     "Denná uzávierka (Z) uzavrie obchodný deň a zapíše ho do fiškálnej pamäte. "
                     "Nedá sa vrátiť späť.\nAdd --yes to run it.");
    Result result;
    if (run(result, job::kZReport))
        result.lines.push_back("Denná uzávierka (Z) bola vykonaná.");
    return result;
}

// Both words are tried as days first; if either fails, both must be closing numbers. A day mixed
// with a number therefore fails the number check with kMsgNumbersMissing.
Result reportRange(const Request& request) {
    const auto& w = request.words;
    if (w.size() != 2)
        return usage(kMsgNumbersMissing, "Zadajte číslo prvej aj poslednej uzávierky.");
    // The two flags exclude each other; CLI11 does not check this, so it is checked here before
    // the job data is touched.
    if (request.detailed && request.summary)
        return usage(kUsageCode, "--detailed belongs to the interval report, not to --summary");
    JobState& state = GetJobState();
    auto& report = jobDataAs<ReportRequest>(state);
    // The shared job record is zeroed so that no field from an earlier job stays. The kind is
    // summary if asked for, else detailed, else the plain interval.
    std::memset(&report, 0, sizeof report);
    report.kind = request.summary    ? kReportKindSummary
                  : request.detailed ? kReportKindDetailedInterval
                                     : kReportKindInterval;
    int jobCode = 0;
    const auto firstDate = parseDate(w[0]);
    const auto lastDate = parseDate(w[1]);
    if (firstDate && lastDate) {
        // std::tie compares year, then month, then day; equal days pass, so a range of one day is
        // allowed.
        if (std::tie(firstDate->year, firstDate->month, firstDate->day) >
            std::tie(lastDate->year, lastDate->month, lastDate->day))
            return usage(kMsgDatesReversed, "Prvý deň je neskôr ako posledný. Zadajte rozsah od "
                                            "skoršieho dátumu po neskorší.");
        // snprintf cuts the text to the field's size and ends it with a terminator.
        std::snprintf(report.first, sizeof report.first, "%s",
                      firstDayLimit(firstDate->day, firstDate->month, firstDate->year).c_str());
        std::snprintf(report.last, sizeof report.last, "%s",
                      lastDayLimit(lastDate->day, lastDate->month, lastDate->year).c_str());
        jobCode = job::kReportByDate;
    } else {
        // The page's number fields take at most four digits.
        const auto first = wholeNumber(w[0], 0, 9999);
        const auto last = wholeNumber(w[1], 0, 9999);
        // The length check rejects what wholeNumber would let through, such as "00001", which
        // parses to 1 but has five characters.
        if (!first || !last || w[0].size() > 4 || w[1].size() > 4)
            return usage(kMsgNumbersMissing,
                         "Zadajte číslo prvej aj poslednej uzávierky (0 až 9999), alebo dva dni "
                         "YYYY-MM-DD.");
        // Equal numbers pass: a range of a single closing.
        if (*first > *last)
            return usage(kMsgNumbersReversed,
                         "Číslo prvej uzávierky je väčšie ako číslo poslednej. "
                         "Zadajte rozsah od menšieho čísla po väčšie.");
        // The words are sent as typed, so leading zeros such as "0007" stay.
        std::snprintf(report.first, sizeof report.first, "%s", w[0].c_str());
        std::snprintf(report.last, sizeof report.last, "%s", w[1].c_str());
        jobCode = job::kReportByNumber;
    }
    Result result;
    // The JSON data holds the words as given, whether they are days or numbers.
    result.data["first"] = w[0];
    result.data["last"] = w[1];
    result.data["kind"] = request.summary ? "summary" : request.detailed ? "detailed" : "interval";
    if (run(result, jobCode))
        result.lines.push_back("Uzávierka za obdobie bola vytlačená.");
    return result;
}

void rangeOptions(CLI::App& command, Request& request) {
    // Both flags write straight into the shared Request that reportRange reads.
    command.add_flag("--detailed", request.detailed, "detailed interval report");
    command.add_flag("--summary", request.summary, "summary from the fiscal memory");
}

} // namespace

// The bare "report" entry has no handler, so main turns it into a group that needs one of its
// subcommands.
std::vector<Command> reportCommands() {
    return {
        {"report", "closing reports: x, z, range"},
        {"report x", "overview closing (X report)", {}, reportX},
        {"report z", "daily closing (Z report); needs --yes", {}, reportZ, nullptr, "--yes"},
        {"report range",
         "report of closings FIRST to LAST: closing numbers, or days YYYY-MM-DD",
         {{"FIRST", "first closing number or day"}, {"LAST", "last closing number or day"}},
         reportRange,
         rangeOptions,
         "[--detailed|--summary]"},
    };
}

} // namespace parvel::cli
