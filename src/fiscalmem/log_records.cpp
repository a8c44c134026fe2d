/*
 * Splits one log answer into four fields and a record number, and turns the fields back into a
 * tab-separated line for the log file.
 */
#include "fiscalmem/log_records.h"

#include "fiscalmem/fm_answers.h"

#include <charconv>

namespace parvel {

LogAnswer parseLogAnswer(std::string_view text) {
    LogAnswer answer;
    for (int i = 0; i < 4; ++i)
        answer.fields[i] = answerField(text, i + 1).substr(0, kLogFieldSize - 1);
    const std::string_view number = answer.fields[0];
    std::int64_t value = 0;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    // Only a field that is wholly a decimal number counts. "12" gives 12 and "-1" gives -1, while
    // "", "12a" or an out-of-range value give 0.
    answer.number = !number.empty() && ec == std::errc() && ptr == end ? value : 0;
    return answer;
}

std::string logLine(const LogAnswer& answer) {
    std::string line;
    line.reserve(answer.fields[0].size() + answer.fields[1].size() + answer.fields[2].size() +
                 answer.fields[3].size() + 8);
    line.append(answer.fields[0]).append(".\t");
    line.append(answer.fields[1]).append("\t");
    line.append(answer.fields[2]).append("\t");
    line.append(answer.fields[3]).append("\r\n");
    return line;
}

} // namespace parvel
