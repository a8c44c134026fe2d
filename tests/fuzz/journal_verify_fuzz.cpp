// What the journal archive check reads from outside: the digest table's file
// that a fiscal-memory save wrote (or anyone else), the names of block
// folders and version files, the folders of fiscal-memory saves it chooses
// from, a version file's bytes, and whole archives. The first byte chooses:
//   'F' a table file, 'N' a block folder name, 'V' a file name in a block
//   folder, 'S' save folders, 'A' an archive, anything else a version file's
//   content.
//
// An archive ('A') is one line per entry, "path=line" ("block/file=text" for a
// file of that line, "block/file" for an empty file, "block" for an empty
// folder), with lines for the fiscal memory:
// "Rclosing DDMMYYYY text" adds a record whose text digest is that of "text"
// plus a line feed, "D" the printer's open day, "S" a saved copy. Save folders
// ('S') are one name a line, "+M" after it for the incomplete marker, "+T"
// for the digest table.

#include "fiscalmem/fm_save_folder.h"
#include "jobs/sha1.h"
#include "journal/journal_answers.h"
#include "journal/journal_verify.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using namespace parvel::journal;

void check(bool ok) {
    if (!ok)
        std::abort();
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : parvel::sha1(bytes)) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

bool hexDigest(const std::string& text) {
    if (text.empty())
        return true;
    if (text.size() != 40)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// A folder of its own for each input, removed afterwards.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/fuzz-verify-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        check(made != nullptr);
        path_ = made;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A name that can stand as one path component.
bool usableName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

template <class Each> void eachLine(std::string_view text, Each each) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        each(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void tableFile(std::string_view bytes) {
    const DigestParse parse = parseDigestTableFile(bytes);
    if (parse.error != DigestSourceError::None) {
        check(parse.badLine >= 1);
        return;
    }
    // Only a file whose every line ended is read whole.
    check(!bytes.empty() && bytes.back() == '\n');
    // Every record found is whole: a closing, a day of eight digits, digests.
    for (std::int64_t closing = 0; closing <= parse.table.lastClosing() && closing < 64; ++closing)
        if (const DigestRecord* record = parse.table.anyOf(closing)) {
            check(record->closing == closing);
            check(record->businessDay.size() == 8);
            check(hexDigest(record->textDigest) && hexDigest(record->binaryDigest));
            const std::string& d = record->businessDay;
            check(parse.table.find(closing, d.substr(0, 2), d.substr(2, 2), d.substr(6, 2)) !=
                  nullptr);
        }
}

void blockName(std::string_view name) {
    const auto block = parseBlockFolderName(name);
    if (!block)
        return;
    check(block->closing >= 0 && block->day.size() == 2 && block->month.size() == 2 &&
          block->year2.size() == 2);
    // The download's own name for that block reads back the same.
    const auto again = blockFolderName(block->day + block->month + "20" + block->year2,
                                       std::to_string(block->closing));
    check(again.has_value());
    const auto reread = parseBlockFolderName(*again);
    check(reread && reread->closing == block->closing && reread->day == block->day &&
          reread->month == block->month && reread->year2 == block->year2);
}

void versionName(std::string_view name) {
    const auto version = parseVersionName(name);
    // No name is both a version and a temporary file.
    check(!(version && isTemporaryName(name)));
    if (!version)
        return;
    check(version->version > 0 && version->version <= kMaxVersion);
    // A name reads back only in the one form the download writes.
    check(parvel::journal::versionName(*version) == name);
}

void saveFolders(std::string_view text) {
    Scratch scratch;
    // The choice by another reading of the names.
    static const std::regex kSave("FmDownload_([0-9]{8}_[0-9]{6})(?:_([1-9][0-9]?))?");
    std::optional<std::pair<std::string, int>> best;
    std::string bestName;
    std::set<std::string> made;
    eachLine(text, [&](std::string_view line) {
        const bool marker = line.find("+M") != std::string_view::npos;
        const bool table = line.find("+T") != std::string_view::npos;
        const std::string name(line.substr(0, line.find('+')));
        if (!usableName(name) || !made.insert(name).second)
            return;
        const fs::path folder = scratch.path() / name;
        fs::create_directory(folder);
        if (marker)
            std::ofstream(folder / parvel::kFmIncompleteMarker) << "x";
        if (table)
            std::ofstream(folder / kDigestTableFile) << "NUM;FM_DGST_ZRPT;FM_DGST_SALEDATE;"
                                                        "FM_DGST_TECODE;FM_DGST_BECODE\r\n";
        std::smatch match;
        if (!marker && table && std::regex_match(name, match, kSave)) {
            const std::pair<std::string, int> key(match[1],
                                                  match[2].matched ? std::stoi(match[2]) : 0);
            if (!best || *best < key) {
                best = key;
                bestName = name;
            }
        }
    });
    const SavedDigestTable saved = readSavedDigestTable(scratch.path());
    if (!best) {
        check(saved.parse.error == DigestSourceError::Missing);
        return;
    }
    check(saved.parse.error == DigestSourceError::None);
    check(saved.file == scratch.path() / bestName / kDigestTableFile);
}

void archive(std::string_view text) {
    Scratch scratch;
    const fs::path root = scratch.path() / "archiv";
    fs::create_directory(root);
    DigestSource source;
    eachLine(text, [&](std::string_view line) {
        if (line == "D") {
            source.dayOpen = true;
        } else if (line == "S") {
            source.savedCopy = true;
        } else if (line.size() > 1 && line[0] == 'R') {
            // "Rclosing DDMMYYYY text"
            const std::string rest(line.substr(1));
            const std::size_t space = rest.find(' ');
            if (space == std::string::npos || space == 0 || space > 6 ||
                rest.find_first_not_of("0123456789") < space || rest.size() < space + 9)
                return;
            const std::string body = rest.size() > space + 10 ? rest.substr(space + 10) : "";
            source.table.add({std::stoll(rest.substr(0, space)), rest.substr(space + 1, 8),
                              hex(body + "\n"), ""});
        } else {
            const std::size_t equals = line.find('=');
            const std::string_view path = line.substr(0, equals);
            const std::size_t slash = path.find('/');
            const std::string block(path.substr(0, slash));
            if (!usableName(block))
                return;
            std::error_code error;
            fs::create_directory(root / block, error);
            if (slash == std::string_view::npos)
                return;
            const std::string file(path.substr(slash + 1));
            if (!usableName(file) || !fs::is_directory(root / block, error))
                return;
            // A journal's line ends with a line feed; without '=' the file is empty.
            std::ofstream out(root / block / file, std::ios::binary);
            if (equals != std::string_view::npos)
                out << line.substr(equals + 1) << '\n';
        }
    });
    const ArchiveScan scan = scanArchive(root);
    const VerifyReport report = verifyArchive(scan, source);
    check(!report.cancelled);
    const VerifyCounts& c = report.counts;
    check(c.agrees + c.differs + c.noRecord + c.notInCopy + c.wrongDate + c.openDay + c.superseded +
              c.unfinished + c.unreadable + c.foreign + c.leftover ==
          static_cast<int>(report.findings.size()));
    check(!report.allAgree() || (report.compared > 0 && report.failures() == 0));
    std::set<std::string> openDays;
    for (const VersionFinding& f : report.findings) {
        if (f.verdict == Verdict::Agrees)
            check(!f.digest.empty() && f.digest == f.recorded);
        if (f.verdict == Verdict::OpenDay)
            openDays.insert(f.block);
        if (f.verdict == Verdict::NotInCopy)
            check(source.savedCopy);
    }
    // At most one block is the open day, and only when it may be one.
    check(openDays.size() <= 1);
    check(openDays.empty() || source.savedCopy || source.dayOpen);
    for (const std::string& line : reportLines(report))
        for (const char ch : line)
            check(ch != '\n' && ch != '\r');
}

void versionFile(std::string_view bytes) {
    Scratch scratch;
    const fs::path path = scratch.path() / "T_0001.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    const auto digest =
        fileDigestHex(platform::ReadFolder::open(scratch.path().string()), "T_0001.txt");
    // The digest of the file is the digest of its bytes, whatever they hold.
    check(digest.has_value());
    check(*digest == hex(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0]) {
    case 'F':
        tableFile(rest);
        break;
    case 'N':
        blockName(rest);
        break;
    case 'V':
        versionName(rest);
        break;
    case 'S':
        saveFolders(rest);
        break;
    case 'A':
        archive(rest);
        break;
    default:
        versionFile(rest);
        break;
    }
    return 0;
}
