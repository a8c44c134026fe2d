#pragma once
// The printer's VAT rates: one entry per VAT group, as many as parameter 20
// (NumVatRates) says, each with its flag as the wire carries it (1 normal,
// 2 not taxable, 3 returnable packaging, 4 unused, 5 invoice) and its rate in
// hundredths of a percent. Receipts book their items by group and the daily
// closing computes the VAT of each group from these rates; the configuration
// commands ("gVE", "sVT") read and write them.

#include <cstdint>
#include <string>
#include <vector>

namespace tervo::sim {

class Printer;

namespace vat {

constexpr int kMaxRates = 30;

namespace flag {
constexpr int kNormal = 1;
constexpr int kNotTaxable = 2;
constexpr int kReturnablePackaging = 3;
constexpr int kUnused = 4;
constexpr int kInvoice = 5;
} // namespace flag

struct Rate {
    int flag = flag::kUnused;
    std::int64_t hundredths = 0; // 2000 = 20.00 %
};

// The rates of groups 1..NumVatRates. A new printer has 20.00 % and 10.00 %
// (normal), 0.00 % (not taxable) and two unused groups.
std::vector<Rate> rates(Printer& printer);

// Replaces the rates and sets NumVatRates to their count (at most kMaxRates).
void setRates(Printer& printer, const std::vector<Rate>& rates);

// The VAT contained in a gross amount (cents) at `rate`, rounded half away
// from zero to the cent.
std::int64_t includedVat(std::int64_t grossCents, const Rate& rate);

// "20.00"
std::string rateText(const Rate& rate);

} // namespace vat
} // namespace tervo::sim
