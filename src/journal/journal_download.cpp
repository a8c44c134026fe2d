// Jobs 37 and 38: a journal, line by line, into versioned files. Every line is
// fetched into an unnamed working file and into the SHA-1; then each block is
// copied into a new version in its own folder and compared with the latest
// version on the way; the printer finally confirms the digest ("cJSC").
//
// Whatever the printer answers is checked before it is used: line numbers
// must make contiguous blocks that end at the journal's last line, a line must
// fit the response buffer whole, and a block's date and sequence number must
// make a plain folder name. Anything else ends the download with 3049.

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "jobs/sha1.h"
#include "jobs/stamped_folder.h"
#include "journal/journal_answers.h"
#include "journal/journal_files.h"
#include "journal/journal_jobs.h"
#include "journal/version_compare.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace parvel {

namespace {

using namespace journal;

// A line with its line feed.
constexpr std::size_t kLineLimit = kMaxLineLength + 1;

// Records `code` with the text of its kind and, on a line of its own, what
// exactly went wrong (both UTF-8).
void fail(int code, const char* textUtf8, const std::string& detailUtf8 = {}) {
    // The kind's text and the detail are joined by a line feed, converted to CP1250 and cut to fit
    // errorText, all under the job-state lock.
    const std::string text =
        detailUtf8.empty() ? std::string(textUtf8) : std::string(textUtf8) + "\n" + detailUtf8;
    LockJobState();
    jobState().resultCode = code;
    std::snprintf(jobState().errorText, sizeof jobState().errorText, "%s",
                  utf8ToCp1250(text).c_str());
    UnlockJobState();
}

void failDevice(const std::string& detailUtf8) {
    fail(journal_code::kDevice, "Nastala chyba pri sťahovaní dát zo zariadenia", detailUtf8);
}
void failCreate(const std::string& detailUtf8 = {}) {
    fail(journal_code::kCreate, "Chyba pri vytváraní súboru", detailUtf8);
}
void failWrite(const std::string& detailUtf8 = {}) {
    fail(journal_code::kWrite, "Chyba pri zapisovaní do súboru", detailUtf8);
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

std::string_view answer() {
    return {ResponseBuffer, strnlen(ResponseBuffer, kResponseBufferSize)};
}

// The answer of "cJSC" read as a leading decimal integer.
long leadingNumber(std::string_view text) {
    // Skips leading blanks and one plus sign; from_chars leaves value at 0 when no digits follow
    // or the number overflows, so " +1 OK" reads 1 while an empty or wordy answer reads 0.
    long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    std::from_chars(begin, end, value);
    return value;
}

// TooLong and Failed both become Failed for the comparison; the line's view points into the
// reader's buffer and lasts until its next call.
PreviousLine readLine(LineReader& reader) {
    std::string_view text;
    switch (reader.next(text)) {
    case LineReader::Result::Line:
        return {PreviousLine::Outcome::Line, text};
    case LineReader::Result::End:
        return {PreviousLine::Outcome::End, {}};
    case LineReader::Result::TooLong:
    case LineReader::Result::Failed:
        break;
    }
    return {PreviousLine::Outcome::Failed, {}};
}

class Download {
public:
    // Journal "1" gets version names with prefix 'T', any other journal 'B'. Both readers start
    // without a file and get one through reset; their limit lets a line of kMaxLineLength bytes
    // through with its feed.
    Download(const char* journal, JournalDownloadData& data)
        : journal_(journal), prefix_(std::strcmp(journal, "1") == 0 ? 'T' : 'B'), data_(data),
          working_(-1, kLineLimit), previous_(-1, kLineLimit) {}

    void run(const char* folder);

private:
    bool fetchLines(std::int64_t lines);
    bool copyBlocks(std::int64_t blocks, std::int64_t lines);
    bool copyBlock(const BlockDescriptor& descriptor, const std::string& name);
    void check();
    // Sends command with "journal<TAB>n", e.g. "1\t42"; argument_ is reused later for the checksum
    // step.
    bool ask(const char* command, std::int64_t n) {
        std::snprintf(argument_, sizeof argument_, "%s\t%lld", journal_, static_cast<long long>(n));
        return runStep(command, argument_, ResponseBuffer, kResponseBufferSize);
    }

    const char* journal_;
    char prefix_;
    JournalDownloadData& data_;
    FileHandle folder_;
    ScratchFile workingFile_;
    Sha1 sha_;
    // Serves the working file first and then each new version in turn, never two files at once.
    BufferedWriter writer_;
    LineReader working_;
    LineReader previous_;
    char argument_[128] = {};
};

// The steps run in order: fetch every line, copy the blocks, check the digest, and a failure stops
// the chain. Progress goes 5 here, 80 over the lines, 10 over the blocks, and check sets 100.
void Download::run(const char* folder) {
    folder_ = openFolder(folder);
    if (!folder_.isOpen()) {
        failCreate("Adresár sa nedá otvoriť.");
        return;
    }
    if (!runStep("+++") || !runStep("gJSI", journal_, ResponseBuffer, kResponseBufferSize))
        return;
    const auto summary = parseSummary(answer());
    if (!summary) {
        failDevice("Tlačiareň neposlala počet blokov a riadkov žurnálu.");
        return;
    }
    raiseProgress(5.0);
    // Recorded before the download, so a failing run still reports what the printer announced.
    data_.lines = summary->lines;
    data_.blocks = summary->blocks;
    if (fetchLines(summary->lines) && copyBlocks(summary->blocks, summary->lines))
        check();
}

bool Download::fetchLines(std::int64_t lines) {
    // countTotal and countDone are 32-bit, so a larger count is refused.
    if (lines > static_cast<std::int64_t>(UINT32_MAX)) {
        failDevice("Žurnál hlási " + number(lines) + " riadkov.");
        return false;
    }
    LockJobState();
    jobState().countTotal = static_cast<std::uint32_t>(lines);
    UnlockJobState();
    // Each line raises progress by its share of 80: 400 lines add 0.2 each.
    const double step = lines > 0 ? 80.0 / static_cast<double>(lines) : 0.0;
    for (std::int64_t n = 1; n <= lines; ++n) {
        if (!ask("gJL", n))
            return false;
        const std::size_t length = strnlen(ResponseBuffer, kResponseBufferSize);
        switch (checkLine({ResponseBuffer, length})) {
        case LineCheck::Ok:
            break;
        case LineCheck::TooLong:
            failDevice("Riadok " + number(n) + " je dlhší ako " + number(kMaxLineLength) +
                       " bajtov.");
            return false;
        case LineCheck::HasLineFeed:
            failDevice("Riadok " + number(n) + " obsahuje znak nového riadku.");
            return false;
        }
        // The terminating zero is replaced by a line feed, so for a line "ABC" both the digest and
        // the working file get "ABC\n", 4 bytes.
        ResponseBuffer[length] = '\n';
        const std::string_view line(ResponseBuffer, length + 1);
        sha_.update(line);
        // Made with the first line, so an empty journal creates no working file and copyBlocks
        // skips its rewind.
        if (!workingFile_.isOpen()) {
            if (!workingFile_.create(folder_.fd())) {
                failCreate("Pracovný súbor sa nedá vytvoriť.");
                return false;
            }
            writer_.reset(workingFile_.fd());
        }
        if (!writer_.write(line)) {
            failWrite();
            return false;
        }
        raiseProgress(step);
        LockJobState();
        jobState().countDone = static_cast<std::uint32_t>(n);
        UnlockJobState();
    }
    // Flushed before copyBlocks reads the file back and before writer_ is reused for the versions.
    if (workingFile_.isOpen() && !writer_.flush()) {
        failWrite();
        return false;
    }
    return true;
}

bool Download::copyBlocks(std::int64_t blocks, std::int64_t lines) {
    if (workingFile_.isOpen()) {
        if (!workingFile_.rewind()) {
            failWrite("Pracovný súbor sa nedá čítať.");
            return false;
        }
        working_.reset(workingFile_.fd());
    }
    const double step = blocks > 0 ? 10.0 / static_cast<double>(blocks) : 0.0;
    std::int64_t expected = 1;
    for (std::int64_t j = 1; j <= blocks; ++j) {
        if (!ask("gBDJI", j))
            return false;
        const std::string block = "Blok " + number(j);
        const auto descriptor = parseBlock(answer());
        if (!descriptor) {
            failDevice(block + " nemá platné čísla prvého a posledného riadku.");
            return false;
        }
        if (descriptor->firstLine != expected) {
            failDevice(block + " nezačína riadkom " + number(expected) + ".");
            return false;
        }
        if (descriptor->lastLine < descriptor->firstLine) {
            failDevice(block + " končí pred svojím prvým riadkom.");
            return false;
        }
        if (descriptor->lastLine > lines) {
            failDevice(block + " siaha za posledný riadok žurnálu.");
            return false;
        }
        const auto name = blockFolderName(descriptor->date, descriptor->sequence);
        if (!name) {
            failDevice(block + " má nepoužiteľný dátum alebo poradové číslo.");
            return false;
        }
        if (!copyBlock(*descriptor, *name))
            return false;
        raiseProgress(step);
        expected = descriptor->lastLine + 1;
        // A cancel is honoured between blocks, after the current block has settled.
        if (!jobMayGoOn())
            return false;
    }
    // Also catches a journal with lines but no blocks; zero lines and zero blocks pass with
    // expected still 1.
    if (expected != lines + 1) {
        failDevice("Bloky nesiahajú po posledný riadok žurnálu " + number(lines) + ".");
        return false;
    }
    return true;
}

// Writes the block's lines from the working file into a pending version while comparing them with
// the latest existing version, then lets the comparison decide whether the new file is dropped,
// replaces that version or settles under the next number.
bool Download::copyBlock(const BlockDescriptor& descriptor, const std::string& name) {
    const FileHandle folder = openBlockFolder(folder_.fd(), name);
    if (!folder.isOpen()) {
        failCreate("Adresár bloku " + name + " sa nedá vytvoriť.");
        return false;
    }
    const int version = firstFreeVersion(folder.fd(), prefix_);
    if (version <= 0) {
        failCreate(version == 0 ? "Blok " + name + " má už všetkých 9999 verzií."
                                : "Adresár bloku " + name + " sa nedá prehľadať.");
        return false;
    }
    // Version 1 has nothing to compare with; a previous version that cannot be opened as a regular
    // file sets ReadError.
    CompareState state = CompareState::NoPrevious;
    FileHandle previous;
    if (version > 1) {
        previous = openVersion(folder.fd(), prefix_, version - 1);
        state = previous.isOpen() ? CompareState::Comparing : CompareState::ReadError;
        previous_.reset(previous.fd());
    }
    PendingVersion pending;
    if (!pending.create(folder.fd())) {
        failCreate("Verzia bloku " + name + " sa nedá vytvoriť.");
        return false;
    }
    BufferedWriter& out = writer_; // free again: the working file was flushed
    out.reset(pending.fd());
    for (std::int64_t n = descriptor.firstLine; n <= descriptor.lastLine; ++n) {
        std::string_view line;
        // working_ continues where the previous block stopped, since blocks arrive in line order.
        if (working_.next(line) != LineReader::Result::Line) {
            failWrite("Pracovný súbor nemá riadok " + number(n) + ".");
            return false;
        }
        if (readsPrevious(state))
            state = compareLine(state, line, readLine(previous_));
        if (!out.write(line)) {
            failWrite("Verzia bloku " + name + ".");
            return false;
        }
    }
    if (!out.flush()) {
        failWrite("Verzia bloku " + name + ".");
        return false;
    }
    // Only while the state is still Equal is one more previous line read, so finishCompare sees
    // what follows in the previous version.
    state =
        finishCompare(state, state == CompareState::Equal ? readLine(previous_) : PreviousLine{});
    switch (settleFor(state)) {
    // The pending file is not settled; its destructor discards it.
    case Settle::DropNew:
        ++data_.unchangedBlocks;
        return true;
    case Settle::ReplacePrevious:
        if (!pending.replace(versionName(prefix_, version - 1)))
            break;
        ++data_.grownVersions;
        return true;
    case Settle::KeepNew:
        if (!pending.settleAs(versionName(prefix_, version)))
            break;
        ++data_.newVersions;
        return true;
    }
    // Reached only when replace or settleAs fails.
    failCreate("Verzia bloku " + name + " sa nedá uložiť.");
    return false;
}

void Download::check() {
    if (!jobMayGoOn())
        return;
    // Each digest byte becomes two uppercase hex digits, 0x3A giving "3A"; hex has room for 20
    // bytes and the terminator.
    static const char kDigits[] = "0123456789ABCDEF";
    char hex[41] = {};
    const Sha1Digest digest = sha_.finish();
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    std::snprintf(argument_, sizeof argument_, "%s\t%s", journal_, hex);
    if (!runStep("cJSC", argument_, ResponseBuffer, kResponseBufferSize))
        return;
    // Only an answer that reads as 1 confirms the digest.
    if (leadingNumber(answer()) != 1) {
        // The link is closed before the failure is recorded: afterwards
        // nothing more is sent.
        runStep("---");
        fail(journal_code::kChecksum,
             "Overenie správnosti stiahnutého žurnálu podľa kontrolnej sumy zlyhalo.");
    }
    // Set even when the checksum failed.
    setProgress(100.0);
}

} // namespace

void journalDownloadJob(void* argument) {
    // Without an argument, journal "1" is downloaded.
    const char* journal = argument != nullptr ? static_cast<const char*>(argument) : "1";
    auto& data = jobDataAs<JournalDownloadData>(jobState());
    data.lines = data.blocks = 0;
    data.newVersions = data.grownVersions = data.unchangedBlocks = 0;
    setProgress(0.0);

    char folder[kJobPathSize];
    std::memcpy(folder, jobPath(), sizeof folder);
    // Reported once, as the job's own failure under its code.
    if (makeStampedFolder(folder, sizeof folder, nullptr) != 0) {
        fail(journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste.");
    } else {
        // Allocated on the heap: a Download carries three 64 KiB buffers.
        const auto download = std::make_unique<Download>(journal, data);
        download->run(folder);
    }

    // Runs on every path, after success or failure.
    closeLinkAndFinish();
}

} // namespace parvel
