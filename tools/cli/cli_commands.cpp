/*
 * Implements the command-line commands that drive the printer: each takes a parsed Request, checks
 * its words before anything is sent, fills the shared job state where a job needs input, runs one
 * or more jobs by code and turns the job data into JSON fields and Slovak lines of a Result. Jobs
 * exchange data only through the global job state, read with jobDataAs right after each run, so a
 * later run overwrites what an earlier one left there. Irreversible commands refuse without --yes,
 * and in a fleet the commands that write files put them in a per-printer folder from
 * printerFolder. Text from the printer is CP1250 and is converted to UTF-8 for output.
 */
#include "cli_commands.h"

#include "cli_logo_bmp.h"
#include "config/config_jobs.h"
#include "config/configuration_set.h"
#include "config/tvc_file.h"
#include "cp1250.h"
#include "device/clock_setting.h"
#include "device/closing_reports.h"
#include "device/device_job_data.h"
#include "device/status_meanings.h"
#include "config/fiscal_summary.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/replacing_file.h"
#include "journal/journal_jobs.h"
#include "journal/journal_verify.h"
#include "journal/journal_verify_job.h"
#include "jobs/job_engine.h"
#include "jobs/regular_file.h"
#include "service/logo_jobs.h"
#include "service/logo_rows.h"
#include "service/service_events.h"
#include "service/service_job_data.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace parvel::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Job codes, as the job table numbers them.
enum Job {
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

// The pages' own codes for what they check before a job.
constexpr int kMsgClockAnswer = 3203;     // the printer sent no date
constexpr int kMsgNumbersMissing = 3204;  // a closing number is missing
constexpr int kMsgDailyConfirm = 3205;    // the daily closing needs a yes
constexpr int kMsgNumbersReversed = 3206; // first closing after the last
constexpr int kMsgDatesReversed = 3207;   // first day after the last
constexpr int kBadMaxWidth = 3012;        // the printer's logo width makes no sense
constexpr int kNoSlot = 3016;             // no logo slot
constexpr int kMsgIncompleteAnswer = 3701;
constexpr int kMsgBadInspectionDate = 3702;
// What the command line itself refuses (a word that is no value, an
// irreversible command without --yes) where no page check fits.
constexpr int kMsgEraseConfirm = kUsageCode;
// Both refusals share the usage code, so by code alone a caller cannot tell them from other
// command-line errors.
constexpr int kMsgImportConfirm = kUsageCode;

template <std::size_t N> std::string field(const char (&text)[N]) {
    return cp1250ToUtf8(std::string_view(text, strnlen(text, N)));
}

Result fromOutcome(Outcome outcome) {
    Result result;
    result.outcome = std::move(outcome);
    return result;
}

Result usage(int code, const std::string& text) {
    Result result;
    result.outcome = {code, text};
    result.usage = true;
    return result;
}

// A job run into `result`; false when it failed (the outcome says how).
bool run(Result& result, int job) {
    result.outcome = runJob(job);
    return result.outcome.ok();
}

// Parses the whole text as a decimal int in [min, max]; leading spaces, a plus sign, trailing
// characters or overflow give none, and a minus sign passes only when min allows it. E.g. "0042"
// in 0..9999 gives 42, "42x" gives none.
std::optional<int> wholeNumber(const std::string& text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min ||
        value > max)
        return std::nullopt;
    return value;
}

// Gregorian leap rule: 2000 is a leap year, being divisible by 400, so 2000-02-29 passes, while
// 2023-02-29 fails.
bool daysInMonthOk(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

struct Date {
    int year, month, day;
};

// "YYYY-MM-DD" of a day that exists.
std::optional<Date> parseDate(const std::string& text) {
    // Only the length and the dash positions are checked here; the field parses reject any other
    // character, and a stray minus such as "2024--1-05" fails the month range.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Only years 2000 to 2099 are accepted.
    const auto year = wholeNumber(text.substr(0, 4), 2000, 2099);
    const auto month = wholeNumber(text.substr(5, 2), 1, 12);
    const auto day = wholeNumber(text.substr(8, 2), 1, 31);
    if (!year || !month || !day || !daysInMonthOk(*year, *month, *day))
        return std::nullopt;
    return Date{*year, *month, *day};
}

// DDMMYYYYhhmm as "DD.MM.YYYY hh:mm".
std::string clockText(const char* dateTime) {
    // E.g. "010120240930" gives "01.01.2024 09:30"; fewer than 12 characters come back converted
    // but unformatted.
    const std::string t(dateTime, strnlen(dateTime, 12));
    if (t.size() < 12)
        return cp1250ToUtf8(t);
    return t.substr(0, 2) + "." + t.substr(2, 2) + "." + t.substr(4, 4) + " " + t.substr(8, 2) +
           ":" + t.substr(10, 2);
}

// In a fleet, the files of each printer go into a folder of its own under
// `base`: its serial number, or its address when it reports none.
std::optional<fs::path> printerFolder(Result& result, const Request& request, const fs::path& base,
                                      bool create) {
    if (request.fleetLabel.empty())
        return base;
    std::string name;
    // The serial number from the identification job names the folder; a failure is tolerated
    // unless its code is negative, a cancel or unusable settings.
    if (run(result, kIdentification))
        name = safeFolderName(field(jobDataAs<IdentificationData>(jobState()).serialNumber));
    else if (result.outcome.code < 0 || result.outcome.code == kCancelled ||
             result.outcome.code == kSettingsUnusable)
        return std::nullopt; // the printer is not there: nothing to name
    if (name.empty())
        name = safeFolderName(request.fleetLabel);
    // Drops a tolerated identification failure so it does not become the command's outcome.
    result.outcome = {};
    result.data["printerFolder"] = name;
    const fs::path folder = base / name;
    if (create) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(folder)) {
            result.outcome = {journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."};
            return std::nullopt;
        }
    }
    return folder;
}

// Maps the command word to a selector that callers test by its first character, '1' for text and
// '2' for binary; any other word, uppercase included, gives none.
std::optional<const char*> journalNumber(const std::string& word) {
    if (word == "text")
        return "1";
    if (word == "binary")
        return "2";
    return std::nullopt;
}

// Matches the id string against the event list and reports the position through index, which stays
// untouched when nothing matches.
const ServiceEvent* findEvent(const std::string& id, int& index) {
    const auto list = serviceEvents();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (id == list[i].id) {
            index = static_cast<int>(i);
            return &list[i];
        }
    return nullptr;
}

// index comes from findEvent or from the loop over serviceEvents(); the record's fixed CP1250
// fields are converted up to their NUL.
json eventJson(int index, const ServiceEventRecord& record) {
    const auto& event = serviceEvents()[static_cast<std::size_t>(index)];
    return {{"id", event.id},
            {"title", event.title},
            {"description", field(record.description)},
            {"message", field(record.message)},
            {"currentValue", field(record.currentValue)},
            {"limitValue", field(record.limitValue)},
            {"active", serviceStateActive(record.state)},
            {"state", serviceStateText(record.state)}};
}

// Runs an event job for event `index`; the record in `event` afterwards.
bool runEventJob(Result& result, int job, int index, const std::string& limit = {}) {
    // The record in the shared job state is both request and answer, so it is zeroed first to keep
    // fields of an earlier job out of the request.
    JobState& state = GetJobState();
    auto& record = jobDataAs<ServiceEventRecord>(state);
    std::memset(&record, 0, sizeof record);
    record.eventId = serviceEvents()[static_cast<std::size_t>(index)].id;
    // At most size-1 bytes are copied, so after the memset the limit stays NUL-terminated; a
    // longer limit is cut short.
    std::memcpy(record.limitValue, limit.data(), std::min(limit.size(), sizeof record.limitValue - 1));
    if (!run(result, job))
        return false;
    // A run that succeeded is still refused unless the printer set complete to exactly 1.
    if (record.complete != 1) {
        result.outcome = {kMsgIncompleteAnswer,
                          "Tlačiareň neposlala úplné údaje udalosti, chýba jej stav."};
        return false;
    }
    return true;
}

// Writes a heading line with id, title and state, a line with value and limit, then the
// description and message only when they are not empty.
void addEventLines(Result& result, const json& event) {
    result.lines.push_back(event["id"].get<std::string>() + " " + event["title"].get<std::string>() +
                           ": " + event["state"].get<std::string>());
    result.lines.push_back("  Aktuálna hodnota: " + event["currentValue"].get<std::string>() +
                           ", limit: " + event["limitValue"].get<std::string>());
    if (!event["description"].get<std::string>().empty())
        result.lines.push_back("  " + event["description"].get<std::string>());
    if (!event["message"].get<std::string>().empty())
        result.lines.push_back("  " + event["message"].get<std::string>());
}

} // namespace

// Any byte outside ASCII letters, digits, '-', '_' and '.' becomes '_', so each byte of a
// multi-byte UTF-8 character gives its own underscore; e.g. "Pokladňa 1" gives "Poklad__a_1".
std::string safeFolderName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    while (!name.empty() && (name.front() == '.' || name.front() == '_'))
        name.erase(0, 1);
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.size() > 64)
        name.resize(64);
    return name;
}

// Runs identification, status, clock, closing info and journal space in that order, reading each
// job's data right after its own run; the first failure returns the lines gathered so far with
// that job's outcome.
Result info(const Request&) {
    Result result;
    if (!run(result, kIdentification))
        return result;
    const auto& id = jobDataAs<IdentificationData>(jobState());
    result.data["identification"] = {{"manufacturer", field(id.manufacturer)},
                                     {"model", field(id.modelDescription)},
                                     {"protocolVersion", field(id.protocolVersion)},
                                     {"firmwareVersion", field(id.firmwareVersion)},
                                     {"serialNumber", field(id.serialNumber)}};
    result.lines = {"Výrobca: " + field(id.manufacturer), "Popis modelu: " + field(id.modelDescription),
                    "Verzia protokolu: " + field(id.protocolVersion),
                    "Verzia firmvéru: " + field(id.firmwareVersion),
                    "Sériové číslo: " + field(id.serialNumber)};

    if (!run(result, kStatus))
        return result;
    StatusData& status = jobDataAs<StatusData>(jobState());
    // Called before the fields are copied, so the lines show the status as this call leaves it.
    appendStatusMeanings(status);
    // Names and fields are paired by position: both arrays must keep the same order and
    // kStatusFieldCount entries.
    const std::pair<const char*, const char*> statusNames[kStatusFieldCount] = {
        {"printerState", "Stav tlačiarne"},
        {"fiscalState", "Fiškálny stav"},
        {"dayOpened", "Otvorený deň"},
        {"fiscalReceiptType", "Typ dokladu"},
        {"formatProfile", "Profil formátu"},
        {"remainingFiscalMemory", "Zostávajúca fiškálna pamäť"},
        {"mediumCoverOpened", "Otvorený kryt média"}};
    const char* statusFields[kStatusFieldCount] = {
        status.printerState,      status.fiscalState,   status.dayOpened,
        status.fiscalReceiptType, status.formatProfile, status.remainingFiscalMemory,
        status.mediumCoverOpened};
    json statusJson = json::object();
    for (int i = 0; i < kStatusFieldCount; ++i) {
        // Each field is read up to its NUL or kStatusFieldSize bytes, whichever comes first.
        const std::string value =
            cp1250ToUtf8(std::string_view(statusFields[i], strnlen(statusFields[i], kStatusFieldSize)));
        statusJson[statusNames[i].first] = value;
        result.lines.push_back(std::string(statusNames[i].second) + ": " + value);
    }
    result.data["status"] = statusJson;

    if (!run(result, kReadClock))
        return result;
    const std::string clockNow = clockText(jobDataAs<ClockData>(jobState()).dateTime);
    result.data["clock"] = clockNow;
    result.lines.push_back("Dátum a čas v Tervo: " + clockNow);

    if (!run(result, kClosingInfo))
        return result;
    const auto& closing = jobDataAs<ClosingInfoData>(jobState());
    // Only the value 1 counts as true for dayOpen and closingDue; any other value reads as false.
    result.data["closing"] = {{"businessDay", field(closing.businessDay)},
                              {"currentDate", field(closing.currentDate)},
                              {"dayOpen", closing.dayOpen == 1},
                              {"closingDue", closing.closingDue == 1}};
    result.lines.push_back("Obchodný deň: " + field(closing.businessDay));
    result.lines.push_back(std::string("Otvorený deň: ") + (closing.dayOpen == 1 ? "Áno" : "Nie") +
                           ", uzávierka potrebná: " + (closing.closingDue == 1 ? "Áno" : "Nie"));

    if (!run(result, kJournalSpace))
        return result;
    const auto& space = jobDataAs<JournalSpaceData>(jobState());
    result.data["journalSpace"] = {{"textFree", field(space.textFreeSpace)},
                                   {"textSize", field(space.textSize)},
                                   {"binaryFree", field(space.binaryFreeSpace)},
                                   {"binarySize", field(space.binarySize)}};
    result.lines.push_back("Textový žurnál: voľné " + field(space.textFreeSpace) + " z " +
                           field(space.textSize) + " B");
    result.lines.push_back("Binárny žurnál: voľné " + field(space.binaryFreeSpace) + " z " +
                           field(space.binarySize) + " B");
    return result;
}

// With no words it reads and prints the clock; "set now" or "set YYYY-MM-DDTHH:MM" sets it and
// then reads it back, so the output shows what the printer holds.
Result clock(const Request& request) {
    const auto& w = request.words;
    Result result;
    if (w.empty()) {
        if (run(result, kReadClock)) {
            result.data["clock"] = clockText(jobDataAs<ClockData>(jobState()).dateTime);
            result.lines.push_back(result.data["clock"].get<std::string>());
        }
        return result;
    }
    if (w.size() != 2 || w[0] != "set")
        return usage(kUsageCode, "expected 'clock', 'clock set now' or 'clock set YYYY-MM-DDTHH:MM'");
    std::string dateTime;
    if (w[1] == "now") {
        // As "Použiť aktuálny čas z PC": the printer keeps its date, the hour
        // and minute come from this computer.
        if (!run(result, kReadClock))
            return result;
        // replaceClockTime edits the date-time just read in the job state; false means the answer
        // had no usable date, and the set job is never run.
        if (!replaceClockTime(jobDataAs<ClockData>(jobState()), timeToSet(ClockMode::PcTime, {0, 0})))
            return fromOutcome({kMsgClockAnswer, "Tlačiareň neposlala platný dátum, čas nebol nastavený."});
    } else {
        const std::string& t = w[1];
        // E.g. "2024-06-15T09:30" passes: length 16, 'T' at index 10, ':' at 13; hour and minute
        // are parsed only once the date is valid.
        const auto date = t.size() == 16 && t[10] == 'T' && t[13] == ':' ? parseDate(t.substr(0, 10))
                                                                        : std::nullopt;
        const auto hour = date ? wholeNumber(t.substr(11, 2), 0, 23) : std::nullopt;
        const auto minute = date ? wholeNumber(t.substr(14, 2), 0, 59) : std::nullopt;
        if (!date || !hour || !minute)
            return usage(kMsgClockAnswer, "'" + t + "' is no date and time YYYY-MM-DDTHH:MM");
        // Writes DDMMYYYYhhmm into the job state for the set job; the example above becomes
        // "150620240930".
        auto& clockData = jobDataAs<ClockData>(GetJobState());
        std::snprintf(clockData.dateTime, sizeof clockData.dateTime, "%02d%02d%04d%02d%02d", date->day,
                      date->month, date->year, *hour, *minute);
    }
    // Setting and reading back are separate jobs; a failed read-back leaves its own failure as the
    // outcome although the clock was set.
    if (!run(result, kSetClock))
        return result;
    if (run(result, kReadClock)) {
        result.data["clock"] = clockText(jobDataAs<ClockData>(jobState()).dateTime);
        result.lines.push_back("Dátum a čas v Tervo: " + result.data["clock"].get<std::string>());
    }
    return result;
}

Result reportX(const Request&) {
    Result result;
    if (run(result, kOverview))
        result.lines.push_back("Prehľadová uzávierka (X) bola vytlačená.");
    return result;
}

Result reportZ(const Request& request) {
    // The confirmation is checked first, so without --yes nothing reaches the printer.
    if (!request.yes)
        return usage(kMsgDailyConfirm,
                     "Denná uzávierka (Z) uzavrie obchodný deň a zapíše ho do fiškálnej pamäte. "
                     "Nedá sa vrátiť späť.\nAdd --yes to run it.");
    Result result;
    if (run(result, kZReport))
        result.lines.push_back("Denná uzávierka (Z) bola vykonaná.");
    return result;
}

Result reportRange(const Request& request) {
    const auto& w = request.words;
    if (w.size() != 2)
        return usage(kMsgNumbersMissing, "Zadajte číslo prvej aj poslednej uzávierky.");
    if (request.detailed && request.summary)
        return usage(kUsageCode, "--detailed belongs to the interval report, not to --summary");
    // The request is built in the shared job state and zeroed first, so fields of an earlier job
    // cannot leak into it.
    JobState& state = GetJobState();
    auto& report = jobDataAs<ReportRequest>(state);
    std::memset(&report, 0, sizeof report);
    // --summary takes the summary kind; otherwise --detailed picks the detailed interval, and
    // neither gives the plain interval.
    report.kind = request.summary    ? kReportKindSummary
                  : request.detailed ? kReportKindDetailedInterval
                                     : kReportKindInterval;
    int job = 0;
    const auto firstDate = parseDate(w[0]);
    const auto lastDate = parseDate(w[1]);
    // Only two valid dates select the date job; anything else is tried as two closing numbers, so
    // a date paired with a number fails as numbers.
    if (firstDate && lastDate) {
        // Tuples compare year, then month, then day; the same day twice is allowed.
        if (std::tie(firstDate->year, firstDate->month, firstDate->day) >
            std::tie(lastDate->year, lastDate->month, lastDate->day))
            return usage(kMsgDatesReversed, "Prvý deň je neskôr ako posledný. Zadajte rozsah od "
                                            "skoršieho dátumu po neskorší.");
        // snprintf copies the limit texts truncated to the field size and always ends them with a
        // NUL.
        std::snprintf(report.first, sizeof report.first, "%s",
                      firstDayLimit(firstDate->day, firstDate->month, firstDate->year).c_str());
        std::snprintf(report.last, sizeof report.last, "%s",
                      lastDayLimit(lastDate->day, lastDate->month, lastDate->year).c_str());
        job = kReportByDate;
    } else {
        // The page's number fields take at most four digits.
        const auto first = wholeNumber(w[0], 0, 9999);
        const auto last = wholeNumber(w[1], 0, 9999);
        // The length check refuses words like "00005" that parse within range but have more than
        // four digits.
        if (!first || !last || w[0].size() > 4 || w[1].size() > 4)
            return usage(kMsgNumbersMissing,
                         "Zadajte číslo prvej aj poslednej uzávierky (0 až 9999), alebo dva dni "
                         "YYYY-MM-DD.");
        // Equal numbers pass and ask for a single closing.
        if (*first > *last)
            return usage(kMsgNumbersReversed, "Číslo prvej uzávierky je väčšie ako číslo poslednej. "
                                              "Zadajte rozsah od menšieho čísla po väčšie.");
        // The words themselves are sent, not the parsed values, so leading zeros are kept.
        std::snprintf(report.first, sizeof report.first, "%s", w[0].c_str());
        std::snprintf(report.last, sizeof report.last, "%s", w[1].c_str());
        job = kReportByNumber;
    }
    Result result;
    // The data echoes the words as typed, whether dates or numbers.
    result.data["first"] = w[0];
    result.data["last"] = w[1];
    result.data["kind"] = request.summary ? "summary" : request.detailed ? "detailed" : "interval";
    if (run(result, job))
        result.lines.push_back("Uzávierka za obdobie bola vytlačená.");
    return result;
}

// Reads the fiscal memory, then saves it into the folder; every path after the read job calls
// fmRelease, whether the read, the path or the save fails.
Result fmSave(const Request& request) {
    Result result;
    const int tables = 10;
    // A table outside 1 to 10 is refused before the printer is asked anything.
    if (request.table && (*request.table < 1 || *request.table > tables))
        return usage(fm_code::kTableFile, "--table takes 1 to 10");
    // words.at(0) throws std::out_of_range when no folder word was given.
    const auto folder = printerFolder(result, request, request.words.at(0), true);
    if (!folder)
        return result;
    // The folder is made when missing, as the journal download makes its own.
    std::error_code error;
    // printerFolder makes the folder only in a fleet; outside one, this makes the base folder
    // itself.
    if (!fs::exists(*folder, error) && !fs::create_directories(*folder, error))
        return fromOutcome({fm_code::kTableFile, "Nemôžem vytvoriť adresár na zadanej ceste."});
    // The table choice is handed over before the read job, 0 when --table is absent.
    setComboAnswer(request.table.value_or(0));
    if (!run(result, kFmReadJob)) {
        fmRelease();
        return result;
    }
    if (!setJobPath(folder->c_str())) {
        fmRelease();
        return fromOutcome({journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."});
    }
    // Its outcome is checked only after fmRelease, so the release happens whether the save
    // succeeds or not.
    run(result, kFmSaveJob);
    fmRelease();
    if (result.outcome.ok()) {
        result.data["folder"] = jobPath();
        result.lines.push_back(jobPath());
    }
    return result;
}

Result logSave(const Request& request) {
    Result result;
    const fs::path given = request.words.at(0);
    // The parent of the given file is the base folder, "." for a bare name; in a fleet the file
    // keeps its name inside the printer's subfolder, e.g. "logs/a.log" becomes
    // "logs/<folder>/a.log".
    const auto folder = printerFolder(result, request, given.parent_path().empty() ? "." : given.parent_path(), true);
    if (!folder)
        return result;
    const fs::path file = *folder / given.filename();
    if (!setJobPath(file.c_str()))
        return fromOutcome({fm_code::kFileCreate, "Chyba pri vytváraní súboru"});
    if (run(result, kLogSaveJob)) {
        result.data["file"] = file.string();
        // The parameter file is reported as the log's name with "+" appended, e.g. "a.log+" beside
        // "a.log".
        result.data["parameterFile"] = file.string() + "+";
        result.lines.push_back("Log: " + file.string());
        result.lines.push_back("Parametre: " + file.string() + "+");
    }
    return result;
}

Result logErase(const Request& request) {
    // Without --yes the refusal explains the erase and nothing is sent.
    if (!request.yes)
        return usage(kMsgEraseConfirm, "Vymaže log v Tervo; zostane v ňom len záznam o vymazaní.\n"
                                       "Add --yes to erase it.");
    Result result;
    // The line says the erase takes effect only after the printer is switched off and on.
    if (run(result, kLogEraseJob))
        result.lines.push_back("Pre vymazanie logu je potrebné vypnúť a zapnúť Tervo.");
    return result;
}

// Words are the journal kind, then the folder; the job's counters are read from the job state only
// after a successful run.
Result journalDownload(const Request& request) {
    const auto journal = journalNumber(request.words.at(0));
    if (!journal)
        return usage(kUsageCode, "expected 'text' or 'binary', not '" + request.words[0] + "'");
    Result result;
    const auto folder = printerFolder(result, request, request.words.at(1), true);
    if (!folder)
        return result;
    if (!setJobPath(folder->c_str()))
        return fromOutcome({journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."});
    // The selector's first character picks the job: '1' downloads the text journal, anything else
    // the binary one.
    if (!run(result, **journal == '1' ? kTextDownloadJob : kBinaryDownloadJob))
        return result;
    const auto& data = jobDataAs<JournalDownloadData>(jobState());
    result.data["folder"] = folder->string();
    result.data["lines"] = data.lines;
    result.data["blocks"] = data.blocks;
    result.data["newVersions"] = data.newVersions;
    result.data["grownVersions"] = data.grownVersions;
    result.data["unchangedBlocks"] = data.unchangedBlocks;
    result.lines = {"Žurnál bol stiahnutý a Tervo potvrdilo jeho kontrolný súčet.",
                    "Adresár: " + folder->string(),
                    "Riadky: " + std::to_string(data.lines) + ", bloky: " + std::to_string(data.blocks),
                    "Nové verzie: " + std::to_string(data.newVersions) +
                        ", doplnené verzie: " + std::to_string(data.grownVersions) +
                        ", bez zmeny: " + std::to_string(data.unchangedBlocks)};
    return result;
}

Result journalVerify(const Request& request) {
    using namespace journal;
    Result result;
    // create is false: verifying does not make the folder, so a missing fleet folder is left for
    // setVerifyFolders to refuse.
    const auto folder = printerFolder(result, request, request.words.at(0), false);
    if (!folder)
        return result;
    // The job looks at the folder before it asks the printer, hashes with the
    // progress bar, and stops with 3009 on Ctrl-C or SIGTERM.
    if (!setVerifyFolders(folder->string(), request.fmFolder))
        return fromOutcome({verify_code::kNoArchive, "Adresár archívu sa nedá otvoriť."});
    // check is a reference taken before the run and shows what the verify job leaves; when checked
    // is false no report exists and the result keeps the job's outcome.
    const JournalVerifyResult& check = journalVerifyResult();
    if (!run(result, kJournalVerifyJob) || !check.checked)
        return result;
    const VerifyReport& report = check.report;
    result.data["folder"] = folder->string();
    // With no --fm folder the digests come from the printer and dayOpen is reported; otherwise the
    // table file found there is named.
    result.data["digestSource"] = request.fmFolder.empty() ? "printer" : check.tableFile.string();
    if (request.fmFolder.empty())
        result.data["dayOpen"] = report.dayOpen;
    result.data["records"] = check.records;
    json findings = json::array();
    // Journal letters 'T' and 'B' map to text and binary and any other letter to an empty string
    // here, while tampering entries treat every letter other than 'T' as binary.
    for (const VersionFinding& f : report.findings)
        findings.push_back({{"block", f.block},
                            {"file", f.file},
                            {"journal", f.journal == 'T'   ? "text"
                                        : f.journal == 'B' ? "binary"
                                                           : ""},
                            {"version", f.version},
                            {"newest", f.newest},
                            {"verdict", verdictKey(f.verdict)},
                            {"fails", failsCheck(f.verdict)},
                            {"text", cp1250ToUtf8(findingText(f))},
                            {"digest", f.digest},
                            {"recorded", f.recorded}});
    json tampering = json::array();
    for (const Tampering& t : report.tampering)
        tampering.push_back({{"block", t.block},
                             {"journal", t.journal == 'T' ? "text" : "binary"},
                             {"agreeingVersion", t.agreeingVersion},
                             {"changedVersion", t.changedVersion},
                             {"text", cp1250ToUtf8(tamperingText(t))}});
    result.data["findings"] = findings;
    result.data["tampering"] = tampering;
    const VerifyCounts& c = report.counts;
    result.data["counts"] = {
        {"blocks", report.blocks},    {"compared", report.compared},  {"agrees", c.agrees},
        {"differs", c.differs},       {"noRecord", c.noRecord},       {"notInCopy", c.notInCopy},
        {"wrongDate", c.wrongDate},   {"openDay", c.openDay},         {"superseded", c.superseded},
        {"unfinished", c.unfinished}, {"unreadable", c.unreadable},   {"foreign", c.foreign},
        {"leftover", c.leftover},     {"failures", report.failures()}};
    result.data["allAgree"] = report.allAgree();
    for (const std::string& line : reportLines(report))
        result.lines.push_back(cp1250ToUtf8(line));
    // A disagreement turns a successful run into a failure carrying the headline and sets
    // mismatch, keeping all data and lines.
    if (!report.allAgree()) {
        result.outcome = {verify_code::kDiffers, cp1250ToUtf8(headlineText(report))};
        result.mismatch = true;
    }
    return result;
}

Result journalErase(const Request& request) {
    const auto journal = journalNumber(request.words.at(0));
    if (!journal)
        return usage(kUsageCode, "expected 'text' or 'binary', not '" + request.words[0] + "'");
    // The kind is checked before --yes so the refusal can name which journal would be erased.
    const char* name = **journal == '1' ? "textový" : "binárny";
    if (!request.yes)
        return usage(kMsgEraseConfirm,
                     std::string("Vymaže ") + name +
                         " žurnál v Tervo (Tervo to dovolí, len keď je celý uložený).\n"
                         "Add --yes to erase it.");
    Result result;
    if (run(result, **journal == '1' ? kTextEraseJob : kBinaryEraseJob))
        result.lines.push_back("Žurnál bol v Tervo vymazaný.");
    return result;
}

Result journalCard(const Request& request) {
    const auto journal = journalNumber(request.words.at(0));
    if (!journal)
        return usage(kUsageCode, "expected 'text' or 'binary', not '" + request.words[0] + "'");
    Result result;
    if (run(result, **journal == '1' ? kTextToCardJob : kBinaryToCardJob))
        result.lines.push_back("Žurnál bol uložený na SD kartu v Tervo.");
    return result;
}

// Each summary line is converted once per use and goes both to data and to the printed lines.
Result configShow(const Request&) {
    Result result;
    if (!run(result, kReadSetForSummary))
        return result;
    json lines = json::array();
    for (const std::string& line : fiscalSummaryLines(jobDataAs<ConfigurationSet>(jobState()))) {
        lines.push_back(cp1250ToUtf8(line));
        result.lines.push_back(cp1250ToUtf8(line));
    }
    result.data["lines"] = lines;
    return result;
}

Result configExport(const Request& request) {
    Result result;
    const fs::path given = request.words.at(0);
    const auto folder =
        printerFolder(result, request, given.parent_path().empty() ? "." : given.parent_path(), true);
    if (!folder)
        return result;
    const fs::path file = *folder / given.filename();
    if (!run(result, kReadSet))
        return result;
    // The set is read and turned into TVC text in memory before the file is opened, so a failed
    // read leaves the file untouched.
    std::ostringstream text;
    writeTvc(jobDataAs<ConfigurationSet>(jobState()), text);
    // Written whole under another name and then put in place: a failed export
    // keeps the previous file. Only a regular file is replaced.
    ReplacingFile out(file.string());
    if (out.open() != ReplacingFile::Result::Ok)
        return fromOutcome({kTvcCannotCreate, "Chyba pri vytváraní konfiguračného súboru"});
    const bool written = out.write(text.str());
    // A failed write skips the commit and is reported as a write failure; a commit that cannot
    // create maps to the create message, any other failure to the write message.
    const auto committed = written ? out.commit() : ReplacingFile::Result::CannotWrite;
    if (committed == ReplacingFile::Result::CannotCreate)
        return fromOutcome({kTvcCannotCreate, "Chyba pri vytváraní konfiguračného súboru"});
    if (committed != ReplacingFile::Result::Ok)
        return fromOutcome({kTvcWriteFailed, "Chyba pri zapisovaní do konfiguračného súboru"});
    result.data["file"] = file.string();
    result.lines.push_back(file.string());
    return result;
}

// The whole file is parsed before --yes is considered, so a bad file is refused even without
// confirmation and before any job runs.
Result configImport(const Request& request) {
    const fs::path file = request.words.at(0);
    // The file is checked whole before the printer is asked anything.
    const FileRead read = readRegularFile(file, kTvcFileLimit);
    int code = 0;
    if (read.status != FileReadStatus::Ok)
        code = kTvcCannotOpen;
    else if (!read.complete)
        code = kTvcReadFailed;
    else {
        // The scratch set is heap-allocated, zeroed and discarded after parsing; it serves only
        // the check.
        const auto scratch = std::make_unique<ConfigurationSet>();
        std::memset(scratch.get(), 0, sizeof *scratch);
        std::istringstream in(read.bytes);
        code = readTvc(in, *scratch);
    }
    if (code != 0) {
        Result result = fromOutcome({code, "Chyba pri načítavaní konfiguračného súboru"});
        return result;
    }
    if (!request.yes)
        return usage(kMsgImportConfirm,
                     "Zapíše nastavenia zo súboru " + file.string() +
                         " do fiškálnej pamäte Tervo (položky, ktoré súbor neuvádza, zostanú "
                         "také, aké sú v Tervo).\nAdd --yes to write them.");
    Result result;
    // As the settings wizard: the printer's set, the file over it, written back.
    if (!run(result, kReadSet))
        return result;
    std::istringstream in(read.bytes);
    // The same bytes are parsed again over the set the printer just sent, so items the file leaves
    // out keep the printer's values.
    if (const int again = readTvc(in, jobDataAs<ConfigurationSet>(jobState())); again != 0)
        return fromOutcome({again, "Chyba pri načítavaní konfiguračného súboru"});
    if (run(result, kWriteSet))
        result.lines.push_back("Programovanie prebehlo bez chýb.");
    // The file is recorded in data even when the write job failed.
    result.data["file"] = file.string();
    return result;
}

Result logoWrite(const Request& request) {
    // Slot must be 1 to kLogoSlots; anything else is refused before the printer is asked.
    const auto slot = wholeNumber(request.words.at(0), 1, kLogoSlots);
    if (!slot)
        return usage(kNoSlot, "the slot is 1 to 8");
    Result result;
    if (!run(result, kBitmapMemory))
        return result;
    // The bitmap memory job reports the maximum logo width as text; at most 20 bytes of it are
    // parsed.
    const char* widthText = jobDataAs<BitmapMemoryData>(jobState()).width;
    long long maxWidth = -1;
    {
        const std::string_view w(widthText, strnlen(widthText, 20));
        // from_chars leaves maxWidth at -1 when no digits lead, so a missing width fails the check
        // below.
        std::from_chars(w.data(), w.data() + w.size(), maxWidth);
    }
    if (maxWidth < 0 || maxWidth > kMaxLogoWidthFigure)
        return fromOutcome({kBadMaxWidth, "Vznikla chyba pri získavaní dát zo zariadenia"});
    const LoadedBitmap loaded = loadBmpForLogo(request.words.at(1), static_cast<int>(maxWidth));
    if (loaded.code != 0)
        return fromOutcome({loaded.code, loaded.code == kBmpTooLarge ? "Bitmapa je vačšia ako je dovolené"
                                                                     : "Chyba pri načítavaní bitmapy"});
    LogoRows rows;
    // Rows are encoded for the chosen slot; a failure here is reported as a bitmap load failure.
    if (!rows.encode(loaded.pixels, *slot))
        return fromOutcome({kBmpLoadFailed, "Chyba pri načítavaní bitmapy"});
    JobState& state = GetJobState();
    auto& image = jobDataAs<LogoImage>(state);
    std::memset(&image, 0, sizeof image);
    image.logoNumber = *slot;
    image.width = loaded.pixels.width;
    image.height = loaded.pixels.height;
    // Only the first rows.count() entries are set; the rest stay null from the memset.
    for (int i = 0; i < rows.count(); ++i)
        image.rows[i] = rows.row(i);
    // The outcome is checked only after the rows are cleared, so they are cleared on failure too.
    run(result, kWriteLogo);
    // The row texts go with `rows`; nothing may point at them after the job.
    std::memset(image.rows, 0, sizeof image.rows);
    if (result.outcome.ok()) {
        result.data = {{"slot", *slot}, {"width", loaded.pixels.width}, {"height", loaded.pixels.height}};
        result.lines.push_back("Logo " + std::to_string(*slot) + ": " +
                               std::to_string(loaded.pixels.width) + " x " +
                               std::to_string(loaded.pixels.height));
    }
    return result;
}

Result logoProgram(const Request&) {
    Result result;
    if (run(result, kProgramLogos))
        result.lines.push_back("Logá boli aktivované.");
    return result;
}

namespace {
// Zero-based slot chosen by logoPrint, handed to the print job through the callback below.
int gLogoSlot = 0;
// The window handle is ignored; the answer is whatever logoPrint stored last.
int logoSlotAnswer(WindowHandle) {
    return gLogoSlot;
}
} // namespace

Result logoPrint(const Request& request) {
    const auto slot = wholeNumber(request.words.at(0), 1, kLogoSlots);
    if (!slot)
        return usage(kNoSlot, "the slot is 1 to 8");
    // The callback answers zero-based, so slot 1 becomes 0.
    gLogoSlot = *slot - 1;
    setLogoSlotQuery(logoSlotAnswer);
    Result result;
    if (run(result, kLogoTestPrint))
        result.data["slot"] = *slot;
    return result;
}

// Reads the events in list order; a failure stops the loop, and the events read so far stay in
// data and lines beside the failing outcome.
Result events(const Request&) {
    Result result;
    json list = json::array();
    for (int i = 0; i < static_cast<int>(serviceEvents().size()); ++i) {
        if (!runEventJob(result, kServiceEventRead, i))
            break;
        const json event = eventJson(i, jobDataAs<ServiceEventRecord>(jobState()));
        addEventLines(result, event);
        list.push_back(event);
    }
    result.data["events"] = list;
    return result;
}

Result eventsConfirm(const Request& request) {
    // findEvent sets index only on a match, so -1 never reaches the job.
    int index = -1;
    if (!findEvent(request.words.at(0), index))
        return usage(kUsageCode, "the event id is 1, 2 or 3");
    Result result;
    if (runEventJob(result, kServiceEventConfirm, index)) {
        result.data["event"] = eventJson(index, jobDataAs<ServiceEventRecord>(jobState()));
        addEventLines(result, result.data["event"]);
    }
    return result;
}

Result eventsReset(const Request& request) {
    int index = -1;
    if (!findEvent(request.words.at(0), index))
        return usage(kUsageCode, "the event id is 1, 2 or 3");
    const std::string& limit = request.words.at(1);
    // The inspection event takes a date-time DDMMYYYYhhmm or "0"; every other event takes a whole
    // number from 0 to 1000000.
    if (index == kInspectionEvent) {
        if (limit != "0" && !validInspectionDate(limit))
            return usage(kMsgBadInspectionDate,
                         "Zadajte termín prehliadky ako dátum a čas DDMMRRRRHHmm (napríklad "
                         "150620271200), alebo 0.");
    } else if (!wholeNumber(limit, 0, 1000000)) {
        return usage(kUsageCode, "the limit of this event is a whole number");
    }
    Result result;
    if (runEventJob(result, kServiceEventReset, index, limit)) {
        result.data["event"] = eventJson(index, jobDataAs<ServiceEventRecord>(jobState()));
        addEventLines(result, result.data["event"]);
        // The note says the change takes effect only after the device is switched off and on.
        result.lines.push_back("Zmeny sa prejavia až po vypnutí/zapnutí zariadenia");
    }
    return result;
}

// Each word maps to one job; the job's outcome is the whole result, with no lines added on
// success.
Result mechanismTest(const Request& request) {
    static const std::pair<const char*, int> kTests[] = {{"display", kDisplayTest}, {"print", kTestPrint},
                                                         {"beep", kBeep},          {"cut", kPaperCut},
                                                         {"drawer1", kDrawer1},    {"drawer2", kDrawer2}};
    for (const auto& [name, job] : kTests)
        if (request.words.at(0) == name) {
            Result result;
            run(result, job);
            return result;
        }
    return usage(kUsageCode, "expected display, print, beep, cut, drawer1 or drawer2");
}

} // namespace parvel::cli
