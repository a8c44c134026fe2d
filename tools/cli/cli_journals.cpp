// The electronic journals of the records page: the versioned download, the
// archive checked against fiscal-memory table 6, the erase and the copy to
// the printer's SD card.

#include "cli_command_support.h"

#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/job_engine.h"
#include "journal/journal_jobs.h"
#include "journal/journal_verify.h"
#include "journal/journal_verify_job.h"

#include <CLI/CLI.hpp>

namespace parvel::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What the command line itself refuses where no page check fits.
constexpr int kMsgEraseConfirm = kUsageCode;

// The values the KIND argument takes. isText only compares against "text", so anything else is
// handled as binary.
const std::vector<std::string> kJournalKinds = {"text", "binary"};

bool isText(const Request& request) {
    return request.words.at(0) == "text";
}

Result journalDownload(const Request& request) {
    Result result;
    // DIR is the second word here because KIND comes first.
    const auto folder = printerFolder(result, request, request.words.at(1), true);
    if (!folder)
        return result;
    // If the job path cannot be set, neither download job runs.
    if (!setJobPath(folder->c_str()))
        return fromOutcome({journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."});
    if (!run(result, isText(request) ? kTextDownloadJob : kBinaryDownloadJob))
        return result;
    // The job data is read only after the job succeeded; its counters fill both the JSON data and
    // the printed lines.
    const auto& data = jobDataAs<JournalDownloadData>(jobState());
    result.data["folder"] = folder->string();
    result.data["lines"] = data.lines;
    result.data["blocks"] = data.blocks;
    result.data["newVersions"] = data.newVersions;
    result.data["grownVersions"] = data.grownVersions;
    result.data["unchangedBlocks"] = data.unchangedBlocks;
    result.lines = {"Žurnál bol stiahnutý a Tervo potvrdilo jeho kontrolný súčet.",
                    "Adresár: " + folder->string(),
                    "Riadky: " + std::to_string(data.lines) +
                        ", bloky: " + std::to_string(data.blocks),
                    "Nové verzie: " + std::to_string(data.newVersions) +
                        ", doplnené verzie: " + std::to_string(data.grownVersions) +
                        ", bez zmeny: " + std::to_string(data.unchangedBlocks)};
    return result;
}

Result journalVerify(const Request& request) {
    using namespace journal;
    Result result;
    // verify takes no KIND, so DIR is the first word.
    const auto folder = printerFolder(result, request, request.words.at(0), false);
    if (!folder)
        return result;
    // The job looks at the folder before it asks the printer, hashes with the
    // progress bar, and stops with 3009 on Ctrl-C or SIGTERM.
    if (!setVerifyFolders(folder->string(), request.fmFolder))
        return fromOutcome({verify_code::kNoArchive, "Adresár archívu sa nedá otvoriť."});
    // The reference is taken before the run but read only when the run returned true and
    // check.checked is set; otherwise the result goes back as run left it.
    const JournalVerifyResult& check = journalVerifyResult();
    if (!run(result, kJournalVerifyJob) || !check.checked)
        return result;
    const VerifyReport& report = check.report;
    result.data["folder"] = folder->string();
    // digestSource is "printer" without --fm, or else the table file used; dayOpen is reported
    // only when the printer was asked.
    result.data["digestSource"] = request.fmFolder.empty() ? "printer" : check.tableFile.string();
    if (request.fmFolder.empty())
        result.data["dayOpen"] = report.dayOpen;
    result.data["records"] = check.records;
    json findings = json::array();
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
    // A disagreement overrides the outcome with kDiffers and the headline, and sets mismatch; data
    // and lines stay filled, so the full report is still printed.
    if (!report.allAgree()) {
        result.outcome = {verify_code::kDiffers, cp1250ToUtf8(headlineText(report))};
        result.mismatch = true;
    }
    return result;
}

void verifyOptions(CLI::App& command, Request& request) {
    command
        .add_option("--fm", request.fmFolder,
                    "offline: the digests from a folder that 'fm save' wrote, not from the printer")
        ->option_text("FMDIR");
}

Result journalErase(const Request& request) {
    // name is used only in the confirmation message.
    const char* name = isText(request) ? "textový" : "binárny";
    // Without --yes nothing is sent to the printer.
    if (!request.yes)
        return usage(kMsgEraseConfirm,
                     std::string("Vymaže ") + name +
                         " žurnál v Tervo (Tervo to dovolí, len keď je celý uložený).\n"
                         "Add --yes to erase it.");
    Result result;
    if (run(result, isText(request) ? kTextEraseJob : kBinaryEraseJob))
        result.lines.push_back("Žurnál bol v Tervo vymazaný.");
    return result;
}

Result journalCard(const Request& request) {
    Result result;
    // Copying to the card needs no confirmation, unlike erase.
    if (run(result, isText(request) ? kTextToCardJob : kBinaryToCardJob))
        result.lines.push_back("Žurnál bol uložený na SD kartu v Tervo.");
    return result;
}

} // namespace

std::vector<Command> journalCommands() {
    // One KIND argument definition is shared by download, erase and card.
    const Argument kind{"KIND", "text or binary", kJournalKinds};
    return {
        {"journal", "electronic journals"},
        {"journal download",
         "the journal into versioned files in DIR, checked by the printer",
         {kind, {"DIR", "archive folder"}},
         journalDownload},
        {"journal verify",
         "every version in the archive DIR against the digests of fiscal-memory table 6",
         {{"DIR", "archive folder"}},
         journalVerify,
         verifyOptions,
         "[--fm FMDIR]"},
        {"journal erase",
         "erase the journal in the printer; needs --yes",
         {kind},
         journalErase,
         nullptr,
         "--yes"},
        {"journal card", "save the journal to the printer's SD card", {kind}, journalCard},
    };
}

} // namespace parvel::cli
