/*
 * Serves the "gD" command by item number, with readers that the command groups register. Each
 * DataItemGroup built at file scope appends its range to one shared list. getData splits the
 * argument at the first TAB, parses the number before it, and hands the rest to the first range
 * that holds the number.
 */
#include "data_items.h"

#include "command_args.h"

#include <vector>

namespace tervo::sim {

namespace {

struct ItemRange {
    std::int64_t first;
    std::int64_t last;
    DataItemReader read;
};

// A function-local static is built on first use, so registrations from other files' static
// initialization find it ready.
std::vector<ItemRange>& ranges() {
    static std::vector<ItemRange> all;
    return all;
}

CommandResult getData(Printer& printer, const CommandArgs& args) {
    const std::size_t tab = args.raw.find('\t');
    if (tab == std::string_view::npos)
        return fail(kBadArgument);
    const auto number = parseInt(args.raw.substr(0, tab));
    if (!number)
        return fail(kBadArgument);
    for (const ItemRange& range : ranges())
        if (*number >= range.first && *number <= range.last)
            return range.read(printer, *number, args.raw.substr(tab + 1));
    return fail(kBadArgument);
}

const CommandGroup kGroup([](CommandTable& table) { table.add("gD", getData); });

} // namespace

DataItemGroup::DataItemGroup(std::int64_t first, std::int64_t last, DataItemReader read) {
    ranges().push_back({first, last, read});
}

} // namespace tervo::sim
