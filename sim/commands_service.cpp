// Service events: the printer watches its backup battery, its periodic service
// inspection and the filling of its fiscal memory.
//   event 1  VALUE days since the battery was changed, LIMIT its life in days
//   event 2  VALUE the printer's clock, LIMIT the inspection's date (both DDMMYYYYhhmm)
//   event 3  VALUE closings in the fiscal memory, LIMIT the closings that fill it nearly
// An event is active while its value has reached its limit, until "aIR"
// confirms it; event 3 comes back with every further closing. Each activation
// is recorded in fiscal-memory table 10 once.
//   gIR  ID              -> "ID<TAB>VALUE<TAB>LIMIT<TAB>DESCRIPTION<TAB>MESSAGE<TAB>STATE"
//                           (STATE 1 active, 0 not)
//   aIR  ID              -> "" (confirms an active event)
//   rIR  ID<TAB>LIMIT    -> "" (a new interval for event 1 or 2; LIMIT 0 keeps the battery's
//                           life, or puts the next inspection a year ahead; -1<TAB>0 erases
//                           the printer's log)
//   SIMEVENT ID<TAB>VALUE -> "" (diagnostics: event 1 days, event 2 the clock, event 3 closings)
// "aIR" and "rIR" change what the printer keeps: as the other setters, they
// work in the basic state (1) only.

#include "command_args.h"
#include "commands_shared.h"
#include "cp1250.h"
#include "fm_history.h"
#include "printer_log.h"

#include <algorithm>
#include <chrono>

namespace tervo::sim {

namespace {

constexpr std::string_view kBatteryChanged = "service.battery_changed"; // printer time, seconds
constexpr std::string_view kBatteryLife = "service.battery_life";       // days
constexpr std::string_view kInspection = "service.inspection";          // DDMMYYYYhhmm
constexpr std::string_view kClosingsOffset = "service.closings_offset";

constexpr std::int64_t kDefaultBatteryLife = 5 * 365;
constexpr std::int64_t kMaxDays = 36500;
constexpr int kInspectionIntervalDays = 365;
// The fiscal memory holds 1800 closings (parameter 26 of a new printer); the
// warning starts a month before it is full.
constexpr std::int64_t kClosingsLimit = 1770;
constexpr std::int64_t kSecondsPerDay = 86400;

constexpr int kBattery = 1;
constexpr int kInspectionEvent = 2;
constexpr int kFiscalMemory = 3;
constexpr int kLogErase = -1;

namespace service_refusal {
constexpr Refusal kNotActive{kWrongState, 0x0A01, "Servisná udalosť nie je aktívna"};
constexpr Refusal kNoReset{kWrongState, 0x0A02,
                           "Udalosť zaplnenosti fiškálnej pamäte nie je možné resetovať"};
constexpr Refusal kInspectionPast{kBadArgument, 0x0A04,
                                  "Termín prehliadky musí byť neskôr ako čas tlačiarne"};
} // namespace service_refusal

struct EventTexts {
    const char* description;
    const char* whenReached;
    const char* otherwise;
};
constexpr EventTexts kTexts[] = {
    {"Počet dní od výmeny záložnej batérie, ktorá napája hodiny a pamäť tlačiarne.",
     "Záložná batéria dosiahla koniec životnosti, dajte ju vymeniť v servise.",
     "Záložná batéria je v poriadku."},
    {"Hodiny tlačiarne sa porovnávajú s termínom nasledujúcej pravidelnej servisnej prehliadky.",
     "Nastal termín pravidelnej servisnej prehliadky, kontaktujte servis.",
     "Termín servisnej prehliadky ešte nenastal."},
    {"Počet denných uzávierok zapísaných vo fiškálnej pamäti tlačiarne.",
     "Fiškálna pamäť sa zapĺňa, naplánujte jej výmenu v servise.",
     "Vo fiškálnej pamäti je dostatok miesta."},
};

std::string confirmedKey(int event) {
    return "service.confirmed" + std::to_string(event);
}
// The activation last written to the fiscal memory.
std::string noticedKey(int event) {
    return "service.noticed" + std::to_string(event);
}
// Counts the resets of an event: each interval's activation is a new one.
std::string intervalKey(int event) {
    return "service.interval" + std::to_string(event);
}

std::int64_t storedInt(const Printer& printer, std::string_view key, std::int64_t otherwise) {
    const auto text = printer.stored(key);
    const auto value = text ? parseInt(*text) : std::nullopt;
    return value.value_or(otherwise);
}

std::int64_t secondsOf(Printer::Clock::time_point moment) {
    return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
}

std::string dateTimeText(const DateTime& t) {
    return ddmmyyyyhhmmss(t).substr(0, 12);
}

std::string inspectionAYearAhead(const Printer& printer) {
    return dateTimeText(
        dateTimeAt(printer.now() + std::chrono::hours(24) * kInspectionIntervalDays));
}

// A new printer starts to count the first time it looks at its events.
void startCounting(Printer& printer) {
    if (!printer.stored(kBatteryChanged))
        printer.store(kBatteryChanged, std::to_string(secondsOf(printer.now())));
    if (!printer.stored(kInspection))
        printer.store(kInspection, inspectionAYearAhead(printer));
}

struct EventState {
    std::string value;
    std::string limit;
    bool reached = false;
    bool active = false;
    std::string activation; // what makes this activation differ from an earlier one
};

EventState evaluate(Printer& printer, int event) {
    startCounting(printer);
    EventState state;
    const bool confirmed = printer.stored(confirmedKey(event)).has_value();
    if (event == kBattery) {
        const std::int64_t changed = storedInt(printer, kBatteryChanged, 0);
        const std::int64_t days =
            std::max<std::int64_t>((secondsOf(printer.now()) - changed) / kSecondsPerDay, 0);
        const std::int64_t life = storedInt(printer, kBatteryLife, kDefaultBatteryLife);
        state.value = std::to_string(days);
        state.limit = std::to_string(life);
        state.reached = days >= life;
        state.active = state.reached && !confirmed;
        state.activation = printer.stored(intervalKey(event)).value_or("0");
    } else if (event == kInspectionEvent) {
        const DateTime now = printerNow(printer);
        state.value = dateTimeText(now);
        state.limit = printer.stored(kInspection).value_or("");
        const auto due = parseDateTime(state.limit, false);
        state.reached = !due || minuteKey(now) >= minuteKey(*due);
        state.active = state.reached && !confirmed;
        state.activation = printer.stored(intervalKey(event)).value_or("0");
    } else {
        const std::int64_t closings = std::max<std::int64_t>(
            lastClosingNumber(printer) + storedInt(printer, kClosingsOffset, 0), 0);
        state.value = std::to_string(closings);
        state.limit = std::to_string(kClosingsLimit);
        state.reached = closings >= kClosingsLimit;
        // Confirmed up to a number of closings: the next closing warns again.
        state.active = state.reached && closings > storedInt(printer, confirmedKey(event), -1);
        state.activation = state.value;
    }
    return state;
}

} // namespace

void recordServiceNotices(Printer& printer) {
    for (int event = kBattery; event <= kFiscalMemory; ++event) {
        const EventState state = evaluate(printer, event);
        if (!state.active || printer.stored(noticedKey(event)) == state.activation)
            continue;
        fm_history::serviceNotice(printer, printerNow(printer), kTexts[event - 1].whenReached);
        printer.store(noticedKey(event), state.activation);
    }
}

namespace {

std::optional<int> parseEvent(std::string_view text) {
    const auto event = parseInt(text, kBattery, kFiscalMemory);
    if (!event)
        return std::nullopt;
    return static_cast<int>(*event);
}

CommandResult readEvent(Printer& printer, const CommandArgs& args) {
    const auto event = parseEvent(args.raw);
    if (!event)
        return fail(kBadArgument);
    recordServiceNotices(printer);
    const EventState state = evaluate(printer, *event);
    const EventTexts& texts = kTexts[*event - 1];
    return ok(std::to_string(*event) + '\t' + state.value + '\t' + state.limit + '\t' +
              parvel::utf8ToCp1250(texts.description) + '\t' +
              parvel::utf8ToCp1250(state.reached ? texts.whenReached : texts.otherwise) + '\t' +
              (state.active ? "1" : "0"));
}

CommandResult confirmEvent(Printer& printer, const CommandArgs& args) {
    const auto event = parseEvent(args.raw);
    if (!event)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {printer_state::kMonitor}))
        return *refused;
    recordServiceNotices(printer);
    const EventState state = evaluate(printer, *event);
    if (!state.active)
        return refuse(service_refusal::kNotActive);
    printer.store(confirmedKey(*event), *event == kFiscalMemory ? state.value : "1");
    return ok();
}

void startInterval(Printer& printer, int event) {
    printer.forget(confirmedKey(event));
    printer.store(intervalKey(event),
                  std::to_string(storedInt(printer, intervalKey(event), 0) + 1));
}

CommandResult resetEvent(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 2)
        return fail(kBadArgument);
    const auto event = parseInt(args.field(0), kLogErase, kFiscalMemory);
    const std::string_view limit = args.field(1);
    if (!event || *event == 0)
        return fail(kBadArgument);
    if (*event == kLogErase) {
        if (limit != "0")
            return fail(kBadArgument);
        if (auto refused = refuseUnlessIn(printer, {printer_state::kMonitor}))
            return *refused;
        printer_log::erase(printer);
        return ok();
    }
    if (*event == kFiscalMemory)
        return refuse(service_refusal::kNoReset);

    std::optional<std::int64_t> life;
    std::string inspection;
    if (*event == kBattery) {
        // 0 keeps the battery's life; another number is the new battery's.
        life = parseInt(limit, 0, kMaxDays);
        if (!life)
            return fail(kBadArgument);
    } else if (limit == "0") {
        inspection = inspectionAYearAhead(printer);
    } else {
        const auto due = parseDateTime(limit, false);
        if (!due)
            return fail(kBadArgument);
        if (minuteKey(*due) <= minuteKey(printerNow(printer)))
            return refuse(service_refusal::kInspectionPast);
        inspection = std::string(limit);
    }
    if (auto refused = refuseUnlessIn(printer, {printer_state::kMonitor}))
        return *refused;

    startCounting(printer);
    if (*event == kBattery) {
        printer.store(kBatteryChanged, std::to_string(secondsOf(printer.now())));
        if (*life != 0)
            printer.store(kBatteryLife, std::to_string(*life));
    } else {
        printer.store(kInspection, inspection);
    }
    startInterval(printer, static_cast<int>(*event));
    return ok();
}

CommandResult setEventValue(Printer& printer, const CommandArgs& args) {
    const auto event = parseEvent(args.field(0));
    if (args.fields.size() != 2 || !event)
        return fail(kBadArgument);
    startCounting(printer);
    if (*event == kBattery) {
        const auto days = parseInt(args.field(1), 0, kMaxDays);
        if (!days)
            return fail(kBadArgument);
        printer.store(kBatteryChanged,
                      std::to_string(secondsOf(printer.now()) - *days * kSecondsPerDay));
    } else if (*event == kInspectionEvent) {
        const auto clock = parseDateTime(args.field(1), false);
        if (!clock)
            return fail(kBadArgument);
        setPrinterClock(printer, *clock);
    } else {
        const auto closings = parseInt(args.field(1), 0, 1000000);
        if (!closings)
            return fail(kBadArgument);
        printer.store(kClosingsOffset,
                      std::to_string(*closings - lastClosingNumber(printer)));
    }
    recordServiceNotices(printer);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("gIR", readEvent);
    table.add("aIR", confirmEvent);
    table.add("rIR", resetEvent);
    table.add("SIMEVENT", setEventValue);
});

} // namespace

} // namespace tervo::sim
