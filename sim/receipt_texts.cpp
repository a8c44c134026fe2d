/*
 * Stores the header and trailer lines, the DKP and the VAT identifier as named values of the
 * printer, each list as one string. Reading a list splits it and sizes it to the count in printer
 * parameter 18 or 19. Writing fewer lines therefore leaves the rest empty, and lines beyond the
 * count are dropped on reading.
 */
#include "receipt_texts.h"

#include "printer.h"

#include <algorithm>

namespace tervo::sim::receipt_texts {

namespace {

constexpr std::string_view kHeaderKey = "config.header";
constexpr std::string_view kTrailerKey = "config.trailer";
constexpr std::string_view kDkpKey = "config.dkp";
constexpr std::string_view kVatIdKey = "config.vat_id";
// These are the numbers of the printer parameters that hold the line counts, not the counts
// themselves.
constexpr int kNumHeaderLines = 18;
constexpr int kNumTrailerLines = 19;

// Stored joined by LF, which no line holds.
std::vector<std::string> load(const Printer& printer, std::string_view key, int countParam) {
    std::vector<std::string> lines;
    const std::string stored = printer.stored(key).value_or("");
    std::size_t start = 0;
    // An empty or missing value yields no lines; the resize below pads them.
    while (!stored.empty()) {
        const std::size_t end = stored.find('\n', start);
        lines.push_back(stored.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A negative count is taken as 0. E.g. stored "A\n\nB" with a count of 5 gives A, empty, B,
    // empty, empty.
    lines.resize(static_cast<std::size_t>(std::max<std::int64_t>(printer.paramInt(countParam), 0)));
    return lines;
}

void save(Printer& printer, std::string_view key, const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0)
            joined += '\n';
        joined += lines[i];
    }
    printer.store(key, joined);
}

} // namespace

std::vector<std::string> headerLines(const Printer& printer) {
    return load(printer, kHeaderKey, kNumHeaderLines);
}

std::vector<std::string> trailerLines(const Printer& printer) {
    return load(printer, kTrailerKey, kNumTrailerLines);
}

void setHeaderLines(Printer& printer, const std::vector<std::string>& lines) {
    save(printer, kHeaderKey, lines);
}

void setTrailerLines(Printer& printer, const std::vector<std::string>& lines) {
    save(printer, kTrailerKey, lines);
}

std::string dkp(const Printer& printer) {
    return printer.stored(kDkpKey).value_or("");
}

std::string vatId(const Printer& printer) {
    return printer.stored(kVatIdKey).value_or("");
}

void setDkp(Printer& printer, const std::string& dkp) {
    printer.store(kDkpKey, dkp);
}

void setVatId(Printer& printer, const std::string& vatId) {
    printer.store(kVatIdKey, vatId);
}

} // namespace tervo::sim::receipt_texts
