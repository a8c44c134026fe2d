// The printer's answers to "gFTH", "gD" and "gFTR" as the read job takes them
// into the fiscal-memory buffer. Each input line is one answer: 'T' starts a
// table named by the rest, 'H' a header answer, 'C' a count answer, 'R' a
// record answer; anything else is appended as an item of its own separator.
// Every query of the buffer must answer as a plain scan of its bytes does.

#include "fiscalmem/fm_answers.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fm_reference_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool same(const char* a, const char* b) {
    return (a == nullptr && b == nullptr) ||
           (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvel;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    FmRecordBuffer buffer;
    std::vector<std::string> keys;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.empty())
            continue;
        const std::string_view rest = line.substr(1);
        switch (line[0]) {
        case 'T':
            check(buffer.append(fm_separator::kTable, rest));
            keys.emplace_back(rest.substr(0, rest.find('\0')));
            break;
        case 'H':
            check(appendFmItems(buffer, fm_separator::kHeaderField, rest));
            break;
        case 'C':
            if (const auto count = parseFmRecordCount(rest)) {
                check(*count >= 0);
                check(fmRecordsFit(buffer, *count) == (*count <= INT32_MAX - buffer.length()));
            }
            break;
        case 'R':
            check(buffer.append(fm_separator::kRecord));
            check(appendFmItems(buffer, fm_separator::kValue, rest));
            break;
        default:
            buffer.append(static_cast<unsigned char>(line[0]), rest);
            break;
        }
    }

    // No separator byte inside any text: the bytes keep their item structure.
    const auto bytes = buffer.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = bytes[i];
        check(b < 0x1C || b > 0x1F || i == 0 || bytes[i - 1] == 0 || bytes[i - 1] == 0x1E);
    }

    const parvel::test::ReferenceScan scan(bytes);
    keys.push_back("absent");
    for (const std::string& key : keys) {
        check(buffer.recordCount(key) == scan.recordCount(key));
        for (int column = 0; column <= 4; ++column)
            check(same(buffer.columnKey(key, column), scan.columnKey(key, column)));
        for (int record = 0; record <= 3; ++record)
            for (int field = 0; field <= 3; ++field)
                check(same(buffer.value(key, record, field), scan.value(key, record, field)));
    }
    return 0;
}
