// The archive check's report in words, shared by the window and the command
// line.

#include "journal/journal_verify.h"

#include "cp1250.h"

namespace parvel::journal {

namespace {

// Turns an eight-character DDMMYYYY day into dotted form, so "31122024" becomes "31.12.2024"; a
// string of any other length is returned unchanged.
std::string dotted(const std::string& ddmmyyyy) {
    if (ddmmyyyy.size() != 8)
        return ddmmyyyy;
    return ddmmyyyy.substr(0, 2) + "." + ddmmyyyy.substr(2, 2) + "." + ddmmyyyy.substr(4);
}

} // namespace

// Gives one CP1250 phrase per verdict; a value outside the listed ones yields an empty string.
std::string verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Agrees:
        return cpText("zhoduje sa s fiškálnou pamäťou");
    case Verdict::Differs:
        return cpText("nezhoduje sa s fiškálnou pamäťou");
    case Verdict::NoRecord:
        return cpText("vo fiškálnej pamäti nie je záznam");
    case Verdict::NotInCopy:
        return cpText("nie je v tejto kópii fiškálnej pamäte");
    case Verdict::WrongDate:
        return cpText("dátum bloku sa nezhoduje so záznamom vo fiškálnej pamäti");
    case Verdict::OpenDay:
        return cpText("otvorený deň, kód ešte nie je");
    case Verdict::Superseded:
        return cpText("stiahnutý počas otvoreného dňa, začiatok verzie, ktorá sa zhoduje");
    case Verdict::Unfinished:
        return cpText("stiahnutý počas otvoreného dňa, uzavretý blok v archíve nie je celý");
    case Verdict::Unreadable:
        return cpText("súbor sa nedá prečítať");
    case Verdict::Foreign:
        return cpText("cudzí súbor, sťahovanie taký nezapisuje");
    case Verdict::Leftover:
        return cpText("dočasný súbor prerušeného sťahovania");
    }
    return {};
}

// Builds "block/file: verdict", or "block: verdict" when the finding has no file.
std::string findingText(const VersionFinding& finding) {
    // The names were made safe to show when they were read.
    std::string text = finding.block;
    if (!finding.file.empty())
        text += "/" + finding.file;
    text += ": " + verdictText(finding.verdict);
    // Only WrongDate adds the day of the fiscal memory's record, in dotted form.
    if (finding.verdict == Verdict::WrongDate)
        text += cpText(" (záznam uzávierky je z ") + dotted(finding.recordedDay) + ")";
    // A Foreign or Unreadable finding without a file concerns the block folder itself, so its
    // whole text is replaced with a folder message. These checks run last so they override the
    // verdict phrase built above.
    if (finding.verdict == Verdict::Foreign && finding.file.empty())
        text = finding.block + cpText(": nie je adresár bloku, aký zapisuje sťahovanie");
    if (finding.verdict == Verdict::Unreadable && finding.file.empty())
        text = finding.block + cpText(": adresár sa nedá prečítať");
    return text;
}

std::string tamperingText(const Tampering& t) {
    // Only the sentence is converted from UTF-8; the block name and the journal letter are put in
    // front as they are.
    return t.block + "/" + std::string(1, t.journal) + ": " +
           utf8ToCp1250("žurnál v Tervo sa zmenil po prvom stiahnutí (verzia " +
                        std::to_string(t.agreeingVersion) +
                        " sa zhoduje s fiškálnou pamäťou, verzia " +
                        std::to_string(t.changedVersion) + " nie)");
}

std::string headlineText(const VerifyReport& report) {
    const std::string compared = std::to_string(report.compared);
    // There are three outcomes: all agree; no failures while allAgree() does not hold, which the
    // text reports as no closed block compared; or failures, given with their count.
    if (report.allAgree())
        return utf8ToCp1250(
            "Archív žurnálov sa zhoduje s fiškálnou pamäťou (porovnané bloky žurnálov: " +
            compared + ").");
    if (report.failures() == 0)
        return cpText("Archív žurnálov sa nedá overiť: žiadny uzavretý blok sa neporovnal "
                      "s fiškálnou pamäťou.");
    return utf8ToCp1250(
        "Archív žurnálov sa nezhoduje s fiškálnou pamäťou (porovnané bloky žurnálov: " + compared +
        ", chyby: " + std::to_string(report.failures()) + ").");
}

std::string countsText(const VerifyReport& report) {
    const VerifyCounts& c = report.counts;
    // The line is assembled in UTF-8 and converted to CP1250 once at the end, because the numbers
    // are joined to literals with diacritics.
    std::string text = "Adresáre blokov: " + std::to_string(report.blocks) +
                       ", zhoduje sa: " + std::to_string(c.agrees) +
                       ", nezhoduje sa: " + std::to_string(c.differs) +
                       ", bez záznamu: " + std::to_string(c.noRecord) +
                       ", otvorený deň: " + std::to_string(c.openDay) +
                       ", nečitateľné: " + std::to_string(c.unreadable);
    // The rarer kinds only when there are some.
    const std::pair<int, const char*> rare[] = {
        {c.notInCopy, "mimo kópie FM"}, {c.wrongDate, "iný dátum"}, {c.unfinished, "neúplné"},
        {c.superseded, "nahradené"},    {c.foreign, "cudzie"},      {c.leftover, "dočasné"}};
    // For example, with one superseded block and no other rare kind, only ", nahradené: 1" is
    // appended.
    for (const auto& [n, name] : rare)
        if (n != 0)
            text += std::string(", ") + name + ": " + std::to_string(n);
    return utf8ToCp1250(text);
}

// Exactly one source note comes first: the saved copy with its file, or the printer with its
// open-day state. A hint then follows for each of notInCopy, unfinished, foreign and leftover that
// is not zero.
std::vector<std::string> noteTexts(const VerifyReport& report) {
    std::vector<std::string> notes;
    if (report.savedCopy)
        notes.push_back(cpText("Kontrolné kódy z uloženej fiškálnej pamäte: ") +
                        utf8ToCp1250(report.sourceFile));
    else
        notes.emplace_back(report.dayOpen
                               ? cpText("Kontrolné kódy z Tervo; v Tervo je otvorený deň.")
                               : cpText("Kontrolné kódy z Tervo; v Tervo nie je otvorený deň."));
    const VerifyCounts& c = report.counts;
    if (c.notInCopy != 0)
        notes.emplace_back(cpText("Kópia fiškálnej pamäte je staršia ako niektoré bloky: uložte "
                                  "fiškálnu pamäť znova a overte archív s novou kópiou."));
    if (c.unfinished != 0)
        notes.emplace_back(cpText("Deň, ktorý bol pri sťahovaní otvorený, je už uzavretý: "
                                  "stiahnite žurnál znova, aby bol blok v archíve celý."));
    if (c.foreign != 0)
        notes.emplace_back(cpText("Súbory, ktoré sťahovanie nezapisuje, do archívu nepatria: "
                                  "archív mohol niekto zmeniť."));
    if (c.leftover != 0)
        notes.emplace_back(cpText("Dočasné súbory prerušeného sťahovania odstráni ďalšie "
                                  "sťahovanie do tohto adresára."));
    return notes;
}

// failsCheck splits the findings over two passes, so each finding appears once. Failing findings
// come first, then every tampering (always marked failing), then the rest, keeping the report's
// order within each group.
std::vector<ReportRow> reportRows(const VerifyReport& report) {
    std::vector<ReportRow> rows;
    for (const VersionFinding& finding : report.findings)
        if (failsCheck(finding.verdict))
            rows.push_back({findingText(finding), true});
    for (const Tampering& t : report.tampering)
        rows.push_back({tamperingText(t), true});
    for (const VersionFinding& finding : report.findings)
        if (!failsCheck(finding.verdict))
            rows.push_back({findingText(finding), false});
    return rows;
}

// Flattens the report into plain lines in the dialog's order: headline, counts, notes, then the
// rows without their failing flag.
std::vector<std::string> reportLines(const VerifyReport& report) {
    std::vector<std::string> lines{headlineText(report), countsText(report)};
    for (std::string& note : noteTexts(report))
        lines.push_back(std::move(note));
    for (ReportRow& row : reportRows(report))
        lines.push_back(std::move(row.text));
    return lines;
}

} // namespace parvel::journal
