// "gP" reads a device parameter, "sP" writes one.
//   gP  NUMBER          -> "NUMBER<TAB>VALUE"
//   sP  NUMBER<TAB>VALUE -> "" (VALUE is everything after the first TAB)

#include "command_args.h"
#include "dispatcher.h"
#include "param_catalogue.h"

namespace tervo::sim {

namespace {

CommandResult getParam(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 1)
        return fail(kBadArgument);
    // With exactly one field, the raw text is that field, so the number is read from it directly
    // and must lie in 1..999.
    auto number = parseInt(args.raw, 1, 999);
    if (!number)
        return fail(kBadArgument);
    auto value = printer.param(static_cast<int>(*number));
    if (!value)
        return fail(kUnknownParameter);
    return ok(std::to_string(*number) + '\t' + *value);
}

// Numeric parameters must parse within the catalogue's inclusive min and max; text parameters are
// checked only by byte length.
bool acceptable(const ParamInfo& info, std::string_view value) {
    if (info.kind == ParamKind::Number)
        return parseInt(value, info.minValue, info.maxValue).has_value();
    return value.size() <= info.maxLength;
}

CommandResult setParam(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() < 2)
        return fail(kBadArgument);
    auto number = parseInt(args.field(0), 1, 999);
    if (!number)
        return fail(kBadArgument);
    const int n = static_cast<int>(*number);
    const ParamInfo* info = findParam(n);
    // The number must be in the catalogue and also present on this printer; either gap gives
    // kUnknownParameter, before writability is checked.
    if (!info || !printer.hasParam(n))
        return fail(kUnknownParameter);
    if (!info->writable)
        return fail(kReadOnlyParameter);
    // Skipping the first field and its TAB keeps later TABs in the value: raw "12\tA\tB" stores
    // "A\tB".
    const std::string_view value = args.raw.substr(args.fields[0].size() + 1);
    if (!acceptable(*info, value))
        return fail(kBadArgument);
    printer.setParam(n, value);
    return ok();
}

// The lambda adds both handlers to the table it receives.
const CommandGroup kGroup([](CommandTable& table) {
    table.add("gP", getParam);
    table.add("sP", setParam);
});

} // namespace

} // namespace tervo::sim
