/*
 * Checks the backup of replaced defaults from the text up to the file. Lines of four " = "-joined
 * fields are formatted, encoded as UTF-16 little-endian after a byte-order mark, decoded, split,
 * parsed and merged. The file is written below a per-product path with owner-only permissions. A
 * fixture gives each file test its own temporary root.
 */
#include "installer/backup.h"

#include "installer/file_util.h"
#include "xdg_tree.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace ostrelink {
namespace {

using test::Exists;
using test::ReadText;
using test::WriteText;

TEST(Backup, LineIsWrittenAsUtf16LittleEndianAfterTheMark) {
  const std::string text = FormatBackupLine({"n", ".b", "o", "w"});
  EXPECT_EQ(text, "n = .b = o = w\n");
  // 2 mark bytes plus the 15 characters of the line at 2 bytes each make 32; the length is given
  // because the string holds NULs.
  const std::string expected(
      "\xFF\xFE"
      "n\0 \0=\0 \0.\0b\0 \0=\0 \0o\0 \0=\0 \0w\0\n\0",
      32);
  EXPECT_EQ(EncodeBackup(text), expected);
}

TEST(Backup, NonAsciiTextSurvivesTheRoundTrip) {
  // U+00E9 takes one unit, U+1F600 a surrogate pair (D83D DE00).
  const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80\n";
  const std::string bytes = EncodeBackup(text);
  // The mark takes bytes 0-1 and "caf" bytes 2-7, so U+00E9 sits at 8-9; the space takes 10-11 and
  // the pair starts at 12.
  EXPECT_EQ(bytes.substr(8, 2), std::string("\xE9\x00", 2));
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x3D\xD8\x00\xDE", 4));
  // Decoding starts after the mark, so the text must come back unchanged.
  EXPECT_EQ(DecodeUtf16Le(bytes.substr(2)), text);
  // A lone surrogate and an odd last byte become U+FFFD instead of garbage.
  EXPECT_EQ(DecodeUtf16Le(std::string("a\0\x00\xD8"
                                      "b",
                                      5)),
            "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Fields are split on every "=", so a field can never hold one, and spaces, tabs and carriage
// returns around each field are cut.
TEST(Backup, ParserAcceptsExactlyFourTrimmedFields) {
  struct Case {
    const char* line;
    std::optional<BackupLine> expected;
  };
  const Case cases[] = {
      {"new.desktop = .bld = old.desktop = owner.desktop",
       BackupLine{"new.desktop", ".bld", "old.desktop", "owner.desktop"}},
      {"  a=.b=c=d \t\r", BackupLine{"a", ".b", "c", "d"}},
      {" =  = = ", BackupLine{"", "", "", ""}},
      {"a = .b = c", std::nullopt},
      {"a = .b = c = d = e", std::nullopt},
      {"a = .b = c=x = d", std::nullopt},  // "=" inside a field gives five fields
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<BackupLine> parsed = ParseBackupLine(c.line);
    // Whether a line parses is checked first, so a wrong result cannot reach the field comparisons
    // below.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.line;
    if (!parsed) continue;
    EXPECT_EQ(parsed->newProgId, c.expected->newProgId) << c.line;
    EXPECT_EQ(parsed->item, c.expected->item) << c.line;
    EXPECT_EQ(parsed->oldProgId, c.expected->oldProgId) << c.line;
    EXPECT_EQ(parsed->formerLine, c.expected->formerLine) << c.line;
  }
}

TEST(Backup, TextAfterTheLastLineFeedFormsNoLine) {
  // A line without a final line feed still yields its text, "\n" alone yields one empty line, and
  // empty input yields none.
  EXPECT_EQ(SplitBackupLines("a\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitBackupLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitBackupLines("\n"), (std::vector<std::string>{""}));
  EXPECT_TRUE(SplitBackupLines("").empty());
}

TEST(Backup, PathKeepsTheProductCodeOneFileName) {
  // The product code becomes the last path component only; "..x" passes because it is not "..",
  // while slashes, newlines, "." and ".." get no path.
  EXPECT_EQ(BackupPath("/s", "{1234-ABCD}"), "/s/Vantorel/Pakmerion/Default Programs/{1234-ABCD}");
  EXPECT_EQ(BackupPath("/s", "..x"), "/s/Vantorel/Pakmerion/Default Programs/..x");
  for (const char* bad : {"", ".", "..", "../../etc/passwd", "a/b", "a\nb"}) {
    EXPECT_FALSE(BackupPath("/s", bad)) << bad;
  }
}

TEST(Backup, MergeReplacesLinesOfTheSameItemAndKeepsTheOthers) {
  const std::string existing =
      "z = .bld = first.desktop = first.desktop\n"
      "z = .rsc = r.desktop = r.desktop\n"
      "not a backup line\n";
  // Old lines for an item in the new lines are dropped, and lines that do not parse are kept in
  // place. The new lines go at the end in their given order, so ".bld" moves behind ".rsc".
  const std::string merged = MergeBackupText(
      existing, {{"z", ".bld", "second.desktop", "second.desktop"}, {"z", ".dsc", "d", "d"}});
  EXPECT_EQ(merged,
            "z = .rsc = r.desktop = r.desktop\n"
            "not a backup line\n"
            "z = .bld = second.desktop = second.desktop\n"
            "z = .dsc = d = d\n");
}

class BackupFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the Xs in place, so the array must be writable and holds the created
    // folder's name afterwards.
    char pattern[] = "/tmp/ostrelink-backup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

TEST_F(BackupFile, WritesTheBytesReadableByItsOwnerOnlyAndMergesOnTheNextWrite) {
  const std::string path = root_ + "/state/Vantorel/Pakmerion/Default Programs/{P}";
  const BackupLine bld{"zorvat.desktop", ".bld", "viewer.desktop", "viewer.desktop"};
  // The folders from root_ down to the file do not exist yet, so this write must create them.
  ASSERT_EQ(WriteBackup(path, {bld}, 0700), 0);
  EXPECT_EQ(ReadText(path), EncodeBackup(FormatBackupLine(bld)));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // A second installation adds to the file instead of replacing it, and an existing file that
  // others could write is made private again.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const BackupLine dsc{"zorvat.desktop", ".dsc", "editor.desktop", "editor.desktop"};
  ASSERT_EQ(WriteBackup(path, {dsc}, 0700), 0);
  EXPECT_EQ(ReadText(path), EncodeBackup(FormatBackupLine(bld) + FormatBackupLine(dsc)));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(BackupFile, FailedFolderCreationRemovesOnlyTheFoldersItMade) {
  // 300 bytes exceed the usual 255-byte name limit, so mkdir fails with ENAMETOOLONG, returned
  // negated.
  const std::string tooLong(300, 'n');  // longer than any file name may be, even for root
  std::filesystem::create_directory(root_ + "/before");

  // The first level to create fails: the folder that was there stays.
  EXPECT_EQ(WriteBackup(root_ + "/before/" + tooLong + "/{P}", {{"a", ".b", "c", "d"}}, 0700),
            -ENAMETOOLONG);
  EXPECT_TRUE(Exists(root_ + "/before"));

  // A deeper level fails: the folder made on the way goes again, the older one stays.
  EXPECT_EQ(WriteBackup(root_ + "/before/made/" + tooLong + "/{P}", {{"a", ".b", "c", "d"}}, 0700),
            -ENAMETOOLONG);
  // "made" was created by this call before the deeper level failed, so it is removed while
  // "before" stays.
  EXPECT_FALSE(Exists(root_ + "/before/made"));
  EXPECT_TRUE(Exists(root_ + "/before"));
}

}  // namespace
}  // namespace ostrelink
