#pragma once
// The program's printouts on the fiscal printer: a non-fiscal document of
// lines that ends with the printer's own date and time.

#include <string>
#include <string_view>
#include <vector>

namespace parvel {

// "DD-MM-YYYY hh:mm" from the first twelve characters of the printer's
// DDMMYYYYhhmm...; characters a shorter text lacks stay blank.
std::string printoutDateLine(std::string_view dateTime);

// The whole work of a printout job: "+++", "bNF", one "pN" per line (an empty
// line is not sent), "gDT" "4", the date line, "eNF" "1", "---". Each entry
// runs as its own step, so that progress moves line by line and a failure, a
// cancel or unusable settings stop the sheet where it is (no "eNF" follows).
// Marks the job finished.
void runDatedPrintout(const std::vector<std::string>& lines);

} // namespace parvel
