// The replacing file keeps what its final name means: a symbolic link is
// written through, a file the user may not write is refused, and in a folder
// where no file may be made a writable file is written in place.

#include "fm_test_support.h"
#include "ordinary_user.h"

#include "jobs/replacing_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace parvel {
namespace {

using test::namesIn;
using test::readFile;
using test::TempFolder;
using test::writeFile;

namespace fs = std::filesystem;

ReplacingFile::Result replaceWith(const std::string& path, const std::string& content) {
    ReplacingFile file(path);
    const ReplacingFile::Result opened = file.open();
    if (opened != ReplacingFile::Result::Ok)
        return opened;
    file.write(content);
    return file.commit();
}

TEST(ReplacingFile, SymbolicLinkIsWrittenThroughAndStays) {
    TempFolder folder;
    fs::create_directory(folder.path() / "logs");
    writeFile(folder.path() / "logs" / "tervo.log", "old\r\n");
    fs::create_symlink("logs/tervo.log", folder.path() / "tervo.log");
    fs::create_symlink("logs/new.log", folder.path() / "dangling.log");

    EXPECT_EQ(replaceWith(folder.file("tervo.log"), "new\r\n"), ReplacingFile::Result::Ok);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "tervo.log"));
    EXPECT_EQ(readFile(folder.path() / "logs" / "tervo.log"), "new\r\n");
    // A link to a file not there yet makes that file.
    EXPECT_EQ(replaceWith(folder.file("dangling.log"), "made\r\n"), ReplacingFile::Result::Ok);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling.log"));
    EXPECT_EQ(readFile(folder.path() / "logs" / "new.log"), "made\r\n");
    EXPECT_EQ(namesIn(folder.path() / "logs"), (std::set<std::string>{"new.log", "tervo.log"}));

    // A loop of links is no file at all.
    fs::create_symlink("loop.log", folder.path() / "loop.log");
    EXPECT_EQ(replaceWith(folder.file("loop.log"), "x"), ReplacingFile::Result::CannotCreate);
}

// As a user without special rights (root may write anything).
TEST(ReplacingFile, ReadOnlyFileIsRefusedAndAFolderWithoutCreateRightsIsWrittenInPlace) {
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms(0755));
    // A read-only file in a folder open to all.
    fs::create_directory(folder.path() / "open");
    fs::permissions(folder.path() / "open", fs::perms(0777));
    const std::string readOnly = (folder.path() / "open" / "tervo.log").string();
    writeFile(readOnly, "old\r\n");
    fs::permissions(readOnly, fs::perms(0444));
    // A writable file in a folder where nobody else may make files.
    fs::create_directory(folder.path() / "closed");
    const std::string writable = (folder.path() / "closed" / "tervo.log").string();
    writeFile(writable, "old\r\n");
    fs::permissions(writable, fs::perms(0666));
    fs::permissions(folder.path() / "closed", fs::perms(0755));

    EXPECT_EQ(test::runAsOrdinaryUser([&] {
                  if (replaceWith(readOnly, "new\r\n") != ReplacingFile::Result::CannotWrite)
                      return 1;
                  // Nothing reaches the file before commit(): a failed save
                  // leaves the old one.
                  {
                      ReplacingFile dropped(writable);
                      if (dropped.open() != ReplacingFile::Result::Ok || !dropped.inPlace())
                          return 2;
                      dropped.write("half");
                  }
                  if (readFile(writable) != "old\r\n")
                      return 3;
                  if (replaceWith(writable, "new\r\n") != ReplacingFile::Result::Ok)
                      return 4;
                  const std::string missing = fs::path(writable).replace_filename("new.log");
                  if (replaceWith(missing, "x") != ReplacingFile::Result::CannotCreate)
                      return 5;
                  return 0;
              }),
              0);
    EXPECT_EQ(readFile(readOnly), "old\r\n");
    EXPECT_EQ(readFile(writable), "new\r\n");
    EXPECT_EQ(namesIn(folder.path() / "open"), std::set<std::string>{"tervo.log"});
    EXPECT_EQ(namesIn(folder.path() / "closed"), std::set<std::string>{"tervo.log"});
}

} // namespace
} // namespace parvel
