/*
 * Keeps the printer's state, paper roll, business day and calendar in the printer's parameters,
 * counters and stored values, and sends every printed line down one path. printLine and
 * endDocument both call startDocumentOnPaper, which uses a stored flag so that the header logo and
 * header lines go out once per document. printWrapped then cuts each line to the paper width, puts
 * it on paper unless PrintingInThePast is alive, and adds it to the text journal. endDocument
 * prints the trailer, clears the flag, cuts the paper and files the document. The file-scope
 * pastMoment is shared by all of these: while it is set, paper and cut are skipped and the
 * journals get that moment instead of the clock.
 */
#include "commands_shared.h"

#include "command_args.h"
#include "cp1250.h"
#include "journals.h"
#include "logo_memory.h"
#include "param_catalogue.h"
#include "platform/local_time.h"
#include "receipt_texts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tervo::sim {

namespace {

// A stored value with the open day's DDMMYYYY; openBusinessDayOn writes it and closeBusinessDay
// removes it.
constexpr std::string_view kBusinessDayKey = "business_day";
// A counter of lines used on the roll; setPaperLeft writes it as kRollLines minus the lines left,
// so 0 means a full roll.
constexpr std::string_view kPaperUsed = "paper.used";
// Set from a document's first printed line to its end.
constexpr std::string_view kDocumentOnPaper = "paper.document";
constexpr int kHeaderBitmap = 28;

// True for states 2 to 5, the fiscal receipt phases and the non-fiscal document; kMonitor (1) and
// kProgress (8) fall outside.
bool isDocument(int state) {
    return state >= printer_state::kFiscalReceipt && state <= printer_state::kNonFiscal;
}

// Set while PrintingInThePast lives: the moment its lines carry.
std::optional<DateTime> pastMoment;

} // namespace

int printerState(const Printer& printer) {
    return static_cast<int>(printer.paramInt(param::kPrinterState));
}

void setPrinterState(Printer& printer, int state) {
    printer.setParamInt(param::kPrinterState, state);
}

// Picks the refusal by the state found. A running report and the idle monitor state each have
// their own refusal. An open document is named only when the caller would have accepted the
// monitor state; anything else is a wrong phase. Example: allowed {kMonitor} in state
// kFiscalReceiptTotal gives kDocumentOpen, while allowed {kFiscalReceipt} in that state gives
// kWrongPhase.
std::optional<CommandResult> refuseUnlessIn(Printer& printer, std::initializer_list<int> allowed) {
    // Runs before the state is read, so a report whose time is up has already moved the state on.
    settleReport(printer);
    const int state = printerState(printer);
    if (std::find(allowed.begin(), allowed.end(), state) != allowed.end())
        return std::nullopt;
    if (state == printer_state::kProgress)
        return refuse(refusal::kProcessRunning);
    // Reached only when the monitor state is not allowed, that is, when the command needs an open
    // document.
    if (state == printer_state::kMonitor)
        return refuse(refusal::kNoDocument);
    const bool wantsMonitor =
        std::find(allowed.begin(), allowed.end(), printer_state::kMonitor) != allowed.end();
    if (wantsMonitor && isDocument(state))
        return refuse(refusal::kDocumentOpen);
    return refuse(refusal::kWrongPhase);
}

std::optional<CommandResult> refuseWhileBusy(Printer& printer) {
    using namespace printer_state;
    return refuseUnlessIn(
        printer, {kMonitor, kFiscalReceipt, kFiscalReceiptTotal, kFiscalReceiptEnding, kNonFiscal});
}

// Paper and cover are checked before journal room. A non-fiscal document needs room only in the
// text journal.
std::optional<CommandResult> refuseNewDocument(Printer& printer, bool fiscal) {
    if (printer.paramInt(state_param::kRecEmpty) != 0 ||
        printer.paramInt(state_param::kCoverOpen) != 0)
        return fail(kNoPaper);
    if (!journal::hasRoom(printer, journal::kText) ||
        (fiscal && !journal::hasRoom(printer, journal::kBinary)))
        return refuse(refusal::kJournalFull);
    return std::nullopt;
}

std::size_t lineWidth(const Printer& printer) {
    const std::int64_t width = printer.paramInt(state_param::kFontALineLength);
    // A zero or negative parameter 15 falls back to 42 columns, so wrapping never works with a
    // width of 0.
    return width > 0 ? static_cast<std::size_t>(width) : 42;
}

void setPaperLeft(Printer& printer, std::int64_t lines) {
    // Clamping keeps the used counter between 0 and kRollLines. With 999 lines left, the near-end
    // flag is 1 and the empty flag 0; with 0 left, both are 1.
    lines = std::clamp<std::int64_t>(lines, 0, kRollLines);
    printer.setCounter(kPaperUsed, kRollLines - lines);
    printer.setParamInt(state_param::kRecEmpty, lines == 0 ? 1 : 0);
    printer.setParamInt(state_param::kRecNearEnd, lines < kNearEndLines ? 1 : 0);
}

namespace {

void printOnPaper(Printer& printer, std::string_view line) {
    printer.paper().printLine(line);
    // Each line takes one from the roll, recounted from the used counter. The clamp holds an empty
    // roll at 0 rather than letting it go negative.
    setPaperLeft(printer, kRollLines - printer.counter(kPaperUsed) - 1);
}

// Cuts the CP1250 text into pieces of the paper width, each piece dated with the one moment taken
// before the loop. Because the loop is do-while, an empty text still goes out as one empty line.
// Example: 100 bytes at width 42 give pieces of 42, 42 and 16.
void printWrapped(Printer& printer, std::string_view cp1250) {
    const std::size_t width = lineWidth(printer);
    const DateTime at = printingTime(printer);
    do {
        const std::string_view piece = cp1250.substr(0, width);
        // In the past only the journal gets the line, and the paper counter is left alone.
        if (!pastMoment)
            printOnPaper(printer, piece);
        journal::addPrintedLine(printer, piece, at);
        cp1250.remove_prefix(piece.size());
    } while (!cp1250.empty());
}

// Header and trailer lines that are empty are not printed; a line of one
// blank keeps a gap.
void printTextLines(Printer& printer, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!line.empty())
            printWrapped(printer, line);
    }
}

// The header logo that parameter 28 selects, as a marker line in place of
// its picture (DIR/logoN.pbm); nothing for 0 or an empty slot. A picture is
// no text: the marker is on paper only, not in the text journal.
void printHeaderLogo(Printer& printer) {
    const std::int64_t slot = printer.paramInt(kHeaderBitmap);
    // Slot 0 and slots past kSlots print nothing. While printing in the past nothing reaches
    // paper, so the logo is skipped as well.
    if (slot < 1 || slot > logo_memory::kSlots || pastMoment)
        return;
    const auto logo = logo_memory::programmedHead(printer, static_cast<int>(slot));
    if (!logo)
        return;
    // Example: slot 2 holding a 384 by 100 picture gives "[LOGO 2 384x100]". It goes through
    // printOnPaper, so it uses up one roll line.
    printOnPaper(printer, "[LOGO " + std::to_string(slot) + " " + std::to_string(logo->width) +
                              "x" + std::to_string(logo->height) + "]");
}

// Every document, whatever command group makes it, starts on paper with the
// header logo and the header lines and ends with the trailer lines.
void startDocumentOnPaper(Printer& printer) {
    // Only the first line of a document finds the flag unset and prints the header; later calls
    // return at once.
    if (printer.stored(kDocumentOnPaper))
        return;
    printer.store(kDocumentOnPaper, "1");
    printHeaderLogo(printer);
    printTextLines(printer, receipt_texts::headerLines(printer));
}

} // namespace

void printLine(Printer& printer, std::string_view cp1250) {
    // Opens the document's paper section on first use; later lines go straight to wrapping.
    startDocumentOnPaper(printer);
    printWrapped(printer, cp1250);
}

void printUtf8(Printer& printer, std::string_view utf8) {
    printLine(printer, parvel::utf8ToCp1250(utf8));
}

// Pads between the two parts to fill `width` bytes. When they already fill or pass it, one blank
// still separates them and the line comes out longer than width, to be wrapped by printLine.
// Example: "Total" and "12.50" at width 20 give 5 letters, 10 blanks, 5 letters. Sizes are counted
// after conversion to the single-byte CP1250.
std::string spread(std::string_view leftUtf8, std::string_view rightUtf8, std::size_t width) {
    std::string line = parvel::utf8ToCp1250(leftUtf8);
    const std::string right = parvel::utf8ToCp1250(rightUtf8);
    const std::size_t used = line.size() + right.size();
    line.append(used < width ? width - used : 1, ' ');
    line += right;
    return line;
}

void endDocument(Printer& printer, const JournalDocument& document, bool cut) {
    // Called here too, so a document that printed no line still gets its header before the
    // trailer.
    startDocumentOnPaper(printer);
    printTextLines(printer, receipt_texts::trailerLines(printer));
    // Clearing the flag lets the next document print its own header.
    printer.forget(kDocumentOnPaper);
    if (cut && !pastMoment)
        printer.paper().cut();
    // Filed at printingTime, so a document ended in the past carries the booked moment.
    journal::fileDocument(printer, document, printingTime(printer));
}

void endDocument(Printer& printer, bool fiscal, bool cut) {
    JournalDocument document;
    // In the short form, the number, the totals and the VAT amounts all stay at zero.
    document.kind = fiscal ? journal_kind::kOther : journal_kind::kNonFiscal;
    document.fiscal = fiscal;
    endDocument(printer, document, cut);
}

// There is a single pastMoment, so a second live instance would overwrite the first one's moment,
// and either destructor would end both.
PrintingInThePast::PrintingInThePast(const DateTime& at) {
    pastMoment = at;
}

PrintingInThePast::~PrintingInThePast() {
    pastMoment.reset();
}

// Lines and filings from now on carry the new moment; lines already journaled keep theirs.
void PrintingInThePast::moveTo(const DateTime& at) {
    pastMoment = at;
}

DateTime printingTime(const Printer& printer) {
    return pastMoment ? *pastMoment : printerNow(printer);
}

DateTime printerNow(const Printer& printer) {
    return dateTimeAt(printer.now());
}

// Goes through time_t to local calendar fields. tm counts months from 0 and years from 1900, which
// is why the offsets are added.
DateTime dateTimeAt(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = Printer::Clock::to_time_t(moment);
    const std::tm tm = platform::localTime(seconds);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string ddmmyyyy(const DateTime& t) {
    char text[16];
    // Each field is zero-padded to its width, giving 8 characters in all.
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.day, t.month, t.year);
    return text;
}

std::string ddmmyyyyhhmmss(const DateTime& t) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.day, t.month, t.year, t.hour,
                  t.minute, t.second);
    return text;
}

std::string printedDateTime(const DateTime& t) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour,
                  t.minute);
    return text;
}

std::optional<DateTime> parseDateTime(std::string_view text, bool seconds) {
    // Length and digits are checked first, so every parseInt below gets digits only and its result
    // can be dereferenced.
    if (text.size() != (seconds ? 14u : 12u) ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto part = [&](std::size_t at, std::size_t size) {
        return static_cast<int>(*parseInt(text.substr(at, size)));
    };
    // Fields are laid out as DD MM YYYY hh mm, then ss; without seconds the second is 0.
    DateTime t{part(0, 2), part(2, 2),  part(4, 4),
               part(8, 2), part(10, 2), seconds ? part(12, 2) : 0};
    // February allows 29 here, and the leap check below removes 29 February in other years. Of the
    // century years in range only 2000 falls, and it is a leap year.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
    if (t.year < 2000 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > kDays[t.month - 1] || (t.month == 2 && t.day == 29 && !leap) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::int64_t minuteKey(const DateTime& t) {
    // Packs the fields as YYYYMMDDhhmm, so plain integer comparison orders moments. Seconds are
    // dropped, so two moments in the same minute compare equal.
    return ((((std::int64_t{t.year} * 100 + t.month) * 100 + t.day) * 100 + t.hour) * 100) +
           t.minute;
}

void setPrinterClock(Printer& printer, const DateTime& t) {
    std::tm tm{};
    tm.tm_mday = t.day;
    tm.tm_mon = t.month - 1;
    tm.tm_year = t.year - 1900;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide whether daylight saving applies. mktime reads the fields as local
    // time, matching dateTimeAt's localTime, so the clock reads back the same fields.
    tm.tm_isdst = -1;
    printer.setClock(Printer::Clock::from_time_t(std::mktime(&tm)));
}

std::optional<std::string> businessDay(const Printer& printer) {
    if (printer.paramInt(param::kDayOpened) == 0)
        return std::nullopt;
    // An open day with no stored date reads as "00000000" rather than nothing, so callers can
    // still tell that a day is open.
    return printer.stored(kBusinessDayKey).value_or("00000000");
}

void openBusinessDay(Printer& printer) {
    openBusinessDayOn(printer, printerNow(printer));
}

// Does nothing while a day is open, so the day keeps the date of its first document.
void openBusinessDayOn(Printer& printer, const DateTime& date) {
    if (printer.paramInt(param::kDayOpened) != 0)
        return;
    printer.store(kBusinessDayKey, ddmmyyyy(date));
    printer.setParamInt(param::kDayOpened, 1);
}

// Besides the four totals, zeroes the per-VAT and per-type counters for indexes 1 to kVatRates.
void closeBusinessDay(Printer& printer) {
    printer.forget(kBusinessDayKey);
    printer.setParamInt(param::kDayOpened, 0);
    for (std::string_view name :
         {day_counter::kReceipts, day_counter::kVoided, day_counter::kTotal, day_counter::kRefunds})
        printer.setCounter(name, 0);
    for (int i = 1; i <= day_counter::kVatRates; ++i) {
        printer.setCounter(day_counter::vat(i), 0);
        printer.setCounter(day_counter::receiptType(i), 0);
    }
}

namespace day_counter {
std::string vat(int index) {
    return "day.vat" + std::to_string(index);
}
std::string receiptType(int index) {
    return "day.type" + std::to_string(index);
}
} // namespace day_counter

// Formats the magnitude and puts the sign in front separately, so -5 cents becomes "-0.05" even
// though the whole part is 0.
std::string money(std::int64_t cents) {
    char text[32];
    const std::int64_t whole = cents < 0 ? -cents : cents;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  static_cast<long long>(whole / 100), static_cast<long long>(whole % 100));
    return text;
}

// Accepts 1 to 9 unit digits, then optionally a dot and one or two decimals. A sign, a leading dot
// or a trailing dot is refused. One decimal counts as tenths: "3.5" gives 350, "3.05" gives 305.
// Nine digits keep the cents well within int64.
std::optional<std::int64_t> parseMoney(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view units = text.substr(0, dot);
    const std::string_view decimals =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (units.empty() || units.size() > 9 || decimals.size() > 2 || !digits(units) ||
        !digits(decimals) || (dot != std::string_view::npos && decimals.empty()))
        return std::nullopt;
    std::int64_t cents = *parseInt(units) * 100;
    if (!decimals.empty())
        cents += *parseInt(decimals) * (decimals.size() == 1 ? 10 : 1);
    return cents;
}

} // namespace tervo::sim
