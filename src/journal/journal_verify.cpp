#include "journal/journal_verify.h"

#include "cp1250.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/regular_file.h"
#include "jobs/sha1.h"
#include "journal/version_names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvel::journal {

namespace {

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
};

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

std::string hex(const Sha1Digest& digest) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(40);
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }

private:
    int fd_;
};

// The names in an open folder, sorted; the folder's descriptor stays open.
std::vector<std::string> namesIn(int folderFd) {
    std::vector<std::string> names;
    const int copy = ::dup(folderFd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int openSubfolder(int parent, const std::string& name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

void DigestTable::add(DigestRecord record) {
    lastClosing_ = std::max(lastClosing_, record.closing);
    ++count_;
    records_.emplace(record.closing, std::move(record));
}

const DigestRecord* DigestTable::find(std::int64_t closing, std::string_view day,
                                      std::string_view month, std::string_view year2) const {
    const auto [first, last] = records_.equal_range(closing);
    const DigestRecord* any = nullptr;
    const DigestRecord* sameDay = nullptr;
    for (auto it = first; it != last; ++it) {
        const std::string& d = it->second.businessDay;
        any = &it->second;
        if (d.substr(0, 2) == day && d.substr(2, 2) == month && d.substr(6, 2) == year2)
            sameDay = &it->second;
    }
    return sameDay != nullptr ? sameDay : any;
}

DigestParse parseDigestTableFile(std::string_view bytes) {
    DigestParse parse;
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
        if (lineNumber == 1) {
            splitFields(line, ';', [&](int index, std::string_view key) {
                int* column = key == kClosingKey  ? &columns.closing
                              : key == kDayKey    ? &columns.day
                              : key == kTextKey   ? &columns.text
                              : key == kBinaryKey ? &columns.binary
                                                  : nullptr;
                if (column != nullptr && *column < 0)
                    *column = index;
                columns.count = index + 1;
            });
            if (!columns.complete()) {
                parse.error = DigestSourceError::BadHeader;
                parse.badLine = 1;
                return parse;
            }
            continue;
        }
        if (line.empty() && bytes.empty())
            break; // the line end after the last record
        values.clear();
        splitFields(line, ';', [&](int, std::string_view value) { values.push_back(value); });
        // The record's number comes first, then the header's columns after "NUM".
        if (!addRecord(parse.table, columns, values)) {
            parse.error = DigestSourceError::BadRecord;
            parse.badLine = lineNumber;
            return parse;
        }
    }
    if (lineNumber == 0) {
        parse.error = DigestSourceError::BadHeader;
        parse.badLine = 1;
    }
    return parse;
}

DigestParse readDigestTableFolder(const std::filesystem::path& folder,
                                  std::filesystem::path* usedFile) {
    std::filesystem::path file = folder / kDigestTableFile;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        // A folder that holds save folders: the newest of them (the names
        // carry the date and time, so the last by name).
        std::string newest;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(kSaveFolderPrefix) && entry.is_directory(error) && name > newest)
                newest = name;
        }
        if (!newest.empty())
            file = folder / newest / kDigestTableFile;
    }
    if (usedFile != nullptr)
        *usedFile = file;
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
    if (!read.complete) {
        parse.error = DigestSourceError::TooLarge;
        return parse;
    }
    return parseDigestTableFile(read.bytes);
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
    for (int column = 0; const char* key = buffer.columnKey(table, column); ++column) {
        const std::string_view k = key;
        int* slot = k == kClosingKey  ? &columns.closing
                    : k == kDayKey    ? &columns.day
                    : k == kTextKey   ? &columns.text
                    : k == kBinaryKey ? &columns.binary
                                      : nullptr;
        if (slot != nullptr && *slot < 0)
            *slot = column;
        columns.count = column + 1;
    }
    if (!columns.complete()) {
        parse.error = DigestSourceError::BadHeader;
        return parse;
    }
    std::vector<std::string_view> values;
    const std::int64_t records = buffer.recordCount(table);
    for (std::int64_t record = 1; record <= records; ++record) {
        values.assign(1, std::string_view()); // the record's number
        for (int field = 1; field < columns.count; ++field) {
            const char* value = buffer.value(table, record, field);
            values.emplace_back(value != nullptr ? value : "");
        }
        if (!addRecord(parse.table, columns, values)) {
            parse.error = DigestSourceError::BadRecord;
            parse.badLine = record;
            return parse;
        }
    }
    return parse;
}

std::optional<BlockName> parseBlockFolderName(std::string_view name) {
    // At least four digits of the closing, four of year and month, '.', two of the day.
    if (name.size() < 11 || name[name.size() - 3] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(0, name.size() - 3);
    const std::string_view day = name.substr(name.size() - 2);
    if (!allDigits(digits) || !allDigits(day))
        return std::nullopt;
    std::string_view closingText = digits.substr(0, digits.size() - 4);
    while (closingText.size() > 1 && closingText.front() == '0')
        closingText.remove_prefix(1);
    const auto closing = wholeNumber(closingText);
    if (!closing)
        return std::nullopt;
    BlockName block;
    block.closing = *closing;
    block.year2 = std::string(digits.substr(digits.size() - 4, 2));
    block.month = std::string(digits.substr(digits.size() - 2, 2));
    block.day = std::string(day);
    return block;
}

std::optional<std::string> fileDigestHex(int folderFd, const std::string& name) {
    // O_NONBLOCK: a FIFO under a version's name is refused, not waited on.
    Fd file(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.open())
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    Sha1 sha;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        sha.update(buffer.data(), static_cast<std::size_t>(n));
    }
    return hex(sha.finish());
}

bool VerifyReport::allAgree() const {
    if (folderMissing || blocks == 0)
        return false;
    for (const VersionFinding& finding : findings)
        if (finding.newest && finding.verdict != Verdict::Agrees && finding.verdict != Verdict::OpenDay)
            return false;
    return true;
}

VerifyReport verifyArchive(const std::filesystem::path& folder, const DigestTable& table) {
    VerifyReport report;
    const Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.open()) {
        report.folderMissing = true;
        return report;
    }
    for (const std::string& blockName : namesIn(root.get())) {
        const auto block = parseBlockFolderName(blockName);
        if (!block)
            continue;
        const Fd blockFolder(openSubfolder(root.get(), blockName));
        if (!blockFolder.open())
            continue;
        // Versions by journal, in number order.
        std::map<std::pair<int, int>, std::string> versions; // (0 T / 1 B, number) -> name
        for (const std::string& fileName : namesIn(blockFolder.get()))
            if (const auto version = parseVersionName(fileName))
                versions.emplace(std::pair(version->journal == 'T' ? 0 : 1, version->version),
                                 fileName);
        if (versions.empty())
            continue;
        ++report.blocks;
        const bool open = block->closing > table.lastClosing();
        const DigestRecord* record =
            open ? nullptr : table.find(block->closing, block->day, block->month, block->year2);
        for (const int journal : {0, 1}) {
            std::vector<VersionFinding> found;
            for (const auto& [key, fileName] : versions) {
                if (key.first != journal)
                    continue;
                VersionFinding finding;
                finding.block = blockName;
                finding.journal = journal == 0 ? 'T' : 'B';
                finding.version = key.second;
                if (record != nullptr)
                    finding.recorded = journal == 0 ? record->textDigest : record->binaryDigest;
                const auto digest = fileDigestHex(blockFolder.get(), fileName);
                if (!digest)
                    finding.verdict = Verdict::Unreadable;
                else if (open)
                    finding.verdict = Verdict::OpenDay;
                else if (finding.recorded.empty())
                    finding.verdict = Verdict::NoRecord;
                else
                    finding.verdict = *digest == finding.recorded ? Verdict::Agrees : Verdict::Differs;
                finding.digest = digest.value_or(std::string());
                found.push_back(std::move(finding));
            }
            if (found.empty())
                continue;
            found.back().newest = true;
            if (!open)
                ++report.closedBlocks;
            const VersionFinding& newest = found.back();
            if (newest.verdict == Verdict::Differs) {
                const auto agreeing =
                    std::find_if(found.rbegin() + 1, found.rend(),
                                 [](const VersionFinding& f) { return f.verdict == Verdict::Agrees; });
                if (agreeing != found.rend())
                    report.tampering.push_back(
                        {blockName, newest.journal, agreeing->version, newest.version});
            }
            for (VersionFinding& finding : found) {
                switch (finding.verdict) {
                case Verdict::Agrees:
                    ++report.counts.agrees;
                    break;
                case Verdict::Differs:
                    ++report.counts.differs;
                    break;
                case Verdict::NoRecord:
                    ++report.counts.noRecord;
                    break;
                case Verdict::OpenDay:
                    ++report.counts.openDay;
                    break;
                case Verdict::Unreadable:
                    ++report.counts.unreadable;
                    break;
                }
                report.findings.push_back(std::move(finding));
            }
        }
    }
    return report;
}

std::string verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Agrees:
        return cpText("zhoduje sa s fiškálnou pamäťou");
    case Verdict::Differs:
        return cpText("nezhoduje sa s fiškálnou pamäťou");
    case Verdict::NoRecord:
        return cpText("vo fiškálnej pamäti nie je záznam");
    case Verdict::OpenDay:
        return cpText("otvorený deň, kód ešte nie je");
    case Verdict::Unreadable:
        return cpText("súbor sa nedá prečítať");
    }
    return {};
}

namespace {
std::string versionFile(char journal, int version) {
    std::string number = std::to_string(version);
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), '0');
    return std::string(1, journal) + "_" + number + ".txt";
}
} // namespace

std::string findingText(const VersionFinding& finding) {
    // The folder name is the archive's own (digits and a dot), safe as it is.
    return finding.block + "/" + versionFile(finding.journal, finding.version) + ": " +
           verdictText(finding.verdict);
}

std::string tamperingText(const Tampering& t) {
    return t.block + "/" + std::string(1, t.journal) + ": " +
           utf8ToCp1250("žurnál v Tervo sa zmenil po prvom stiahnutí (verzia " +
                        std::to_string(t.agreeingVersion) +
                        " sa zhoduje s fiškálnou pamäťou, najnovšia verzia " +
                        std::to_string(t.newestVersion) + " nie)");
}

std::string countsText(const VerifyReport& report) {
    const VerifyCounts& c = report.counts;
    return utf8ToCp1250("Bloky: " + std::to_string(report.blocks) +
                        ", zhoduje sa: " + std::to_string(c.agrees) +
                        ", nezhoduje sa: " + std::to_string(c.differs) +
                        ", bez záznamu: " + std::to_string(c.noRecord) +
                        ", otvorený deň: " + std::to_string(c.openDay) +
                        ", nečitateľné: " + std::to_string(c.unreadable));
}

std::string digestSourceErrorText(const DigestParse& parse) {
    const std::string line = std::to_string(parse.badLine);
    switch (parse.error) {
    case DigestSourceError::None:
        return {};
    case DigestSourceError::Missing:
        return cpText("Tabuľka kontrolných kódov žurnálov (FP_FMTI_DIGEST.txt) sa nenašla.");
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
    }
    return {};
}

std::vector<std::string> reportLines(const VerifyReport& report) {
    std::vector<std::string> lines;
    if (report.folderMissing) {
        lines.emplace_back(cpText("Adresár archívu sa nedá otvoriť."));
        return lines;
    }
    for (const VersionFinding& finding : report.findings)
        lines.push_back(findingText(finding));
    for (const Tampering& t : report.tampering)
        lines.push_back(tamperingText(t));
    if (report.blocks == 0)
        lines.emplace_back(cpText("V adresári nie je žiadny blok žurnálu."));
    lines.push_back(countsText(report));
    return lines;
}

} // namespace parvel::journal
