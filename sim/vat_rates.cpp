/*
 * Keeps the VAT rates as one text value under a printer store key and their count in device
 * parameter 20. rates() decodes the stored text, or takes the new-printer set when none is stored,
 * and pads or cuts it to that count; setRates() writes the text and the count together.
 * includedVat and rateText work on a single Rate in integer hundredths of a percent.
 */
#include "vat_rates.h"

#include "printer.h"

#include <algorithm>
#include <charconv>

namespace tervo::sim::vat {

namespace {

constexpr std::string_view kRatesKey = "vat.rates";
constexpr int kNumVatRates = 20;

// Used when nothing is stored yet.
const std::vector<Rate> kNewPrinter{
    {flag::kNormal, 2000}, {flag::kNormal, 1000}, {flag::kNotTaxable, 0},
    {flag::kUnused, 0},    {flag::kUnused, 0},
};

// Stored as "FLAG;HUNDREDTHS" items joined by ','.
std::string encode(const std::vector<Rate>& rates) {
    // For example {1, 2000} and {2, 0} encode to "1;2000,2;0".
    std::string text;
    for (const Rate& rate : rates) {
        if (!text.empty())
            text += ',';
        text += std::to_string(rate.flag) + ';' + std::to_string(rate.hundredths);
    }
    return text;
}

std::vector<Rate> decode(std::string_view text) {
    std::vector<Rate> rates;
    // Each comma-separated item becomes one Rate; a number that from_chars cannot parse leaves
    // that field at its default (unused, 0).
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        Rate rate;
        const std::size_t semicolon = item.find(';');
        std::from_chars(item.data(), item.data() + semicolon, rate.flag);
        if (semicolon != std::string_view::npos)
            std::from_chars(item.data() + semicolon + 1, item.data() + item.size(),
                            rate.hundredths);
        rates.push_back(rate);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return rates;
}

} // namespace

std::vector<Rate> rates(Printer& printer) {
    std::vector<Rate> all = kNewPrinter;
    if (auto stored = printer.stored(kRatesKey))
        all = decode(*stored);
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(printer.paramInt(kNumVatRates), 0, kMaxRates));
    // With five stored rates and the parameter at 7, two unused 0.00 % groups are appended; a
    // parameter of 40 is clamped to 30.
    all.resize(count, Rate{});
    return all;
}

void setRates(Printer& printer, const std::vector<Rate>& rates) {
    // Only the first kMaxRates are kept, so the stored text and the count agree.
    std::vector<Rate> kept(rates.begin(),
                           rates.begin() + static_cast<std::ptrdiff_t>(
                                               std::min<std::size_t>(rates.size(), kMaxRates)));
    printer.store(kRatesKey, encode(kept));
    printer.setParamInt(kNumVatRates, static_cast<std::int64_t>(kept.size()));
}

std::int64_t includedVat(std::int64_t grossCents, const Rate& rate) {
    // Groups of any other flag carry no VAT.
    if (rate.flag != flag::kNormal && rate.flag != flag::kInvoice)
        return 0;
    // gross * r / (100 + r), with r in hundredths of a percent.
    const std::int64_t numerator = grossCents * rate.hundredths;
    // For 1000 cents at 2000: numerator 2 000 000, denominator 12 000, half 6000, so (2 000 000 +
    // 6000) / 12 000 = 167 cents, 166.67 rounded up.
    const std::int64_t denominator = 10000 + rate.hundredths;
    const std::int64_t half = denominator / 2;
    // Negative amounts are rounded on their magnitude, so -1000 cents gives -167, the mirror of
    // 1000.
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

std::string rateText(const Rate& rate) {
    // 2050 gives 20 and 50, so "20.50"; 1005 gives 10 and 5, which the zero pad turns into
    // "10.05".
    const std::int64_t whole = rate.hundredths / 100;
    const std::int64_t part = rate.hundredths % 100;
    return std::to_string(whole) + '.' + (part < 10 ? "0" : "") + std::to_string(part);
}

} // namespace tervo::sim::vat
