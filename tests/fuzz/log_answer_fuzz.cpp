// The printer's answer to "gNLR" as the log save takes it: the record number
// and the line the log file gets.

#include "fiscalmem/log_records.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LogAnswer answer = parseLogAnswer(text);
    std::size_t total = 0;
    for (const std::string_view field : answer.fields) {
        check(field.size() < kLogFieldSize);
        check(field.find('\t') == std::string_view::npos);
        check(field.find('\0') == std::string_view::npos);
        total += field.size();
    }
    // A number that is not 0 is the whole first field, as a decimal.
    if (answer.number != 0) {
        std::int64_t again = 0;
        const std::string_view first = answer.fields[0];
        const auto [ptr, ec] = std::from_chars(first.data(), first.data() + first.size(), again);
        check(ec == std::errc() && ptr == first.data() + first.size() && again == answer.number);
    }
    const std::string line = logLine(answer);
    check(line.size() == total + 6);
    check(line.compare(line.size() - 2, 2, "\r\n") == 0);
    check(line.compare(answer.fields[0].size(), 2, ".\t") == 0);
    return 0;
}
