/*
 * Carries out the editors' input rules: it rewrites line slots in place, filters typed text,
 * rounds rates through their display format and builds the service-text template. None of these
 * talk to the printer.
 */
#include "config/config_editing.h"

#include "config/config_layouts.h"
#include "cp1250.h"

#include <algorithm>
#include <cstring>

namespace parvel {

void applyBlankLineRule(char* lines, std::size_t slotSize, int count) {
    // A slot under two bytes cannot hold a space and its terminator, so nothing is changed.
    if (slotSize < 2)
        return;
    // The count is clamped, so a negative count does nothing and at most kMaxTextLines slots are
    // walked.
    const int n = std::clamp(count, 0, kMaxTextLines);
    bool trailing = true;
    // Lines "A", "", "B", " " become "A", " ", "B", "".
    for (int i = n - 1; i >= 0; --i) {
        char* line = lines + static_cast<std::size_t>(i) * slotSize;
        const std::string_view text = fieldView(line, slotSize);
        if (trailing) {
            if (text == " ")
                std::memset(line, 0, slotSize);
            else if (!text.empty())
                trailing = false;
        } else if (text.empty()) {
            copyField(line, slotSize, " ");
        }
    }
}

std::string cleanEditText(std::string_view text, std::size_t limit) {
    std::string clean;
    clean.reserve(std::min(text.size(), limit));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        // The limit is checked only for a byte that would be kept, so dropped control bytes never
        // count: "a\tb" with limit 2 gives "ab".
        if (clean.size() == limit)
            break;
        clean += c;
    }
    return clean;
}

double normaliseRate(std::string_view text) {
    std::string pointed(text.substr(0, kRateFieldLength));
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    double rate = leadingDecimal(pointed);
    if (rate > 100.0)
        rate = 100.0;
    // The negated test also turns a NaN into 0.
    if (!(rate >= 0.0))
        rate = 0.0;
    // What is shown ("%0.2f") is what is kept.
    return leadingDecimal(formatRate(rate));
}

std::int32_t normaliseFlag(int selection) {
    // Any selection outside kVatNormal..kVatInvoice, including none, becomes kVatUnused.
    return selection >= kVatNormal && selection <= kVatInvoice ? selection : kVatUnused;
}

std::string newSetServiceTemplate() {
    static const char* const kLabels[] = {"SN Tervo: ",        "SN tlačiarne: ",
                                          "Model: ",           "Výrobca: ",
                                          "Verzia firmwaru: ", "Verzia protokolu: ",
                                          "Iné záznamy: "};
    std::string text;
    for (const char* label : kLabels) {
        text += utf8ToCp1250(label);
        text += "\r\n";
    }
    return text;
}

} // namespace parvel
