/*
 * Checks a journal archive against the fiscal memory in two passes. scanArchive lists the archive
 * folder and each block folder by name, kind and size without reading any file. verifyArchive then
 * picks at most one block that may be the open day and hands every scanned block to Check. Check
 * sorts a block's entries into version lists per journal and findings for everything else, decides
 * the block's state from the digest table, and hashes each version through Reader. Reader keeps
 * one buffer, the running byte and file counts, and a cancellation flag that stays set, for the
 * whole run.
 */
#include "journal/journal_verify.h"

#include "cp1250.h"
#include "jobs/sha1.h"
#include "journal/journal_answers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <tuple>

namespace parvel::journal {

namespace {

using platform::EntryKind;
using platform::ReadFile;
using platform::ReadFolder;

// Size of the shared hashing buffer; isStartOf also reads into it, at most 4096 bytes at a time,
// so it must stay at least that large.
constexpr std::size_t kChunk = 64 * 1024;

// An empty text is not all digits, so an empty closing, year, month or day rejects the name.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Two upper-case hex digits per byte, high nibble first: 0x3A gives "3A". The result is compared
// as a string with the recorded digest, so the case of its letters matters.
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

// A name from the disk as the report may show it: anything but printable
// ASCII (a line feed that would forge a line of the report, bytes of another
// encoding) becomes '?'.
std::string shownName(std::string_view name) {
    // The name is copied, so the scanned name stays untouched for parsing and opening.
    std::string shown(name);
    // With a signed char, bytes from 0x80 up are negative and fail the first test; with an
    // unsigned char they fail the second. Either way they become '?'.
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return shown;
}

// Reads files through one buffer, reporting the bytes as they pass and
// stopping when asked to.
class Reader {
public:
    // Keeps a reference to progress, which must outlive the Reader; the 64 KiB buffer is on the
    // heap.
    explicit Reader(const VerifyProgress& progress)
        : progress_(progress), buffer_(std::make_unique<std::array<char, kChunk>>()) {}

    bool cancelled() const { return cancelled_; }

    // The file's digest; nothing when it cannot be read (or the check was cancelled).
    std::optional<std::string> digest(const ReadFolder& folder, const std::string& name) {
        // A file that cannot be opened gives nothing, as a read error does; judge checks
        // cancelled() first to tell a stop from an unreadable file.
        ReadFile file = ReadFile::open(folder, name);
        if (!file.isOpen())
            return std::nullopt;
        Sha1 sha;
        for (;;) {
            // Cancellation is checked before each chunk, so a stop takes effect within one
            // buffer's worth of reading.
            if (stopRequested())
                return std::nullopt;
            // A negative count is a read error, zero the end of the file.
            const std::ptrdiff_t n = file.read(buffer_->data(), buffer_->size());
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            // Each chunk adds to the archive-wide byte count and reports it at once.
            sha.update(buffer_->data(), static_cast<std::size_t>(n));
            bytes_ += static_cast<std::uint64_t>(n);
            report();
        }
        return hex(sha.finish());
    }

    // Whether the file `start` holds the first bytes of `whole`.
    bool isStartOf(const ReadFolder& folder, const std::string& start, const std::string& whole) {
        // Compares `start` in chunks of up to 4096 bytes with the same number of bytes of `whole`.
        // An empty `start` is the start of anything, and `whole` may be longer. Bytes read here
        // are not added to the progress.
        ReadFile a = ReadFile::open(folder, start);
        ReadFile b = ReadFile::open(folder, whole);
        if (!a.isOpen() || !b.isOpen())
            return false;
        std::array<char, 4096> other;
        for (;;) {
            if (stopRequested())
                return false;
            const std::ptrdiff_t n = a.read(other.data(), other.size());
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            std::ptrdiff_t got = 0;
            // A read of `whole` may return fewer bytes than asked for, so it loops until the chunk
            // is filled; if `whole` ends first, `start` is longer and is not its start.
            while (got < n) {
                const std::ptrdiff_t m =
                    b.read(buffer_->data() + got, static_cast<std::size_t>(n - got));
                if (m <= 0)
                    return false;
                got += m;
            }
            if (!std::equal(other.data(), other.data() + n, buffer_->data()))
                return false;
        }
    }

    // Called once per version whose hashing finished, readable or not.
    void fileDone() {
        ++files_;
        report();
    }

private:
    // Once the callback asks to stop, the flag stays set and the callback is not asked again; an
    // empty callback never stops.
    bool stopRequested() {
        if (!cancelled_ && progress_.cancelled && progress_.cancelled())
            cancelled_ = true;
        return cancelled_;
    }
    // The advanced callback is optional.
    void report() {
        if (progress_.advanced)
            progress_.advanced(bytes_, files_);
    }

    const VerifyProgress& progress_;
    std::unique_ptr<std::array<char, kChunk>> buffer_;
    std::uint64_t bytes_ = 0;
    std::uint32_t files_ = 0;
    bool cancelled_ = false;
};

// What the fiscal memory says of a block as a whole.
enum class BlockState { Closed, WrongDate, OpenDay, NotInCopy, NoRecord };

// The block that may be the open business day: the newest of the archive.
const ScannedBlock* newestBlock(const std::vector<const ScannedBlock*>& blocks) {
    // Orders by closing, then by year, month and day as two-digit strings, which compare like
    // numbers. A tie keeps the earlier block; an empty list gives nullptr.
    const ScannedBlock* newest = nullptr;
    auto key = [](const ScannedBlock& b) {
        return std::tie(b.block.closing, b.block.year2, b.block.month, b.block.day);
    };
    for (const ScannedBlock* b : blocks)
        if (newest == nullptr || key(*newest) < key(*b))
            newest = b;
    return newest;
}

// A version file of one journal: its parsed name, its name on disk, and the finding judge fills
// in.
struct Version {
    VersionName name;
    std::string file;
    VersionFinding finding;
};

// Keeps one counter per verdict in step with the findings that add() appends.
void count(VerifyCounts& c, Verdict verdict) {
    switch (verdict) {
    case Verdict::Agrees:
        ++c.agrees;
        break;
    case Verdict::Differs:
        ++c.differs;
        break;
    case Verdict::NoRecord:
        ++c.noRecord;
        break;
    case Verdict::NotInCopy:
        ++c.notInCopy;
        break;
    case Verdict::WrongDate:
        ++c.wrongDate;
        break;
    case Verdict::OpenDay:
        ++c.openDay;
        break;
    case Verdict::Superseded:
        ++c.superseded;
        break;
    case Verdict::Unfinished:
        ++c.unfinished;
        break;
    case Verdict::Unreadable:
        ++c.unreadable;
        break;
    case Verdict::Foreign:
        ++c.foreign;
        break;
    case Verdict::Leftover:
        ++c.leftover;
        break;
    }
}

// Judges one block at a time into the shared report. The Reader lives as long as the Check, so
// progress counts run over the whole archive.
class Check {
public:
    Check(const DigestSource& source, const VerifyProgress& progress, VerifyReport& report)
        : source_(source), reader_(progress), report_(report) {}

    bool cancelled() const { return reader_.cancelled(); }

    // Nonempty version files go into per-journal lists. A version name on anything but a file is
    // Unreadable, a temporary file is Leftover, any other name is Foreign.
    void block(const ScannedBlock& scanned, const ScannedBlock* openDay, const ReadFolder& root) {
        std::vector<VersionFinding> others;
        std::map<char, std::vector<Version>> versions;
        auto other = [&](const ScannedFile* file, Verdict verdict) {
            VersionFinding f;
            f.block = scanned.name;
            f.file = file != nullptr ? shownName(file->name) : std::string();
            f.verdict = verdict;
            if (file != nullptr)
                if (const auto name = parseVersionName(file->name)) {
                    f.journal = name->journal;
                    f.version = name->version;
                    f.openDayName = name->state == VersionState::OpenDay;
                }
            others.push_back(std::move(f));
        };
        // A block name on a non-folder, or a folder that cannot be listed, gets one finding with
        // an empty file name for the folder itself.
        if (!scanned.folder)
            other(nullptr, Verdict::Foreign);
        else if (scanned.unreadable)
            other(nullptr, Verdict::Unreadable);
        for (const ScannedFile& file : scanned.files) {
            const auto name = parseVersionName(file.name);
            if (name && file.kind == EntryKind::File) {
                if (file.size > 0) // an empty one is a reservation, not a version
                    versions[name->journal].push_back({*name, file.name, {}});
            } else if (name) {
                other(&file, Verdict::Unreadable);
            } else if (isTemporaryName(file.name) && file.kind == EntryKind::File) {
                other(&file, Verdict::Leftover);
            } else {
                other(&file, Verdict::Foreign);
            }
        }
        // A folder holding only empty reservations produces no finding and is not counted among
        // the blocks.
        if (versions.empty() && others.empty())
            return;
        ++report_.blocks;

        const ReadFolder folder =
            scanned.folder && !scanned.unreadable ? root.sub(scanned.name) : ReadFolder();
        // T before B gives the report's order of findings; a journal without versions adds
        // nothing.
        for (const char journal : {'T', 'B'}) {
            std::vector<Version>& list = versions[journal];
            if (list.empty())
                continue;
            // Versions 1 open, 1 closed and 2 closed sort as (1,false), (1,true), (2,true); the
            // last one is the highest, which judge marks newest.
            std::sort(list.begin(), list.end(), [](const Version& a, const Version& b) {
                // At one number the closed version comes after the open day's it replaced.
                return std::pair(a.name.version, a.name.state == VersionState::Closed) <
                       std::pair(b.name.version, b.name.state == VersionState::Closed);
            });
            ++report_.journalBlocks;
            judge(scanned, stateOf(scanned, openDay, journal), journal, list, folder);
            // On a stop, this journal's findings and the block's other findings are dropped; T
            // findings already added stay.
            if (cancelled())
                return;
            for (Version& v : list)
                add(std::move(v.finding));
        }
        for (VersionFinding& f : others)
            add(std::move(f));
    }

private:
    // The order of the tests decides. For "00122403.15" (closing 12): a record of closing 12 on
    // 15.03.24 makes it Closed, a record of 12 on any other day WrongDate. Only then is the open
    // day considered, then a saved copy's range.
    BlockState stateOf(const ScannedBlock& scanned, const ScannedBlock* openDay,
                       char journal) const {
        const BlockName& b = scanned.block;
        if (source_.table.find(b.closing, b.day, b.month, b.year2) != nullptr)
            return BlockState::Closed;
        if (source_.table.anyOf(b.closing) != nullptr)
            return BlockState::WrongDate;
        // Only the block verifyArchive chose can be the open day. A saved copy accepts it without
        // the printer's word.
        if (&scanned == openDay &&
            (source_.savedCopy || source_.dayOpen || printerHasOpen(b, journal)))
            return BlockState::OpenDay;
        if (source_.savedCopy && b.closing > source_.table.lastClosing())
            return BlockState::NotInCopy;
        return BlockState::NoRecord;
    }

    // The printer reports this block as the last of the journal.
    bool printerHasOpen(const BlockName& b, char journal) const {
        // The printer's day is DDMMYYYY: "15032024" matches day "15", month "03" and year "24"
        // from offsets 0, 2 and 6. Any length but 8 never matches.
        return std::any_of(
            source_.lastBlocks.begin(), source_.lastBlocks.end(), [&](const PrinterBlock& last) {
                return last.journal == journal && last.closing == b.closing &&
                       last.day.size() == 8 && last.day.substr(0, 2) == b.day &&
                       last.day.substr(2, 2) == b.month && last.day.substr(6, 2) == b.year2;
            });
    }

    // The first pass hashes every version and gives it a verdict from the block's state. For a
    // closed block with a record, a second pass settles open-day snapshots and lists each version
    // that differs beside the newest agreeing one.
    void judge(const ScannedBlock& scanned, BlockState state, char journal,
               std::vector<Version>& list, const ReadFolder& folder) {
        const BlockName& b = scanned.block;
        const DigestRecord* record = state == BlockState::Closed
                                         ? source_.table.find(b.closing, b.day, b.month, b.year2)
                                         : nullptr;
        // Empty unless the block is Closed; the journal picks the text or the binary digest.
        const std::string recorded =
            record == nullptr ? std::string()
                              : (journal == 'T' ? record->textDigest : record->binaryDigest);
        bool anyRead = false;
        for (Version& v : list) {
            VersionFinding& f = v.finding;
            f.block = scanned.name;
            f.file = v.file;
            f.journal = journal;
            f.version = v.name.version;
            f.openDayName = v.name.state == VersionState::OpenDay;
            f.recorded = recorded;
            // A stop during hashing is tested before anything else, so a cancelled file is not
            // reported as Unreadable.
            const auto digest = reader_.digest(folder, v.file);
            if (cancelled())
                return;
            reader_.fileDone();
            f.digest = digest.value_or(std::string());
            if (!digest) {
                f.verdict = Verdict::Unreadable;
                continue;
            }
            anyRead = true;
            switch (state) {
            case BlockState::Closed:
                // A mismatch on a closed-named version is Differs at once; an open-day name waits
                // for the second pass.
                f.verdict = recorded.empty()      ? Verdict::NoRecord
                            : *digest == recorded ? Verdict::Agrees
                            : f.openDayName       ? Verdict::Unfinished // settled below
                                                  : Verdict::Differs;
                break;
            case BlockState::WrongDate:
                f.verdict = Verdict::WrongDate;
                // Not null: stateOf returns WrongDate only when anyOf found a record.
                f.recordedDay = source_.table.anyOf(b.closing)->businessDay;
                break;
            case BlockState::OpenDay:
                f.verdict = Verdict::OpenDay;
                break;
            case BlockState::NotInCopy:
                f.verdict = Verdict::NotInCopy;
                break;
            case BlockState::NoRecord:
                f.verdict = Verdict::NoRecord;
                break;
            }
        }
        // The list is not empty here, since block() skips empty ones.
        list.back().finding.newest = true;
        // Without a record, or with no version read, there is nothing to compare, and the block
        // does not count as compared.
        if (state != BlockState::Closed || recorded.empty() || !anyRead)
            return;
        ++report_.compared;
        // The newest version that agrees, to name beside those that do not.
        const Version* agreeing = nullptr;
        // The loop keeps the last match, so with versions 1 and 3 agreeing, version 3 is named.
        for (const Version& v : list)
            if (v.finding.verdict == Verdict::Agrees)
                agreeing = &v;
        // With no agreeing version, Unfinished stays Unfinished, which fails, and no Tampering
        // entry is made.
        if (agreeing == nullptr)
            return;
        for (Version& v : list) {
            VersionFinding& f = v.finding;
            if (f.verdict == Verdict::Unfinished) {
                // The open day's snapshot: fine when the closed block carries on from it.
                bool start = false;
                // Tries the agreeing versions in order, and no file is read again once one of them
                // starts with the snapshot.
                for (const Version& w : list)
                    if (w.finding.verdict == Verdict::Agrees && !start) {
                        start = reader_.isStartOf(folder, v.file, w.file);
                        if (cancelled())
                            return;
                    }
                // A 100-byte open-day file whose bytes are the first 100 of an agreeing closed
                // version is Superseded; otherwise it is Differs.
                f.verdict = start ? Verdict::Superseded : Verdict::Differs;
            }
            // Each Differs, whether from the first pass or from a snapshot above, is paired with
            // the agreeing version.
            if (f.verdict == Verdict::Differs)
                report_.tampering.push_back(
                    {scanned.name, journal, agreeing->name.version, v.name.version});
        }
    }

    // Counts and findings grow together, so the counts match the findings list.
    void add(VersionFinding finding) {
        count(report_.counts, finding.verdict);
        report_.findings.push_back(std::move(finding));
    }

    const DigestSource& source_;
    Reader reader_;
    VerifyReport& report_;
};

} // namespace

// Reads "00122403.15" as digits "00122403" and day "15": year "24", month "03", closing text
// "0012". The minimum of 11 characters leaves at least four closing digits.
std::optional<BlockName> parseBlockFolderName(std::string_view name) {
    // At least four digits of the closing, four of year and month, '.', two of the day.
    if (name.size() < 11 || name[name.size() - 3] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(0, name.size() - 3);
    const std::string_view day = name.substr(name.size() - 2);
    if (!allDigits(digits) || !allDigits(day))
        return std::nullopt;
    std::string_view closingText = digits.substr(0, digits.size() - 4);
    // Leading zeros go down to one digit, so "0000" reads as 0. The 18-digit limit keeps the
    // number within std::int64_t, so from_chars cannot overflow.
    while (closingText.size() > 1 && closingText.front() == '0')
        closingText.remove_prefix(1);
    if (closingText.size() > 18)
        return std::nullopt;
    BlockName block;
    std::from_chars(closingText.data(), closingText.data() + closingText.size(), block.closing);
    block.year2 = std::string(digits.substr(digits.size() - 4, 2));
    block.month = std::string(digits.substr(digits.size() - 2, 2));
    block.day = std::string(day);
    return block;
}

// Names that are no block name are skipped. Bytes and files are summed only for nonempty
// version-named files in the block's own folder, the files verifyArchive will hash.
ArchiveScan scanArchive(const std::filesystem::path& folder) {
    ArchiveScan scan;
    scan.folder = folder;
    const ReadFolder root = ReadFolder::open(folder.string());
    std::vector<platform::FolderEntry> entries;
    // A missing folder and one that cannot be opened or listed are told apart by the folder's
    // status.
    if (!root.isOpen() || !root.entries(entries)) {
        scan.problem = root.status() == platform::FolderStatus::Missing
                           ? ArchiveProblem::Missing
                           : ArchiveProblem::Unreadable;
        return scan;
    }
    for (const platform::FolderEntry& entry : entries) {
        const auto block = parseBlockFolderName(entry.name);
        if (!block)
            continue;
        ScannedBlock scanned;
        scanned.name = entry.name;
        scanned.block = *block;
        // Only the name the download itself gives that block is the block:
        // "000122403.15" would be a second folder of block 12.
        const auto own = blockFolderName(block->day + block->month + "20" + block->year2,
                                         std::to_string(block->closing));
        // A block name on a file, a link or a differently padded folder keeps folder false, and
        // block() reports it Foreign.
        scanned.folder = entry.kind == EntryKind::Folder && own == entry.name;
        if (scanned.folder) {
            const ReadFolder sub = root.sub(entry.name);
            std::vector<platform::FolderEntry> files;
            scanned.unreadable = !sub.isOpen() || !sub.entries(files);
            for (platform::FolderEntry& file : files) {
                if (file.kind == EntryKind::File && file.size > 0 && parseVersionName(file.name)) {
                    scan.bytes += file.size;
                    ++scan.files;
                }
                scanned.files.push_back({std::move(file.name), file.kind, file.size});
            }
        }
        scan.blocks.push_back(std::move(scanned));
    }
    // NoBlock only when no entry parses as a block name; a non-folder block name still counts as a
    // block.
    if (scan.blocks.empty())
        scan.problem = ArchiveProblem::NoBlock;
    return scan;
}

// The texts are converted to CP1250; None has no text.
std::string archiveProblemText(ArchiveProblem problem) {
    switch (problem) {
    case ArchiveProblem::None:
        return {};
    case ArchiveProblem::Missing:
        return cpText("Adresár archívu neexistuje.");
    case ArchiveProblem::Unreadable:
        return cpText("Adresár archívu sa nedá otvoriť.");
    case ArchiveProblem::NoBlock:
        return cpText("V adresári nie je žiadny blok žurnálu.");
    }
    return {};
}

// Only these four verdicts pass. Unfinished, NotInCopy, Leftover-free foreign names and every
// other verdict fail.
bool failsCheck(Verdict verdict) {
    switch (verdict) {
    case Verdict::Agrees:
    case Verdict::OpenDay:
    case Verdict::Superseded:
    case Verdict::Leftover:
        return false;
    default:
        return true;
    }
}

// Indexed by the enum's value, so the eleven keys must stay in the order of the Verdict
// declaration.
const char* verdictKey(Verdict verdict) {
    static const char* const kKeys[] = {"agrees",     "differs", "noRecord",   "notInCopy",
                                        "wrongDate",  "openDay", "superseded", "unfinished",
                                        "unreadable", "foreign", "leftover"};
    return kKeys[static_cast<int>(verdict)];
}

int VerifyReport::failures() const {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(),
                      [](const VersionFinding& f) { return failsCheck(f.verdict); }));
}

// An archive with nothing compared, such as one holding only the open day, does not agree even
// without failures.
bool VerifyReport::allAgree() const {
    return !cancelled && compared > 0 && failures() == 0;
}

// With a scan problem, the report keeps only the source fields, has no comparison, and so does not
// agree.
VerifyReport verifyArchive(const ArchiveScan& scan, const DigestSource& source,
                           const VerifyProgress& progress) {
    VerifyReport report;
    report.savedCopy = source.savedCopy;
    report.sourceFile = source.where;
    // An open day reported for a saved copy is not shown, since the printer was not asked.
    report.dayOpen = !source.savedCopy && source.dayOpen;
    if (scan.problem != ArchiveProblem::None)
        return report;
    // The open day may be only the newest block, one past the last closing.
    std::vector<const ScannedBlock*> withVersions;
    // Candidates for the open day are the block's own folders holding at least one nonempty
    // version file.
    for (const ScannedBlock& b : scan.blocks)
        if (b.folder && std::any_of(b.files.begin(), b.files.end(), [](const ScannedFile& f) {
                return f.kind == EntryKind::File && f.size > 0 && parseVersionName(f.name);
            }))
            withVersions.push_back(&b);
    const ScannedBlock* openDay = newestBlock(withVersions);
    // With a last closing of 11, a newest block numbered 12 may be the open day; one numbered 13
    // or 11 leaves no open day.
    if (openDay != nullptr && openDay->block.closing != source.table.lastClosing() + 1)
        openDay = nullptr;

    // The root is opened again by path; block names and files come from the scan's listing.
    const ReadFolder root = ReadFolder::open(scan.folder.string());
    Check check(source, progress, report);
    for (const ScannedBlock& b : scan.blocks) {
        check.block(b, openDay, root);
        // The report of a stopped check holds only what was judged before the stop.
        if (check.cancelled()) {
            report.cancelled = true;
            break;
        }
    }
    return report;
}

// Hashes through a Reader with no callbacks, so it never stops early or reports progress.
std::optional<std::string> fileDigestHex(const ReadFolder& folder, const std::string& name) {
    const VerifyProgress none;
    Reader reader(none);
    return reader.digest(folder, name);
}

} // namespace parvel::journal
