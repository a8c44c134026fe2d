/*
 * Builds the fiscal summary printout from the configuration set in the job data and runs it as a
 * job. fiscalSummarySheet lays the set out as fixed-width text lines on a PrintoutSheet, using
 * rateColumns for each VAT rate row and lines for the header and trailer slots.
 * fiscalSummaryPrintoutJob takes the set from the job state and runs that sheet.
 */
#include "config/info_printouts.h"

#include "config/config_layouts.h"
#include "cp1250.h"
#include "jobs/job_engine.h"

#include <algorithm>

namespace parvel {

namespace {

// The letter, the rate from column 13 and the flag's name from column 26,
// under "Hladina      Sadzba       Popis".
std::string rateColumns(int index, const ConfigurationSet& set) {
    // Index 0 gives "A" and index 1 gives "B". Resizing to 13 pads with blanks, so the rate begins
    // at column 13.
    std::string line(1, static_cast<char>('A' + index));
    line.resize(13, ' ');
    line += formatRate(set.vatRate[index]) + '%';
    // The max means this resize only pads and never shortens. A rate text longer than 13
    // characters is kept whole, and the flag name then follows it directly instead of starting at
    // column 26.
    line.resize(std::max<std::size_t>(line.size(), 26), ' ');
    line += cpText(vatFlagName(set.vatFlag[index]));
    return line;
}

std::vector<std::string> lines(const char (*slots)[kLineSlotSize], int count) {
    std::vector<std::string> texts;
    // The count is clamped to kMaxTextLines, so a count in the set larger than the slots hold is
    // not read past the array. Zero or a negative count gives no lines.
    for (int i = 0; i < std::min(count, kMaxTextLines); ++i)
        texts.emplace_back(fieldView(slots[i]));
    return texts;
}

std::string joined(std::string_view date, std::string_view time) {
    return std::string(date) + ' ' + std::string(time);
}

} // namespace

PrintoutSheet fiscalSummarySheet(const ConfigurationSet& set) {
    std::vector<std::string> rates;
    // The same clamp applies to vatCount, so at most kMaxVatRates rows are printed.
    for (int i = 0; i < std::min<int>(set.vatCount, kMaxVatRates); ++i)
        rates.push_back(rateColumns(i, set));

    PrintoutSheet sheet;
    sheet.add("+++").add("bNF");
    sheet.line(cpText("Sumarizácia fiskalizačných dát:")).line(std::string(87, '*')).line(" ");
    sheet.line(cpText("Dátum a čas nastavený v PC"));
    sheet.line(joined(fieldView(set.pcDate), fieldView(set.pcTime))).line(" ");
    sheet.line(cpText("Dátum a čas nastavený v Tervo"));
    sheet.line(joined(fieldView(set.deviceDate), fieldView(set.deviceTime))).line(" ");
    sheet.line(cpText("IČ DPH / DIČ:")).line(std::string(fieldView(set.vatId))).line(" ");
    sheet.line("DKP:").line(std::string(fieldView(set.dkp))).line(" ");
    sheet.line(cpText("Sériové číslo:")).line(std::string(fieldView(set.serialNumber))).line(" ");
    sheet.line("Dane:").line("Hladina      Sadzba       Popis").repeated("pN", rates).line(" ");
    sheet.line(cpText("Hlavička: ")).repeated("pN", lines(set.headerLine, set.headerCount));
    sheet.line(" ");
    sheet.line(cpText("Pätička: ")).repeated("pN", lines(set.trailerLine, set.trailerCount));
    sheet.line(" ").add("eNF", "1").add("---");
    return sheet;
}

void fiscalSummaryPrintoutJob(void*) {
    fiscalSummarySheet(jobDataAs<ConfigurationSet>(jobState())).run();
}

} // namespace parvel
