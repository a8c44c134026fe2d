// What the archive check reads from outside: the digest table's file that a
// fiscal-memory save wrote (or anyone else), the names of block folders and
// version files, and a version file's bytes. The first byte chooses:
//   'F' a table file, 'N' a block folder name, 'V' a version file name,
//   anything else a version file's content.

#include "journal/journal_answers.h"
#include "journal/journal_files.h"
#include "journal/journal_verify.h"
#include "jobs/sha1.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace parvel::journal;

void check(bool ok) {
    if (!ok)
        std::abort();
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

void tableFile(std::string_view bytes) {
    const DigestParse parse = parseDigestTableFile(bytes);
    if (parse.error != DigestSourceError::None) {
        check(parse.badLine >= 1);
        return;
    }
    // Every record found is whole: a closing, a day of eight digits, digests.
    for (std::int64_t closing = 0; closing <= parse.table.lastClosing() && closing < 64; ++closing)
        if (const DigestRecord* record = parse.table.find(closing, "01", "01", "24")) {
            check(record->closing == closing);
            check(record->businessDay.size() == 8);
            check(hexDigest(record->textDigest) && hexDigest(record->binaryDigest));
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
    const auto version = parvel::journal::parseVersionName(name);
    if (!version)
        return;
    check(version->version > 0 && version->version <= parvel::journal::kMaxVersion);
    // A name reads back only in the one form the download writes.
    check(parvel::journal::versionName(*version) == name);
}

void versionFile(std::string_view bytes) {
    static std::string folder = [] {
        char pattern[] = "/tmp/fuzz-verify-XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    const std::string path = folder + "/T_0001.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!written)
        return;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const auto digest = fileDigestHex(dir, "T_0001.txt");
    ::close(dir);
    // The digest of the file is the digest of its bytes, whatever they hold.
    check(digest.has_value());
    const parvel::Sha1Digest expected = parvel::sha1(bytes);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t b : expected) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    check(*digest == hex);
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
    default:
        versionFile(rest);
        break;
    }
    return 0;
}
