#pragma once
// What the printer prints around every document and keeps about its owner:
// the header lines above each document, the trailer lines below it (as many
// of each as parameters 18 and 19 say), the store's VAT identifier and the
// register's DKP. Texts are CP1250; a new printer has none of them.

#include <string>
#include <vector>

namespace tervo::sim {

class Printer;

namespace receipt_texts {

constexpr std::size_t kMaxLineLength = 70;
constexpr std::size_t kMaxIdentifierLength = 29;

// Lines 1..NumHeaderLines (18) / NumTrailerLines (19); empty ones included.
std::vector<std::string> headerLines(const Printer& printer);
std::vector<std::string> trailerLines(const Printer& printer);
// Lines 1..n; the lines after them become empty.
void setHeaderLines(Printer& printer, const std::vector<std::string>& lines);
void setTrailerLines(Printer& printer, const std::vector<std::string>& lines);

std::string dkp(const Printer& printer);
std::string vatId(const Printer& printer);
void setDkp(Printer& printer, const std::string& dkp);
void setVatId(Printer& printer, const std::string& vatId);

} // namespace receipt_texts
} // namespace tervo::sim
