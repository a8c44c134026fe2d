// The device commands: what the general and status pages read, the clock,
// and the mechanism tests.

#include "cli_command_support.h"

#include "device/clock_setting.h"
#include "device/device_job_data.h"
#include "device/status_meanings.h"
#include "jobs/job_engine.h"

#include <cstdio>

namespace parvel::cli {

using nlohmann::json;

namespace {

// The pages' own code for a clock answer without a date.
constexpr int kMsgClockAnswer = 3203;

// Runs five jobs in a fixed order: identification, status, clock, closing info and journal space.
// It stops at the first job that fails and returns the result as it stands, so the data and lines
// of the jobs before it stay in the output, and the outcome comes from the failed job.
Result info(const Request&) {
    Result result;
    if (!run(result, job::kIdentification))
        return result;
    // Each job's answer is read from the shared job state, typed as the data of the job that just
    // ran. It is copied into the result before the next run.
    const auto& id = jobDataAs<IdentificationData>(jobState());
    result.data["identification"] = {{"manufacturer", field(id.manufacturer)},
                                     {"model", field(id.modelDescription)},
                                     {"protocolVersion", field(id.protocolVersion)},
                                     {"firmwareVersion", field(id.firmwareVersion)},
                                     {"serialNumber", field(id.serialNumber)}};
    result.lines = {"Výrobca: " + field(id.manufacturer),
                    "Popis modelu: " + field(id.modelDescription),
                    "Verzia protokolu: " + field(id.protocolVersion),
                    "Verzia firmvéru: " + field(id.firmwareVersion),
                    "Sériové číslo: " + field(id.serialNumber)};

    if (!run(result, job::kStatus))
        return result;
    StatusData& status = jobDataAs<StatusData>(jobState());
    // It takes the status by non-const reference and so may change the fields read below. That is
    // why it runs before they are read.
    appendStatusMeanings(status);
    // The keys and labels pair with statusFields index by index. Both arrays have
    // kStatusFieldCount entries, and reordering one without the other puts a value under the wrong
    // name.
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
        // strnlen stops at kStatusFieldSize, so a field the printer left without a terminating
        // zero is cut at the field's size and not read beyond it.
        const std::string value = cp1250ToUtf8(
            std::string_view(statusFields[i], strnlen(statusFields[i], kStatusFieldSize)));
        statusJson[statusNames[i].first] = value;
        result.lines.push_back(std::string(statusNames[i].second) + ": " + value);
    }
    result.data["status"] = statusJson;

    if (!run(result, job::kReadClock))
        return result;
    const std::string clockNow = clockText(jobDataAs<ClockData>(jobState()).dateTime);
    result.data["clock"] = clockNow;
    result.lines.push_back("Dátum a čas v Tervo: " + clockNow);

    if (!run(result, job::kClosingInfo))
        return result;
    const auto& closing = jobDataAs<ClosingInfoData>(jobState());
    // Only a value of exactly 1 counts as true here and in the lines below; any other value reads
    // as "Nie" and false.
    result.data["closing"] = {{"businessDay", field(closing.businessDay)},
                              {"currentDate", field(closing.currentDate)},
                              {"dayOpen", closing.dayOpen == 1},
                              {"closingDue", closing.closingDue == 1}};
    result.lines.push_back("Obchodný deň: " + field(closing.businessDay));
    result.lines.push_back(std::string("Otvorený deň: ") + (closing.dayOpen == 1 ? "Áno" : "Nie") +
                           ", uzávierka potrebná: " + (closing.closingDue == 1 ? "Áno" : "Nie"));

    if (!run(result, job::kJournalSpace))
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

// Reads the clock alone; on a failed job the result carries only the job's outcome.
Result clockRead(const Request&) {
    Result result;
    if (run(result, job::kReadClock)) {
        result.data["clock"] = clockText(jobDataAs<ClockData>(jobState()).dateTime);
        result.lines.push_back(result.data["clock"].get<std::string>());
    }
    return result;
}

// Fills the clock data in one of two ways and then runs kSetClock. A successful set is followed by
// a read-back, so the output shows what the printer actually holds.
Result clockSet(const Request& request) {
    const std::string& when = request.words.at(0);
    Result result;
    // The clock is read first so the job data holds the printer's own date. replaceClockTime then
    // puts this computer's hour and minute into it, and refuses when the date read back is not
    // valid.
    if (when == "now") {
        // As "Použiť aktuálny čas z PC": the printer keeps its date, the hour
        // and minute come from this computer.
        if (!run(result, job::kReadClock))
            return result;
        if (!replaceClockTime(jobDataAs<ClockData>(jobState()),
                              timeToSet(ClockMode::PcTime, {0, 0})))
            return fromOutcome(
                {kMsgClockAnswer, "Tlačiareň neposlala platný dátum, čas nebol nastavený."});
    } else {
        const std::string& t = when;
        // The text must have exactly 16 characters with 'T' at index 10 and ':' at index 13. For
        // "2027-06-15T12:00", parseDate gets "2027-06-15", the hour "12" must fall in 0..23 and
        // the minute "00" in 0..59. Any miss is a usage failure, before any job runs.
        const auto date = t.size() == 16 && t[10] == 'T' && t[13] == ':'
                              ? parseDate(t.substr(0, 10))
                              : std::nullopt;
        const auto hour = date ? wholeNumber(t.substr(11, 2), 0, 23) : std::nullopt;
        const auto minute = date ? wholeNumber(t.substr(14, 2), 0, 59) : std::nullopt;
        if (!date || !hour || !minute)
            return usage(kMsgClockAnswer, "'" + t + "' is no date and time YYYY-MM-DDTHH:MM");
        // The printer's form is day, month, year, hour, minute, so "2027-06-15T12:00" becomes
        // "150620271200". snprintf keeps it within the field's size.
        auto& clockData = jobDataAs<ClockData>(GetJobState());
        std::snprintf(clockData.dateTime, sizeof clockData.dateTime, "%02d%02d%04d%02d%02d",
                      date->day, date->month, date->year, *hour, *minute);
    }
    // When the set fails there is no read-back, and the set job's outcome is returned.
    if (!run(result, job::kSetClock))
        return result;
    // A failed read-back leaves its own outcome in the result, as the last job, even though the
    // clock was set.
    if (run(result, job::kReadClock)) {
        result.data["clock"] = clockText(jobDataAs<ClockData>(jobState()).dateTime);
        result.lines.push_back("Dátum a čas v Tervo: " + result.data["clock"].get<std::string>());
    }
    return result;
}

// Ties a WHAT word of the test command to the job it runs.
struct MechanismTest {
    const char* word;
    int job;
};
constexpr MechanismTest kTests[] = {{"display", job::kDisplayTest}, {"print", job::kTestPrint},
                                    {"beep", job::kBeep},           {"cut", job::kPaperCut},
                                    {"drawer1", job::kDrawer1},     {"drawer2", job::kDrawer2}};

// Compares the word exactly against each entry in turn. The result holds only the job's outcome
// and no data; an unknown word runs nothing.
Result mechanismTest(const Request& request) {
    for (const auto& [word, jobCode] : kTests)
        if (request.words.at(0) == word) {
            Result result;
            run(result, jobCode);
            return result;
        }
    return usage(kUsageCode, "expected display, print, beep, cut, drawer1 or drawer2");
}

} // namespace

// "clock" has its own function, so it is a command and also the first word of "clock set".
std::vector<Command> deviceCommands() {
    return {
        {"info", "identification, state, clock, business day, journal space", {}, info},
        {"clock", "read the printer's clock", {}, clockRead},
        {"clock set",
         "'now': this computer's hour and minute on the printer's date; YYYY-MM-DDTHH:MM: that "
         "date and time",
         {{"WHEN", "now or YYYY-MM-DDTHH:MM"}},
         clockSet},
        {"test",
         "a mechanism test: display, print, beep, cut, drawer1, drawer2",
         {{"WHAT", "display, print, beep, cut, drawer1 or drawer2"}},
         mechanismTest},
    };
}

} // namespace parvel::cli
