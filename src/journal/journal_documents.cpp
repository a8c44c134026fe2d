// The document browser's jobs: the list of the text journal's documents
// (51) and the lines of one of them (58).

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "journal/journal_answers.h"
#include "journal/journal_jobs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace parvel {

namespace {

// The packed document list may never pass listLimit bytes, terminators included;
// setDocumentListLimit restores this 64 MiB default when given 0.
constexpr std::size_t kDefaultListLimit = 64 * 1024 * 1024;
std::size_t listLimit = kDefaultListLimit;

// The answer in ResponseBuffer up to its first zero byte, or the whole buffer when it has none.
std::string_view answer() {
    return {ResponseBuffer, strnlen(ResponseBuffer, kResponseBufferSize)};
}

// Sets the job's result code and error text under the job-state lock; the text goes through cpText
// and is cut to fit errorText.
void fail(int code, const char* utf8) {
    LockJobState();
    jobState().resultCode = code;
    std::snprintf(jobState().errorText, sizeof jobState().errorText, "%s", cpText(utf8));
    UnlockJobState();
}

void failDevice() {
    fail(journal_code::kDevice, "Nastala chyba pri sťahovaní dát zo zariadenia");
}

// The texts packed zero-terminated one after another, in a block that grows.
class PackedTexts {
public:
    ~PackedTexts() { std::free(data_); }

    // needed counts the terminator too: 10 bytes held plus "abc" makes 14. The block at least
    // doubles but never grows past listLimit, so capacity 14 with 20 needed becomes 28. When
    // realloc fails, the old block and its texts stay as they were.
    bool append(const std::string& text) {
        const std::size_t needed = size_ + text.size() + 1;
        if (needed > listLimit)
            return false;
        if (needed > capacity_) {
            const std::size_t grown = std::min(std::max(needed, capacity_ * 2), listLimit);
            char* data = static_cast<char*>(std::realloc(data_, grown));
            if (data == nullptr)
                return false;
            data_ = data;
            capacity_ = grown;
        }
        std::memcpy(data_ + size_, text.c_str(), text.size() + 1);
        size_ = needed;
        return true;
    }

    // Hands the block over; the caller frees it.
    void release(DocumentListJobData& data) {
        // Afterwards the destructor frees nothing, so a list that is never released is freed with
        // the PackedTexts.
        data.texts = data_;
        data.size = size_;
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Both numbers are passed as long long, and a format with one %lld reads only the first; the
// arguments are cut to 63 characters.
bool ask(const char* command, const char* format, std::int64_t a, std::int64_t b = 0) {
    char arguments[64];
    std::snprintf(arguments, sizeof arguments, format, static_cast<long long>(a),
                  static_cast<long long>(b));
    return runStep(command, arguments, ResponseBuffer, kResponseBufferSize);
}

// Asks for journal 1's summary, then block by block for its number of documents and each
// document's text, appending them in that order. countTotal and countDone count blocks. A step
// that fails returns false without a code recorded here; a bad answer or a full list records one.
bool listDocuments(PackedTexts& texts) {
    if (!runStep("+++") || !runStep("gJSI", "1", ResponseBuffer, kResponseBufferSize))
        return false;
    const auto summary = journal::parseSummary(answer());
    if (!summary || summary->blocks > static_cast<std::int64_t>(UINT32_MAX)) {
        failDevice();
        return false;
    }
    LockJobState();
    jobState().countTotal = static_cast<std::uint32_t>(summary->blocks);
    UnlockJobState();
    for (std::int64_t block = 1; block <= summary->blocks; ++block) {
        if (!ask("gBDJI", "1\t%lld", block))
            return false;
        const auto count = journal::answerField(answer(), 1);
        // A missing field, or one that is not a whole number, ends the list; zero documents leaves
        // the block without texts.
        const auto documents = count ? journal::wholeNumber(*count) : std::nullopt;
        if (!documents) {
            failDevice();
            return false;
        }
        for (std::int64_t document = 1; document <= *documents; ++document) {
            if (!ask("gDJI", "1\t%lld\t%lld", block, document))
                return false;
            const auto text = journal::documentText(answer());
            if (!text) {
                failDevice();
                return false;
            }
            if (!texts.append(*text)) {
                fail(journal_code::kDocumentList, "Zlyhala alokácia pamäte pre zoznam dokladov.");
                return false;
            }
        }
        LockJobState();
        jobState().countDone = static_cast<std::uint32_t>(block);
        UnlockJobState();
    }
    return true;
}

} // namespace

std::size_t documentListLimit() {
    return listLimit;
}

void setDocumentListLimit(std::size_t bytes) {
    listLimit = bytes > 0 ? bytes : kDefaultListLimit;
}

// Filled by documentLinesJob, which clears it at its start and leaves it empty on any failure or
// cancel.
std::vector<std::string>& documentLines() {
    static std::vector<std::string> lines;
    return lines;
}

void documentListJob(void*) {
    auto& data = jobDataAs<DocumentListJobData>(jobState());
    // Cleared first, so a run that fails hands over no texts.
    data.texts = nullptr;
    data.size = 0;
    progressBounce = 1;
    setProgress(0.0);
    PackedTexts texts;
    // A list cut short by a failure or a cancel is not handed over.
    if (listDocuments(texts) && jobMayGoOn())
        texts.release(data);
    closeLinkAndFinish();
}

void documentLinesJob(void*) {
    std::vector<std::string>& lines = documentLines();
    lines.clear();
    const auto range = jobDataAs<DocumentLinesJobData>(jobState());
    progressBounce = 1;
    setProgress(0.0);
    // No step has run yet, so the job ends with finishJob rather than closing a link.
    if (range.first < 1 || range.last < range.first) {
        failDevice();
        finishJob();
        return;
    }
    // A document longer than the view holds shows its beginning.
    const std::int64_t last = std::min(range.last, range.first + kMaxDocumentLines - 1);
    if (runStep("+++")) {
        for (std::int64_t n = range.first; n <= last; ++n) {
            // One failed line empties the whole view rather than showing part of the document.
            if (!ask("gJL", "1\t%lld", n)) {
                lines.clear();
                break;
            }
            lines.emplace_back(answer());
        }
    }
    if (!jobMayGoOn())
        lines.clear();
    closeLinkAndFinish();
}

} // namespace parvel
