// The fiscal memory's ten tables (fiscal_memory.h), as a host reads them.
//   gFTH  T              -> "T<TAB>KEY;KEY;..."     the field keys of table T (1..10)
//   gFTR  T<TAB>R        -> "T<TAB>VALUE;VALUE;..." record R (from 1); beyond the last: code 12
//   gD    70+T<TAB>      -> "COUNT"                 how many records table T holds
// Diagnostics, for what only the printer's own history would write:
//   SIMFMAPPEND      T<TAB>V;V;...     -> "NUMBER" appends a record as given (tables 1 and 2
//                                         until fiscalization writes them; odd values for tests)
//   SIMMASTERRESET                     -> ""       a master reset (table 3)
//   SIMDISCONNECT    PART[<TAB>MIN]    -> ""       PART 1 display, 2 printer, 3 fiscal memory was
//                                         unplugged MIN minutes ago (default 1) and is back

#include "command_args.h"
#include "commands_shared.h"
#include "device_data.h"
#include "fiscal_memory.h"
#include "fm_history.h"

#include <chrono>

namespace tervo::sim {

namespace {

namespace fm = fiscal_memory;

constexpr int kCountItems = 70;

std::optional<int> tableNumber(std::string_view text) {
    auto table = parseInt(text, 1, fm::kTables);
    return table ? std::optional<int>(static_cast<int>(*table)) : std::nullopt;
}

std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : ";") + values[i];
    return text;
}

CommandResult tableHeader(Printer&, const CommandArgs& args) {
    const auto table = tableNumber(args.raw);
    if (!table)
        return fail(kBadArgument);
    const auto& keys = fm::fieldKeys(*table);
    return ok(std::string(args.raw) + '\t' +
              joined(std::vector<std::string>(keys.begin(), keys.end())));
}

CommandResult tableRecord(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 2)
        return fail(kBadArgument);
    const auto table = tableNumber(args.field(0));
    const auto number = parseInt(args.field(1), 1, INT64_MAX);
    if (!table || !number)
        return fail(kBadArgument);
    const auto values = fm::recordText(printer, *table, *number);
    if (!values)
        return fail(kNotFound, "Záznam fiškálnej pamäte neexistuje", 0x0C01);
    std::string answer;
    answer.reserve(args.field(0).size() + 1 + values->size());
    answer.append(args.field(0)).append(1, '\t').append(*values);
    return ok(std::move(answer));
}

// "gD" 71..80 with nothing after the TAB.
CommandResult recordCount(Printer& printer, const CommandArgs& args) {
    const auto item = parseInt(args.field(0), kCountItems + 1, kCountItems + fm::kTables);
    if (!item || args.fields.size() != 2 || !args.field(1).empty())
        return fail(kBadArgument);
    return ok(std::to_string(fm::count(printer, static_cast<int>(*item - kCountItems))));
}

const DeviceDataReader kCounts(kCountItems + 1, kCountItems + fm::kTables, recordCount);

CommandResult appendRecord(Printer& printer, const CommandArgs& args) {
    const std::size_t tab = args.raw.find('\t');
    const auto table = tableNumber(args.raw.substr(0, tab));
    if (!table || tab == std::string_view::npos)
        return fail(kBadArgument);
    std::vector<std::string> values;
    std::string_view rest = args.raw.substr(tab + 1);
    for (;;) {
        const std::size_t semicolon = rest.find(';');
        values.emplace_back(rest.substr(0, semicolon));
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    return ok(std::to_string(fm::append(printer, *table, values)));
}

CommandResult masterReset(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    fm_history::masterReset(printer, printerNow(printer));
    return ok();
}

CommandResult disconnect(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() > 2)
        return fail(kBadArgument);
    const auto part = parseInt(args.field(0), 1, 3);
    const auto minutes = args.fields.size() == 2 ? parseInt(args.field(1), 0, 525600)
                                                 : std::optional<std::int64_t>(1);
    if (!part || !minutes)
        return fail(kBadArgument);
    const DateTime now = printerNow(printer);
    const DateTime unplugged = dateTimeAt(printer.now() - std::chrono::minutes(*minutes));
    fm_history::disconnection(printer, fm::table::kDisplayDisconnect + static_cast<int>(*part) - 1,
                              unplugged, now);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("gFTH", tableHeader);
    table.add("gFTR", tableRecord);
    table.add("SIMFMAPPEND", appendRecord);
    table.add("SIMMASTERRESET", masterReset);
    table.add("SIMDISCONNECT", disconnect);
});

} // namespace

} // namespace tervo::sim
