/*
 * Builds a DigestTable of fiscal-memory table 6 from one of two sources: the text of the table's
 * file, or the read job's FmRecordBuffer. Both readers locate the four needed columns by key
 * through Columns. Both pass each record's values through addRecord, which checks every value and
 * stops at the first bad one with its line. readSavedDigestTable decides which file to read: the
 * given folder, or the newest suitable save folder beneath it. It names the saves that were passed
 * over. The two error-text functions turn a DigestParse or a SavedDigestTable into a CP1250
 * message.
 */
#include "journal/digest_table.h"

#include "cp1250.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_save_folder.h"
#include "jobs/regular_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace parvel::journal {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClosingKey = "FM_DGST_ZRPT";
constexpr std::string_view kDayKey = "FM_DGST_SALEDATE";
constexpr std::string_view kTextKey = "FM_DGST_TECODE";
constexpr std::string_view kBinaryKey = "FM_DGST_BECODE";
constexpr std::string_view kSaveFolderPrefix = "FmDownload_";

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    // With at most 18 digits the value stays below the int64_t maximum of about 9.22e18, so
    // from_chars cannot overflow here.
    if (!allDigits(text) || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A digest as 40 hexadecimal digits in upper case; nothing for anything else.
// An empty value is a journal without a block that day.
std::optional<std::string> digestValue(std::string_view text) {
    if (text.empty())
        return std::string();
    if (text.size() != 40)
        return std::nullopt;
    // Lower-case digits are accepted and folded, so "ab12…" is stored as "AB12…", which keeps
    // comparisons with upper-case digests exact.
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    }
    return upper;
}

// "DD.MM.YYYY" as DDMMYYYY.
std::optional<std::string> dottedDay(std::string_view text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.')
        return std::nullopt;
    std::string day;
    // "15.03.2024" becomes "15032024". Only digits are checked here, not the ranges of day, month
    // or year.
    day.append(text.substr(0, 2)).append(text.substr(3, 2)).append(text.substr(6, 4));
    if (!allDigits(day))
        return std::nullopt;
    return day;
}

// Where each needed column stands (0-based among the ';'-separated fields).
struct Columns {
    int closing = -1;
    int day = -1;
    int text = -1;
    int binary = -1;
    int count = 0;
    bool complete() const { return closing >= 0 && day >= 0 && text >= 0 && binary >= 0; }
    void take(int index, std::string_view key) {
        // Keys that are not needed are skipped. For a key that appears twice, the first column
        // wins because a set column is never overwritten.
        int* column = key == kClosingKey  ? &closing
                      : key == kDayKey    ? &day
                      : key == kTextKey   ? &text
                      : key == kBinaryKey ? &binary
                                          : nullptr;
        if (column != nullptr && *column < 0)
            *column = index;
        // After the whole header has passed, count is the number of header fields, and each record
        // must have at least that many values.
        count = index + 1;
    }
};

// Each separator starts a new field, so an empty line yields one empty field and "a;;b;" yields
// four fields, the last ones empty.
template <class Each> void splitFields(std::string_view line, char separator, Each each) {
    for (int index = 0;; ++index) {
        const std::size_t end = line.find(separator);
        each(index, line.substr(0, end));
        if (end == std::string_view::npos)
            return;
        line.remove_prefix(end + 1);
    }
}

// One record from its values in column order; false when one is no value.
bool addRecord(DigestTable& table, const Columns& columns,
               const std::vector<std::string_view>& values) {
    // Values beyond the header's count are ignored; too few make the record bad. This includes a
    // blank line inside the file, which gives a single empty value.
    if (static_cast<int>(values.size()) < columns.count)
        return false;
    const auto closing = wholeNumber(values[static_cast<std::size_t>(columns.closing)]);
    const auto day = dottedDay(values[static_cast<std::size_t>(columns.day)]);
    const auto text = digestValue(values[static_cast<std::size_t>(columns.text)]);
    const auto binary = digestValue(values[static_cast<std::size_t>(columns.binary)]);
    if (!closing || !day || !text || !binary)
        return false;
    table.add({*closing, *day, *text, *binary});
    return true;
}

// "FmDownload_YYYYMMDD_HHMMSS" with the save's "_N" (1 to 99) when that
// second's name was taken: the stamp and N, to order the saves by.
std::optional<std::pair<std::string, int>> saveStamp(std::string_view name) {
    // "FmDownload_20151208_125752_7" gives ("20151208_125752", 7), and without a suffix N is 0.
    // "_07", "_0" and "_100" are refused by the checks below.
    if (!name.starts_with(kSaveFolderPrefix))
        return std::nullopt;
    name.remove_prefix(kSaveFolderPrefix.size());
    if (name.size() < 15 || name[8] != '_' || !allDigits(name.substr(0, 8)) ||
        !allDigits(name.substr(9, 6)))
        return std::nullopt;
    const std::string stamp(name.substr(0, 15));
    name.remove_prefix(15);
    if (name.empty())
        return std::pair(stamp, 0);
    if (name.size() < 2 || name.size() > 3 || name[0] != '_' || name[1] == '0')
        return std::nullopt;
    const auto suffix = wholeNumber(name.substr(1));
    if (!suffix)
        return std::nullopt;
    return std::pair(stamp, static_cast<int>(*suffix));
}

bool named(const fs::path& path) {
    std::error_code error;
    // symlink_status is used so that a symbolic link counts as present even when its target does
    // not exist, and the link itself is never followed.
    return fs::exists(fs::symlink_status(path, error));
}

DigestParse readTableFile(const fs::path& file) {
    DigestParse parse;
    const FileRead read = readRegularFile(file, kMaxDigestFileSize);
    switch (read.status) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::Missing:
        parse.error = DigestSourceError::Missing;
        return parse;
    case FileReadStatus::NotRegular:
    case FileReadStatus::Unreadable:
        parse.error = DigestSourceError::Unreadable;
        return parse;
    }
    // readRegularFile stops at kMaxDigestFileSize, so an incomplete read means the file is larger
    // than the limit.
    if (!read.complete) {
        parse.error = DigestSourceError::TooLarge;
        return parse;
    }
    return parseDigestTableFile(read.bytes);
}

} // namespace

void DigestTable::add(DigestRecord record) {
    // lastClosing_ starts at 0, so a table of only closing 0 and an empty table report the same
    // value.
    lastClosing_ = std::max(lastClosing_, record.closing);
    // A multimap keeps several records with the same closing number, and find tells them apart by
    // day.
    records_.emplace(record.closing, std::move(record));
}

const DigestRecord* DigestTable::find(std::int64_t closing, std::string_view day,
                                      std::string_view month, std::string_view year2) const {
    const auto [first, last] = records_.equal_range(closing);
    for (auto it = first; it != last; ++it) {
        const std::string& d = it->second.businessDay;
        // businessDay is DDMMYYYY, so "15032024" matches day "15", month "03" and year2 "24"
        // (positions 6 and 7).
        if (d.substr(0, 2) == day && d.substr(2, 2) == month && d.substr(6, 2) == year2)
            return &it->second;
    }
    return nullptr;
}

const DigestRecord* DigestTable::anyOf(std::int64_t closing) const {
    const auto it = records_.find(closing);
    return it != records_.end() ? &it->second : nullptr;
}

DigestParse parseDigestTableFile(std::string_view bytes) {
    DigestParse parse;
    if (bytes.empty()) {
        parse.error = DigestSourceError::BadHeader;
        parse.badLine = 1;
        return parse;
    }
    Columns columns;
    std::vector<std::string_view> values;
    std::int64_t lineNumber = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++lineNumber;
        // Only one empty line, and only as the file's very last line, is tolerated. For example,
        // "H\nR\n\n" stops here, while an empty line in the middle reaches addRecord and fails.
        if (line.empty() && bytes.empty() && lineNumber > 1 && end != std::string_view::npos)
            break; // an empty line after the last record
        if (lineNumber == 1) {
            splitFields(line, ';',
                        [&](int index, std::string_view key) { columns.take(index, key); });
            if (!columns.complete()) {
                parse.error = DigestSourceError::BadHeader;
                parse.badLine = 1;
                return parse;
            }
        } else {
            values.clear();
            splitFields(line, ';', [&](int, std::string_view value) { values.push_back(value); });
            // The record's number comes first, then the header's columns after "NUM".
            if (!addRecord(parse.table, columns, values)) {
                parse.error = DigestSourceError::BadRecord;
                parse.badLine = lineNumber;
                return parse;
            }
        }
        // The save ends every line: a last line without its end was cut off,
        // and a record cut off after a whole column would still read as one.
        if (end == std::string_view::npos) {
            parse.error = DigestSourceError::CutShort;
            parse.badLine = lineNumber;
            return parse;
        }
    }
    return parse;
}

DigestParse digestTableFrom(const FmRecordBuffer& buffer) {
    DigestParse parse;
    const int table = buffer.findTable(kDigestTableKey);
    if (table < 0) {
        parse.error = DigestSourceError::Missing;
        return parse;
    }
    Columns columns;
    // Column 0 is "NUM"; value n of a record stands under column n.
    for (int column = 0; const char* key = buffer.columnKey(table, column); ++column)
        columns.take(column, key);
    if (!columns.complete()) {
        parse.error = DigestSourceError::BadHeader;
        return parse;
    }
    std::vector<std::string_view> values;
    const std::int64_t records = buffer.recordCount(table);
    for (std::int64_t record = 1; record <= records; ++record) {
        // Slot 0 is left empty, so that value n sits at index n just as in a file line. A missing
        // value becomes "", which is a valid empty digest but an invalid closing or day.
        values.assign(1, std::string_view()); // the record's number
        for (int field = 1; field < columns.count; ++field) {
            const char* value = buffer.value(table, record, field);
            values.emplace_back(value != nullptr ? value : "");
        }
        if (!addRecord(parse.table, columns, values)) {
            parse.error = DigestSourceError::BadRecord;
            // Here badLine is the 1-based record number, not a file line. A BadHeader from the
            // buffer leaves badLine at 0.
            parse.badLine = record;
            return parse;
        }
    }
    return parse;
}

SavedDigestTable readSavedDigestTable(const fs::path& folder) {
    SavedDigestTable saved;
    // The chosen folder is a save of its own.
    if (named(folder / kFmIncompleteMarker)) {
        saved.parse.error = DigestSourceError::Incomplete;
        saved.passedOver = folder.filename().string();
        return saved;
    }
    if (named(folder / kDigestTableFile)) {
        saved.file = folder / kDigestTableFile;
        saved.parse = readTableFile(saved.file);
        return saved;
    }
    // A folder of saves: the newest first.
    std::vector<std::pair<std::pair<std::string, int>, std::string>> saves;
    std::error_code error;
    // An error while listing stops the scan without a report, and only the saves collected up to
    // then are considered.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto stamp = saveStamp(name);
        // Only real directories with a valid save name count, and links to directories are
        // skipped.
        if (stamp && it->symlink_status(error).type() == fs::file_type::directory)
            saves.emplace_back(*stamp, name);
    }
    // Pairs compare by stamp text, then by suffix. Descending order therefore puts the newest
    // second first, and within one second the highest "_N" first.
    std::sort(saves.begin(), saves.end(), [](const auto& a, const auto& b) { return a > b; });
    constexpr int kNamedSaves = 5;
    int passed = 0;
    for (const auto& [stamp, name] : saves) {
        const fs::path save = folder / name;
        const char* why = nullptr;
        if (named(save / kFmIncompleteMarker))
            why = "neúplné uloženie";
        else if (!named(save / kDigestTableFile))
            why = "bez tabuľky FP_FMTI_DIGEST.txt";
        if (why == nullptr) {
            saved.file = save / kDigestTableFile;
            saved.parse = readTableFile(saved.file);
            return saved;
        }
        // A few are reason enough; a message has room for no more.
        if (++passed > kNamedSaves)
            continue;
        if (!saved.passedOver.empty())
            saved.passedOver += "; ";
        saved.passedOver += name + " (" + utf8ToCp1250(why) + ")";
    }
    // For example, 8 skipped saves name the first 5 and then append a count of 3.
    if (passed > kNamedSaves)
        saved.passedOver += cpText(" a ďalšie (") + std::to_string(passed - kNamedSaves) + ")";
    // Even when saves were found and named, none could be read, so the result is Missing, together
    // with the list.
    saved.parse.error = DigestSourceError::Missing;
    return saved;
}

std::string digestSourceErrorText(const DigestParse& parse) {
    // The line text is built for every error but is used only by BadRecord and CutShort.
    const std::string line = std::to_string(parse.badLine);
    switch (parse.error) {
    case DigestSourceError::None:
        return {};
    case DigestSourceError::Missing:
        return cpText("Tabuľka kontrolných kódov žurnálov (FP_FMTI_DIGEST.txt) sa nenašla.");
    case DigestSourceError::Incomplete:
        return cpText("Uloženie fiškálnej pamäte v tomto adresári nie je úplné (NEUPLNE.txt).");
    case DigestSourceError::Unreadable:
        return cpText("Tabuľka kontrolných kódov žurnálov sa nedá prečítať.");
    case DigestSourceError::TooLarge:
        return cpText("Tabuľka kontrolných kódov žurnálov je príliš veľká.");
    case DigestSourceError::BadHeader:
        return cpText("Tabuľka kontrolných kódov žurnálov nemá stĺpce FM_DGST_ZRPT, "
                      "FM_DGST_SALEDATE, FM_DGST_TECODE a FM_DGST_BECODE.");
    case DigestSourceError::BadRecord:
        return utf8ToCp1250("Tabuľka kontrolných kódov žurnálov má chybný záznam (riadok " + line +
                            ").");
    case DigestSourceError::CutShort:
        return utf8ToCp1250("Tabuľka kontrolných kódov žurnálov je odrezaná (riadok " + line +
                            " nemá koniec riadku).");
    }
    return {};
}

std::string savedDigestTableErrorText(const SavedDigestTable& saved) {
    std::string text = digestSourceErrorText(saved.parse);
    // Only Missing appends the skipped saves. An Incomplete result carries the folder's name in
    // passedOver, but it is not added here.
    if (saved.parse.error == DigestSourceError::Missing && !saved.passedOver.empty())
        text += cpText(" Žiadne úplné uloženie fiškálnej pamäte s touto tabuľkou: ") +
                saved.passedOver + ".";
    // Every error except Unreadable ends with the advice to save again.
    if (saved.parse.error != DigestSourceError::None &&
        saved.parse.error != DigestSourceError::Unreadable)
        text += cpText(" Uložte fiškálnu pamäť znova.");
    return text;
}

} // namespace parvel::journal
