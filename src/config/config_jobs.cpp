// The configuration jobs: the identifiers, the header and trailer lines, the
// VAT rates, the whole set, and fiscalization.

#include "config/config_jobs.h"

#include "config/config_layouts.h"
#include "config/configuration_set.h"
#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "jobs/local_clock.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace parvel {

namespace {

constexpr std::size_t kValueSize = 100;

void failJob(int code, const std::string& text) {
    LockJobState();
    jobState().resultCode = code;
    std::snprintf(jobState().errorText, sizeof jobState().errorText, "%s", text.c_str());
    UnlockJobState();
}

// "+++", one command, "---" as the whole job.
void runSingle(const char* command, const char* arguments, char* response = nullptr,
               std::uint32_t responseSize = 0) {
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},
        {command, arguments, response, responseSize},
        {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

// "gD" answers the identifier whole. It is read into the response buffer,
// which holds any answer, and cut to the field: an answer longer than the
// field would not fit the field itself and be lost.
bool readIdentifier(const char* arguments, char (&field)[kIdentifierSize]) {
    if (!runStep("gD", arguments, ResponseBuffer, kResponseBufferSize))
        return false;
    copyField(field, ResponseBuffer);
    return true;
}

// Field 2 of a "gP" answer.
bool readParameter(const char* number, char (&value)[kValueSize]) {
    if (!runStep("gP", number, ResponseBuffer, kResponseBufferSize))
        return false;
    ExtractField(ResponseBuffer, value, kValueSize, 2);
    return true;
}

struct CountRead {
    const char* parameter;
    int capacity;
    int failureCode;
    const char* what; // UTF-8
};
constexpr CountRead kVatCount{"20", kMaxVatRates, kBadVatCount, "daňových hladín"};
constexpr CountRead kHeaderCount{"18", kMaxTextLines, kBadHeaderCount, "riadkov hlavičky"};
constexpr CountRead kTrailerCount{"19", kMaxTextLines, kBadTrailerCount, "riadkov pätičky"};

// Reads a count and checks it before any item is asked for: a count beyond
// the set's capacity would make the items run past their arrays (and 286
// rates would pass for 30 in the set's signed byte).
bool readCount(const CountRead& read, int& count) {
    char value[kValueSize];
    if (!readParameter(read.parameter, value))
        return false;
    const auto checked = parseCount(value, read.capacity);
    if (!checked) {
        runStep("---");
        failJob(read.failureCode, utf8ToCp1250("Vznikla chyba pri získavaní dát zo zariadenia.\n"
                                               "Tlačiareň udáva neplatný počet ") +
                                      utf8ToCp1250(read.what) + ": \"" +
                                      std::string(fieldView(value).substr(0, 20)) + "\"");
        return false;
    }
    count = *checked;
    return true;
}

// Items 1..count, each with its number as the argument; the first one is asked
// for even when the count is 0. `share` of the progress is spread over them.
template <class Store> bool readItems(const char* command, int count, double share, Store store) {
    const double step = share / count;
    for (int n = 1;; ++n) {
        const std::string number = std::to_string(n);
        if (!runStep(command, number.c_str(), ResponseBuffer, kResponseBufferSize))
            return false;
        store(n - 1);
        raiseProgress(step);
        if (n >= count)
            return true;
    }
}

void storeVatEntry(ConfigurationSet& set, int index) {
    const VatEntry entry = parseVatEntry(ResponseBuffer);
    set.vatFlag[index] = entry.flag;
    set.vatRate[index] = entry.rate;
}

void storeLine(char* slot) {
    // At most 69 characters, as the line list holds them.
    ExtractField(ResponseBuffer, slot, kListLineSize, 2);
}

// The counts and the items of jobs 29 and 36; `countProgress` is the progress
// after each of the three counts.
bool readCountsAndItems(ConfigurationSet& set, const double (&countProgress)[3]) {
    int vatCount = 0;
    if (!readCount(kVatCount, vatCount))
        return false;
    set.vatCount = static_cast<std::int8_t>(vatCount);
    setProgress(countProgress[0]);
    if (!readCount(kHeaderCount, set.headerCount))
        return false;
    setProgress(countProgress[1]);
    if (!readCount(kTrailerCount, set.trailerCount))
        return false;
    setProgress(countProgress[2]);
    return readItems("gVE", vatCount, 20.0, [&](int i) { storeVatEntry(set, i); }) &&
           readItems("gHL", set.headerCount, 20.0, [&](int i) { storeLine(set.headerLine[i]); }) &&
           readItems("gTL", set.trailerCount, 20.0, [&](int i) { storeLine(set.trailerLine[i]); });
}

void appendServiceInfo(ConfigurationSet& set, std::string_view label, std::string_view value) {
    std::string line = utf8ToCp1250(label);
    line.append(value);
    line += "\r\n";
    const std::size_t used = strnlen(set.serviceInfo, kServiceInfoSize - 1);
    const std::size_t n = std::min(line.size(), kServiceInfoSize - 1 - used);
    std::memcpy(set.serviceInfo + used, line.data(), n);
    set.serviceInfo[used + n] = '\0';
}

void clearVatFields(ConfigurationSet& set) {
    set.vatCount = 0;
    std::memset(set.vatRate, 0, sizeof set.vatRate);
    std::memset(set.vatFlag, 0, sizeof set.vatFlag);
}

// Job 29 after the items: the printer's clock, its serial number and the
// two identifiers.
bool readSummaryTail(ConfigurationSet& set) {
    if (!runStep("gDT", "4", ResponseBuffer, kResponseBufferSize))
        return false;
    const DeviceDateTime device = splitDeviceDateTime(ResponseBuffer);
    copyField(set.deviceDate, device.date);
    copyField(set.deviceTime, device.time);
    setProgress(95.0);
    char serial[kValueSize];
    if (!readParameter("11", serial))
        return false;
    copyField(set.serialNumber, fieldView(serial));
    setProgress(100.0);
    return readIdentifier("33\t0", set.vatId) && readIdentifier("32\t0", set.dkp);
}

// Job 31: exactly as many rates and lines as the printer has, taken from the
// start of the set.
bool writeSet(ConfigurationSet& set) {
    int vatCount = 0;
    if (!readCount(kVatCount, vatCount))
        return false;
    set.vatCount = static_cast<std::int8_t>(vatCount);
    setProgress(10.0);
    if (!readCount(kHeaderCount, set.headerCount))
        return false;
    setProgress(20.0);
    if (!readCount(kTrailerCount, set.trailerCount))
        return false;
    setProgress(30.0);
    auto built = [](int count) {
        for (int i = 0; i < count; ++i)
            raiseProgress(20.0 / count);
    };
    auto& report = jobDataAs<SetWriteJobData>(jobState());
    // One item: true when the printer took it. A refusal is recorded as the
    // item that failed; a cancel before the item leaves it unsent.
    auto write = [&report](SetItem item, const char* command, const std::string& argument) {
        if (!jobMayGoOn())
            return false;
        if (!runStep(command, argument.c_str())) {
            LockJobState();
            const bool refused = jobState().resultCode != 0;
            UnlockJobState();
            if (refused)
                report.failed = static_cast<std::int32_t>(item);
            return false;
        }
        ++report.written;
        return true;
    };
    const std::string vat = vatArgument(set);
    built(vatCount);
    if (!write(SetItem::VatRates, "sVT", vat))
        return false;
    const std::string header = lineArgument(set.headerLine[0], kLineSlotSize, set.headerCount);
    built(set.headerCount);
    if (!write(SetItem::HeaderLines, "sHL", header))
        return false;
    const std::string trailer = lineArgument(set.trailerLine[0], kLineSlotSize, set.trailerCount);
    built(set.trailerCount);
    if (!write(SetItem::TrailerLines, "sTL", trailer))
        return false;
    if (!write(SetItem::VatId, "sSFI", std::string(fieldView(set.vatId))))
        return false;
    raiseProgress(5.0);
    if (!write(SetItem::Dkp, "sU", std::string(fieldView(set.dkp))))
        return false;
    raiseProgress(5.0);
    return true;
}

// Job 36 after the items: the identifiers, and the device described in the
// service text.
bool readWizardTail(ConfigurationSet& set) {
    char value[kValueSize];
    if (!readParameter("11", value))
        return false;
    setProgress(80.0);
    appendServiceInfo(set, "SN Tervo: ", fieldView(value));
    appendServiceInfo(set, "SN tlačiarne: ", {});
    if (!readIdentifier("33\t0", set.vatId) || !readIdentifier("32\t0", set.dkp))
        return false;
    struct Described {
        const char* number;
        double progress;
        const char* label;
    };
    static constexpr Described kDescription[] = {
        {"7", 85.0, "Výrobca: "},
        {"10", 90.0, "Model: "},
        {"8", 95.0, "Verzia protokolu: "},
        {"9", 100.0, "Verzia firmwaru: "},
    };
    for (const Described& item : kDescription) {
        if (!readParameter(item.number, value))
            return false;
        setProgress(item.progress);
        appendServiceInfo(set, item.label, fieldView(value));
    }
    appendServiceInfo(set, "Iné záznamy: ", {});
    return true;
}

} // namespace

void readVatIdJob(void*) {
    auto& ids = jobDataAs<IdentifierTexts>(jobState());
    std::memset(ids.vatIdText, 0, sizeof ids.vatIdText);
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    runSingle("gD", "33\t0", ResponseBuffer, kResponseBufferSize);
    if (jobMayGoOn())
        copyField(ids.vatIdText, ResponseBuffer);
}

void writeVatIdJob(void*) {
    const auto& ids = jobDataAs<IdentifierTexts>(jobState());
    const std::string vatId(fieldView(ids.vatIdText));
    runSingle("sSFI", vatId.c_str());
}

void readDkpJob(void*) {
    auto& ids = jobDataAs<IdentifierTexts>(jobState());
    std::memset(ids.dkpText, 0, sizeof ids.dkpText);
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    runSingle("gD", "32\t0", ResponseBuffer, kResponseBufferSize);
    if (jobMayGoOn())
        copyField(ids.dkpText, ResponseBuffer);
}

void writeDkpJob(void*) {
    const auto& ids = jobDataAs<IdentifierTexts>(jobState());
    const std::string dkp(fieldView(ids.dkpText));
    runSingle("sU", dkp.c_str());
}

void writeLinesJob(void* command) {
    const auto& list = jobDataAs<LineList>(jobState());
    const std::string argument = lineArgument(list.line[0], kListLineSize, list.lineCount);
    runSingle(static_cast<const char*>(command), argument.c_str());
}

void readLinesJob(void* parameter) {
    auto& list = jobDataAs<LineList>(jobState());
    std::memset(&list, 0, sizeof list);
    const bool header = std::strcmp(static_cast<const char*>(parameter), "18") == 0;
    setProgress(0.0);
    if (runStep("+++") && readCount(header ? kHeaderCount : kTrailerCount, list.lineCount)) {
        setProgress(10.0);
        readItems(header ? "gHL" : "gTL", list.lineCount, 90.0,
                  [&](int i) { storeLine(list.line[i]); });
    }
    closeLinkAndFinish();
}

void readVatRatesJob(void*) {
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    clearVatFields(set);
    setProgress(0.0);
    int count = 0;
    if (runStep("+++") && readCount(kVatCount, count)) {
        set.vatCount = static_cast<std::int8_t>(count);
        setProgress(10.0);
        readItems("gVE", count, 90.0, [&](int i) { storeVatEntry(set, i); });
    }
    closeLinkAndFinish();
}

void writeVatRatesJob(void*) {
    const std::string argument = vatArgument(jobDataAs<ConfigurationSet>(jobState()));
    runSingle("sVT", argument.c_str());
}

void readSetForSummaryJob(void*) {
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    std::memset(&set, 0, sizeof set);
    const LocalDateTime now = localNow();
    auto part = [](int value, unsigned modulo) { return static_cast<unsigned>(value) % modulo; };
    std::snprintf(set.pcDate, sizeof set.pcDate, "%02u-%02u-%04u", part(now.day, 100),
                  part(now.month, 100), part(now.year, 10000));
    std::snprintf(set.pcTime, sizeof set.pcTime, "%02u:%02u:%02u", part(now.hour, 100),
                  part(now.minute, 100), part(now.second, 100));
    setProgress(0.0);
    if (runStep("+++") && readCountsAndItems(set, {10.0, 20.0, 30.0}))
        readSummaryTail(set);
    closeLinkAndFinish();
}

void fiscalizeJob(void*) {
    runSingle("sFM", nullptr);
}

void writeSetJob(void*) {
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    auto& report = jobDataAs<SetWriteJobData>(jobState());
    report.written = 0;
    report.failed = -1;
    setProgress(0.0);
    if (runStep("+++"))
        writeSet(set);
    closeLinkAndFinish();
}

void readSetForWizardJob(void*) {
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    // The wizard has filled the new-set defaults: what the printer does not
    // have (rates and lines beyond its counts) keeps them. The service text is
    // the caller's, to be appended to. A failed read shows nothing: the wizard
    // ends then.
    set.serviceInfo[kServiceInfoSize - 1] = '\0';
    setProgress(0.0);
    if (runStep("+++") && readCountsAndItems(set, {5.0, 10.0, 15.0}))
        readWizardTail(set);
    closeLinkAndFinish();
}

std::string setWriteReport(const SetWriteJobData& data) {
    static const char* const kItems[] = {"daňové hladiny", "riadky hlavičky", "riadky pätičky",
                                         "IČ DPH / DIČ", "DKP"};
    constexpr int kCount = static_cast<int>(SetItem::Count);
    const int written = std::clamp<int>(data.written, 0, kCount);
    const int failed = data.failed >= written && data.failed < kCount ? data.failed : -1;
    auto list = [](int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i)
            text += std::string(i > from ? ", " : "") + kItems[i];
        return text;
    };
    std::string text;
    if (written == 0)
        text = "Do Tervo sa nezapísalo nič.";
    else
        text = "Do Tervo sa zapísali: " + list(0, written) + ".";
    if (failed >= 0)
        text += std::string("\nZlyhal zápis: ") + kItems[failed] + ".";
    const int rest = failed >= 0 ? failed + 1 : written;
    if ((written > 0 || failed >= 0) && rest < kCount)
        text += "\nNezapísané zostali: " + list(rest, kCount) + ".";
    return utf8ToCp1250(text);
}

} // namespace parvel
