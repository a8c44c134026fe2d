/*
 * Turns a ConfigurationSet into the summary's texts. blocks builds each labelled line once;
 * fiscalSummaryLines lays them out for the dialog's list with blank separators and a length cut,
 * and fiscalSummaryPrintLines gives the printout the same lines, each with its line steps.
 * placeSummaryLines then turns those steps into a page and position for each line, given the
 * page's top, step and bottom.
 */
#include "config/fiscal_summary.h"

#include "config/config_layouts.h"
#include "cp1250.h"

#include <algorithm>

namespace parvel {

namespace {

// The dialog's cut, counted in CP1250 bytes.
constexpr std::size_t kListLineLength = 199;

std::string cp(const char* utf8) {
    return cpText(utf8);
}

std::string dateLine(const char* label, std::string_view date, std::string_view time) {
    return cp(label) + " : " + std::string(date) + ' ' + std::string(time);
}

std::string valueLine(const char* label, std::string_view value) {
    return cp(label) + " : " + std::string(value);
}

// Example: rate 20 with flag 0 gives "1. daňová hladina : 20.00% ( Normálna )"; a flag outside
// 0..4 leaves the parentheses empty.
std::string rateLine(int k, const ConfigurationSet& set) {
    return std::to_string(k) + ". " + cp("daňová hladina") + " : " +
           formatRate(set.vatRate[k - 1]) + "% ( " + cp(vatFlagName(set.vatFlag[k - 1])) + " )";
}

std::string textLine(int k, const char* label, const char (&slot)[kLineSlotSize]) {
    const std::string_view text = fieldView(slot);
    // An empty slot is shown as unused, without the colon.
    if (text.empty())
        return std::to_string(k) + ". " + cp(label) + ' ' + cp("nie je použitý");
    return std::to_string(k) + ". " + cp(label) + " : " + std::string(text);
}

// A negative count gives no lines, and one above capacity stops at the array's end; vatCount is an
// int8 and may hold either.
int capped(int count, int capacity) {
    return std::clamp(count, 0, capacity);
}

// The body of the summary in its blocks; the dialog and the printout space
// them differently.
struct Blocks {
    std::string pcDate, deviceDate, dkp, vatId, serial;
    std::vector<std::string> rates, header, trailer;
};

Blocks blocks(const ConfigurationSet& set) {
    Blocks b;
    b.pcDate = dateLine("Dátum a čas nastavený v PC", fieldView(set.pcDate), fieldView(set.pcTime));
    b.deviceDate = dateLine("Dátum a čas nastavený v Tervo", fieldView(set.deviceDate),
                            fieldView(set.deviceTime));
    b.dkp = valueLine("DKP", fieldView(set.dkp));
    b.vatId = valueLine("IČ DPH / DIČ", fieldView(set.vatId));
    b.serial = valueLine("Sériové číslo", fieldView(set.serialNumber));
    for (int k = 1; k <= capped(set.vatCount, kMaxVatRates); ++k)
        b.rates.push_back(rateLine(k, set));
    for (int k = 1; k <= capped(set.headerCount, kMaxTextLines); ++k)
        b.header.push_back(textLine(k, "riadok hlavičky", set.headerLine[k - 1]));
    for (int k = 1; k <= capped(set.trailerCount, kMaxTextLines); ++k)
        b.trailer.push_back(textLine(k, "riadok pätičky", set.trailerLine[k - 1]));
    return b;
}

const char* const kTitle = "Sumarizácia fiskalizačných dát:";

} // namespace

std::vector<std::string> fiscalSummaryLines(const ConfigurationSet& set) {
    const Blocks b = blocks(set);
    std::vector<std::string> lines = {cp(kTitle), "",       b.pcDate, b.deviceDate, "", b.dkp,
                                      b.vatId,    b.serial, ""};
    lines.insert(lines.end(), b.rates.begin(), b.rates.end());
    lines.push_back("");
    lines.insert(lines.end(), b.header.begin(), b.header.end());
    lines.push_back("");
    lines.insert(lines.end(), b.trailer.begin(), b.trailer.end());
    for (std::string& line : lines)
        line.resize(std::min(line.size(), kListLineLength));
    return lines;
}

std::vector<SummaryPrintLine> fiscalSummaryPrintLines(const ConfigurationSet& set) {
    const Blocks b = blocks(set);
    std::vector<SummaryPrintLine> lines = {
        {cp(kTitle), true, 2}, {b.pcDate, false, 1}, {b.deviceDate, false, 2},
        {b.dkp, false, 1},     {b.vatId, false, 1},  {b.serial, false, 2},
    };
    // A block ends with one step more; an empty block still leaves it.
    auto block = [&lines](const std::vector<std::string>& texts, bool gapAfter) {
        for (const std::string& text : texts)
            lines.push_back({text, false, 1});
        // lines.back() always exists, since the six opening lines come first.
        if (gapAfter)
            ++lines.back().stepsAfter;
    };
    block(b.rates, true);
    block(b.header, true);
    block(b.trailer, false);
    return lines;
}

std::vector<SummaryPlacement> placeSummaryLines(const std::vector<SummaryPrintLine>& lines, int top,
                                                int step, int bottom) {
    std::vector<SummaryPlacement> placed;
    int page = 0;
    int y = top;
    for (const SummaryPrintLine& line : lines) {
        // The break depends on step, not on the line's own stepsAfter. y != top lets each page
        // take at least one line even when step exceeds the space, so no page is left empty.
        // Example: with top 100, step 50 and bottom 300, lines go at 100, 150, 200 and 250, and
        // the next one starts page 1 at 100.
        if (y + step > bottom && y != top) {
            ++page;
            y = top;
        }
        placed.push_back({page, y});
        y += line.stepsAfter * step;
    }
    return placed;
}

} // namespace parvel
