/*
 * Builds the help texts behind the status page's "?" buttons, one per StatusHelpTopic, from four
 * tables of coded values. composeHelpText turns a title and a table into one text with CR LF line
 * ends, then converts the whole thing from UTF-8 to CP1250. statusHelpText composes all four texts
 * together on its first call, keeps them in a function-local static array, and from then on
 * returns references into that array.
 */
#include "device/status_help_texts.h"

#include "cp1250.h"

#include <array>
#include <span>

namespace parvel {
namespace {

// One coded value with its constant and what it means. The descriptions carry
// their own line breaks: a continuation line starts with three blanks and no
// line of the finished text runs past 99 characters. The no-break spaces after
// the one-letter words keep "v", "a" and "z" from ending a line in the edit.
struct HelpEntry {
    // The code as the printer reports it, written as decimal text.
    const char* value;
    // The symbolic name of the code, shown in brackets after the number.
    const char* constant;
    // Any line breaks inside the text must be CR LF followed by three blanks, so continuation
    // lines line up under the entry.
    const char* description; // UTF-8
};

// One source line per line of the finished text, so that the layout can be
// checked by eye.
// clang-format off
const std::array<HelpEntry, 8> kPrinterStateEntries = {{
    {"1", "FP_PS_MONITOR",
     "FP sa nachádza v\u00A0základnom stave, v\u00A0tomto stave FP prijíma všetky jednoduché\r\n"
     "   príkazy a\u00A0príkazy begin.... Ak TrainingModeActive = TRUE, potom sa FP používa len na tréningové\r\n"
     "   účely a\u00A0prípustné sú len príkazy beginFiscalReceipt a endTraining."},
    {"2", "FP_PS_FISCAL_RECEIPT",
     "FP práve spracováva fiskálnu účtenku (položky účtenky). V\u00A0tomto stave\r\n"
     "   FP akceptuje niektorý z\u00A0príkazov printRec.... Ak navyše TrainingModeActive = TRUE, potom sa FP\r\n"
     "   používa len na tréningové účely."},
    {"3", "FP_PS_FISCAL_RECEIPT_TOTAL",
     "FP už akceptoval najmenej jednu platbu, ale celý totál nákupu\r\n"
     "   ešte nebol úplne splatený. V\u00A0tomto stave FP akceptuje len príkazy printRecTotal, printRecMessage\r\n"
     "   a\u00A0printRecVoid. Ak navyše TrainingModeActive =TRUE, potom sa FP používa len na tréningové účely."},
    {"4", "FP_PS_FISCAL_RECEIPT_ENDING",
     "FP už skompletizoval fiskálnu účtenku (či už úspešne alebo\r\n"
     "   neúspešne) a\u00A0akceptuje už len príkazy printRecMessage a\u00A0endFiscalReceipt. Ak navyše\r\n"
     "   TrainingModeActive=TRUE, potom sa FP používa len na tréningové účely."},
    {"5", "FP_PS_NONFISCAL",
     "FP práve spracováva nefiskálnu účtenku. V\u00A0tomto stave akceptuje príkazy\r\n"
     "   printRecNormal a\u00A0endFiscalReceipt."},
    {"6", "FP_PS_REPORT",
     "FP práve spracováva jednu z\u00A0možných uzávierok. V\u00A0tomto stave FP neakceptuje\r\n"
     "   žiaden z\u00A0príkazov (počas vykonávania periodickej uzávierky FP akceptuje príkazy cancelRest a\r\n"
     "   obtainProgress), až kým uzávierka nie je ukončená."},
    {"7", "FP_PS_LOCKED",
     "FP narazil na nenávratný HW problém a\u00A0autorizovaný servisný technik musí byť\r\n"
     "   kontaktovaný, pre opustenie tohto stavu. FP akceptuje všetky príkazy get..."},
    {"8", "FP_PS_PROGRESS",
     "Bol odštartovaný nejaký asynchrónny proces, ktorý beží na pozadí. V\u00A0tomto\r\n"
     "   stave sú prístupné len príkazy obtainProgress, cancelRest a\u00A0v\u00A0prípade vzniku chyby aj\r\n"
     "   resetPrinter."},
}};

// Codes 1–3, matching kFiscalState in status_meanings.cpp.
const std::array<HelpEntry, 3> kFiscalStateEntries = {{
    {"1", "FP_FS_PREFISCAL",
     "FP ešte nebol uvedený do prevádzky"},
    {"2", "FP_FS_FISCAL",
     "FP je uvedený do prevádzky"},
    {"3", "FP_FS_READONLY",
     "FP je v\u00A0stave, v\u00A0ktorom nie je možné vydávať fiskálne účtenky"},
}};

// Codes 1–5, matching kReceiptType in status_meanings.cpp.
const std::array<HelpEntry, 5> kFiscalReceiptTypeEntries = {{
    {"1", "FP_RT_SALES",
     "účtenka predaja"},
    {"2", "FP_RT_REFUND",
     "účtenka vrátenia (účtenka vrátených tovarov a služieb)"},
    {"3", "FP_RT_CASH_IN",
     "účtenka vkladu hotovosti "},
    {"4", "FP_RT_CASH_OUT",
     "účtenka výberu hotovosti"},
    {"5", "FP_RT_SIMPLE_INVOICE",
     "účtenka úhrady faktúr(y)"},
}};

// Codes 1–4, matching kFormatProfile in status_meanings.cpp.
const std::array<HelpEntry, 4> kFormatProfileEntries = {{
    {"1", "FP_FP_COMPRESSED",
     "zhustený profil"},
    {"2", "FP_FP_EXPANDED",
     "rozšírený profil"},
    {"3", "FP_FP_OPTIMIZED",
     "optimalizovaný profil"},
    {"4", "FP_FP_REDUCED",
     "redukovaný profil (nevypisuje jednotkovú cenu)"},
}};

// clang-format on

std::string composeHelpText(const char* title, std::span<const HelpEntry> entries) {
    // The heading is the title, a row of 23 dashes and an empty line. For FiscalState that gives
    // "FiscalState\r\n" + 23 dashes + "\r\n\r\n".
    std::string text = std::string(title) + "\r\n" + std::string(23, '-') + "\r\n\r\n";
    // Every entry after the first is preceded by an extra CR LF, so consecutive entries are
    // separated by one empty line.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i != 0)
            text += "\r\n";
        // Produces one entry as "value (constant) - description". For example: "1
        // (FP_FS_PREFISCAL) - FP ešte nebol uvedený do prevádzky".
        text += std::string(entries[i].value) + " (" + entries[i].constant + ") - " +
                entries[i].description + "\r\n";
    }
    // Conversion happens once for the whole text, so the no-break spaces and accented letters in
    // the descriptions are converted along with everything else.
    return utf8ToCp1250(text);
}

} // namespace

// The static is initialised once, on the first call, and C++ guarantees that initialisation is
// thread-safe. The returned reference stays valid until the program ends.
const std::string& statusHelpText(StatusHelpTopic topic) {
    // The array's order must match the enum, because the topic's underlying value is used directly
    // as the index.
    static const std::array<std::string, 4> texts = {
        composeHelpText("PrinterState", kPrinterStateEntries),
        composeHelpText("FiscalState", kFiscalStateEntries),
        composeHelpText("FiscalReceiptType", kFiscalReceiptTypeEntries),
        composeHelpText("FormatProfile", kFormatProfileEntries),
    };
    // at() throws std::out_of_range for any value outside 0–3.
    return texts.at(static_cast<std::size_t>(topic));
}

} // namespace parvel
