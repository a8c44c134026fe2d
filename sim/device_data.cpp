/*
 * Routes the "gD" command by its number to the handler whose registered range holds it. The ranges
 * sit in a map keyed by their first number, and a lookup takes the last range that starts at or
 * below the number.
 */
#include "device_data.h"

#include "command_args.h"

#include <map>
#include <utility>

namespace tervo::sim {

namespace {

// Ranges by their first number.
std::map<int, std::pair<int, DeviceDataHandler>>& readers() {
    // A function-local static, so that readers built by static objects in other files find the map
    // already made.
    static std::map<int, std::pair<int, DeviceDataHandler>> all;
    return all;
}

CommandResult getDeviceData(Printer& printer, const CommandArgs& args) {
    const auto number = parseInt(args.field(0), 0, 999999);
    if (!number)
        return fail(kBadArgument);
    // upper_bound followed by one step back finds the range with the largest first number not
    // above the number. With ranges 32..32 and 71..80, the number 75 lands on 71 and is handled;
    // 50 lands on 32 and fails the end check.
    auto it = readers().upper_bound(static_cast<int>(*number));
    if (it == readers().begin())
        return fail(kBadArgument);
    --it;
    if (*number > it->second.first)
        return fail(kBadArgument);
    return it->second.second(printer, args);
}

const CommandGroup kGroup([](CommandTable& table) { table.add("gD", getDeviceData); });

} // namespace

DeviceDataReader::DeviceDataReader(int first, int last, DeviceDataHandler handler) {
    // A second reader with the same first number replaces the earlier one.
    readers()[first] = {last, handler};
}

} // namespace tervo::sim
