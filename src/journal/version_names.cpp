/*
 * Builds and parses the file names of a block folder. versionName pads the number to four digits
 * and picks the suffix from the state. parseVersionName accepts only the T or B, four-digit,
 * suffix form with numbers 1 to 9999. isTemporaryName recognises a download's temporary files.
 */
#include "journal/version_names.h"

namespace parvel::journal {

namespace {

constexpr std::string_view kOpenDaySuffix = "_otvoreny.txt";
constexpr std::string_view kClosedSuffix = ".txt";
constexpr std::size_t kDigits = 4;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

char journalLetter(std::string_view journalType) {
    // Any type text other than "2" gives the text journal's letter.
    return journalType == "2" ? 'B' : 'T';
}

std::string versionName(char journal, int version, VersionState state) {
    std::string name{journal, '_'};
    const std::string digits = std::to_string(version);
    // Version 7 becomes "T_0007.txt". A number of four or more digits gets no padding.
    name.append(digits.size() < kDigits ? kDigits - digits.size() : 0, '0');
    name += digits;
    name += state == VersionState::OpenDay ? kOpenDaySuffix : kClosedSuffix;
    return name;
}

std::string versionName(const VersionName& name) {
    return versionName(name.journal, name.version, name.state);
}

std::optional<VersionName> parseVersionName(std::string_view fileName) {
    if (fileName.size() < 2 + kDigits || (fileName[0] != 'T' && fileName[0] != 'B') ||
        fileName[1] != '_')
        return std::nullopt;
    VersionName parsed;
    parsed.journal = fileName[0];
    for (std::size_t i = 2; i < 2 + kDigits; ++i) {
        if (!isDigit(fileName[i]))
            return std::nullopt;
        // Four digits are accumulated; "0000" gives 0 and is rejected just below.
        parsed.version = parsed.version * 10 + (fileName[i] - '0');
    }
    if (parsed.version < 1)
        return std::nullopt;
    const std::string_view rest = fileName.substr(2 + kDigits);
    // The whole rest must be one suffix, so "T_0001.txt~" and "T_0001x.txt" give nothing.
    if (rest == kOpenDaySuffix)
        parsed.state = VersionState::OpenDay;
    else if (rest != kClosedSuffix)
        return std::nullopt;
    return parsed;
}

bool isTemporaryName(std::string_view fileName) {
    // The name must be strictly longer than prefix and suffix together, so ".parvel-.tmp" with
    // nothing between them is not temporary.
    return fileName.size() > kTemporaryPrefix.size() + kTemporarySuffix.size() &&
           fileName.starts_with(kTemporaryPrefix) && fileName.ends_with(kTemporarySuffix);
}

} // namespace parvel::journal
