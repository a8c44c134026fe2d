// The electronic journals of the records page: the versioned download, the
// archive checked against fiscal-memory table 6, the erase and the copy to
// the printer's SD card.

#include "cli_command_support.h"

#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/job_engine.h"
#include "journal/journal_jobs.h"
#include "journal/journal_verify.h"

#include <CLI/CLI.hpp>

namespace parvel::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What the command line itself refuses where no page check fits.
constexpr int kMsgEraseConfirm = kUsageCode;

const std::vector<std::string> kJournalKinds = {"text", "binary"};

bool isText(const Request& request) {
    return request.words.at(0) == "text";
}

Result journalDownload(const Request& request) {
    Result result;
    const auto folder = printerFolder(result, request, request.words.at(1), true);
    if (!folder)
        return result;
    if (!setJobPath(folder->c_str()))
        return fromOutcome({journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."});
    if (!run(result, isText(request) ? kTextDownloadJob : kBinaryDownloadJob))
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
    const auto folder = printerFolder(result, request, request.words.at(0), false);
    if (!folder)
        return result;
    // No fiscal memory is read for an archive that is not there.
    std::error_code error;
    if (!fs::is_directory(*folder, error))
        return fromOutcome({verify_code::kNoArchive, "Adresár archívu sa nedá otvoriť."});
    DigestParse parse;
    if (!request.fmFolder.empty()) {
        fs::path used;
        parse = readDigestTableFolder(request.fmFolder, &used);
        result.data["digestSource"] = used.string();
    } else {
        setComboAnswer(6); // table 6, the journal digests
        if (!run(result, kFmReadJob)) {
            fmRelease();
            return result;
        }
        parse = digestTableFrom(fmBuffer());
        fmRelease();
        result.data["digestSource"] = "printer";
    }
    if (parse.error != DigestSourceError::None)
        return fromOutcome({verify_code::kBadTable, cp1250ToUtf8(digestSourceErrorText(parse))});
    const VerifyReport report = verifyArchive(*folder, parse.table);
    result.data["folder"] = folder->string();
    result.data["records"] = parse.table.size();
    json findings = json::array();
    for (const VersionFinding& f : report.findings) {
        static const char* const kVerdicts[] = {"agrees", "differs", "noRecord", "openDay",
                                                "unreadable"};
        findings.push_back({{"block", f.block},
                            {"journal", f.journal == 'T' ? "text" : "binary"},
                            {"version", f.version},
                            {"newest", f.newest},
                            {"verdict", kVerdicts[static_cast<int>(f.verdict)]},
                            {"text", cp1250ToUtf8(verdictText(f.verdict))},
                            {"digest", f.digest},
                            {"recorded", f.recorded}});
    }
    json tampering = json::array();
    for (const Tampering& t : report.tampering)
        tampering.push_back({{"block", t.block},
                             {"journal", t.journal == 'T' ? "text" : "binary"},
                             {"agreeingVersion", t.agreeingVersion},
                             {"newestVersion", t.newestVersion},
                             {"text", cp1250ToUtf8(tamperingText(t))}});
    result.data["findings"] = findings;
    result.data["tampering"] = tampering;
    result.data["counts"] = {
        {"blocks", report.blocks},          {"agrees", report.counts.agrees},
        {"differs", report.counts.differs}, {"noRecord", report.counts.noRecord},
        {"openDay", report.counts.openDay}, {"unreadable", report.counts.unreadable}};
    result.data["allAgree"] = report.allAgree();
    for (const std::string& line : reportLines(report))
        result.lines.push_back(cp1250ToUtf8(line));
    if (report.folderMissing || report.blocks == 0) {
        result.outcome = {verify_code::kNoArchive, report.folderMissing
                                                       ? "Adresár archívu sa nedá otvoriť."
                                                       : "V adresári nie je žiadny blok žurnálu."};
    } else if (!report.allAgree()) {
        result.outcome = {verify_code::kDiffers,
                          "Archív žurnálov sa nezhoduje s fiškálnou pamäťou."};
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
    const char* name = isText(request) ? "textový" : "binárny";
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
    if (run(result, isText(request) ? kTextToCardJob : kBinaryToCardJob))
        result.lines.push_back("Žurnál bol uložený na SD kartu v Tervo.");
    return result;
}

} // namespace

std::vector<Command> journalCommands() {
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
