#pragma once
// An information printout on the fiscal printer: a fixed list of entries
// ("+++", "bNF", "pN" lines, "gDT", "eNF", "---") run one at a time as the
// job's worker. An entry may stand for several lines (the lines of a list);
// it still counts once for the progress, and with no lines it sends nothing.

#include <string>
#include <vector>

namespace parvel {

class PrintoutSheet {
public:
    // An entry sent once; `arguments` may be empty.
    PrintoutSheet& add(const char* command, std::string arguments = {});
    // One line of text ("pN"); an empty text is not printed.
    PrintoutSheet& line(std::string text) { return add("pN", std::move(text)); }
    // One entry sent once per text, in order.
    PrintoutSheet& repeated(const char* command, std::vector<std::string> texts);
    // "gDT" "4": the printer's clock, for the date line that follows it.
    PrintoutSheet& readClock();
    // "pN" with "DD-MM-YYYY hh:mm" from the last clock read.
    PrintoutSheet& dateLine();

    // Runs the sheet: progress from 0 by 100/N per entry, never above 100;
    // stops at the first error or cancel without sending the rest ("---"
    // included); marks the job finished.
    void run() const;

private:
    enum class Kind { Plain, ClockRead, DateLine };
    struct Entry {
        const char* command;
        std::vector<std::string> texts; // one send per text
        Kind kind = Kind::Plain;
    };
    std::vector<Entry> entries_;
};

// "DD-MM-YYYY hh:mm" from the first twelve characters of the printer's
// "DDMMYYYYhhmm..."; missing characters stay blank.
std::string printoutDateLine(const char* dateTime);

} // namespace parvel
