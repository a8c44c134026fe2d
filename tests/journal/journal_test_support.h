#pragma once
// What the journal tests share: a journal scripted into the fake printer,
// the download job as the page starts it, and a folder tree read whole.

#include "fake_printer.h"
#include "fm_test_support.h"

#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/sha1.h"
#include "journal/journal_jobs.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace parvel::test {

// The SHA-1 as "cJSC" carries it.
inline std::string digestHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : sha1(bytes)) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

struct FakeBlock {
    std::string date;     // field 4 of "gBDJI"
    std::string sequence; // field 5
    std::vector<std::string> lines;
};

// Every line plus LF, as the version files hold them.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Scripts `blocks` as journal `journal` ("1" or "2"): "gJSI", one "gJL" per
// line, "gBDJI" per block, and "cJSC" that answers 1 to the right digest only.
inline void scriptJournal(FakePrinter& printer, const std::string& journal,
                          const std::vector<FakeBlock>& blocks) {
    std::string all;
    long long line = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const long long first = line + 1;
        for (const std::string& text : blocks[b].lines) {
            ++line;
            printer.on("gJL", journal + "\t" + std::to_string(line), {0, text});
            all += text + "\n";
        }
        printer.on("gBDJI", journal + "\t" + std::to_string(b + 1),
                   {0, "1\t" + std::to_string(first) + "\t" + std::to_string(line) + "\t" +
                           blocks[b].date + "\t" + blocks[b].sequence});
    }
    printer.on("gJSI", journal, {0, std::to_string(blocks.size()) + "\t" + std::to_string(line)});
    printer.on("cJSC", {0, "0"});
    printer.on("cJSC", journal + "\t" + digestHex(all), {0, "1"});
}

// Job 37 ("1") or 38 ("2") into `folder`, as the page starts it.
inline void runDownload(const std::string& journal, const std::string& folder) {
    JobState& state = GetJobState();
    state.jobCode = journal == "1" ? kTextDownloadJob : kBinaryDownloadJob;
    ASSERT_TRUE(setJobPath(folder.c_str()));
    RunJob(nullptr);
}

inline const JournalDownloadData& downloaded() {
    return jobDataAs<JournalDownloadData>(jobState());
}

// Every entry under `root` by its path from there: a file's content, or
// "<dir>" and "<link>".
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            tree[name] = "<link>";
        else if (it->is_directory())
            tree[name] = "<dir>";
        else
            tree[name] = readFile(it->path());
    }
    return tree;
}

} // namespace parvel::test
