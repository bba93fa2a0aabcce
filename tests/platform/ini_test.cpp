#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/temp_dir.h"
#include "platform/filelock.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

class Ini : public testing::Test {
 protected:
  void SetUp() override { file_ = (dir_ / "Test.INI").string(); }
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::string Read() {
    std::string text;
    platform::ReadWholeFile(file_, text);
    return text;
  }
  testutil::TempDir temp_{"zorvat-ini"};
  const fs::path& dir_ = temp_.Path();
  std::string file_;
};

TEST_F(Ini, ReadsCrLfFileWithMixedCaseNames) {
  Write(
      "; comment\r\n[Other]\r\nMarkWidth=1\r\n[ZORVATRACK]\r\n  markwidth = 9 \r\n"
      "Path=\"/a b/\"\r\nEmpty=\r\n");
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "MarkWidth"), "9");
  EXPECT_EQ(platform::ini::ReadValue(file_, "zorvatrack", "PATH"), "/a b/");
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "Empty"), "");
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "Missing"), std::nullopt);
  EXPECT_EQ(platform::ini::ReadValue(file_, "Nowhere", "MarkWidth"), std::nullopt);
  EXPECT_EQ(platform::ini::ReadValue((dir_ / "none.ini").string(), "Zorvatrack", "MarkWidth"),
            std::nullopt);
}

TEST_F(Ini, WriteReplacesOnlyItsKeyAndKeepsLineEnds) {
  Write("# kept\r\n[Zorvatrack]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=3\r\n");
  ASSERT_EQ(platform::ini::WriteValue(file_, "zorvatrack", "b", "20"),
            platform::ini::WriteResult::kWritten);
  ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "C", "30"),
            platform::ini::WriteResult::kWritten);
  ASSERT_EQ(platform::ini::WriteValue(file_, "Other", "A", "4"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(Read(), "# kept\r\n[Zorvatrack]\r\nA=1\r\nb=20\r\nC=30\r\n\r\n[Other]\r\nA=4\r\n");
}

// A settings file of the Windows version holds its texts in its code page: they read as UTF-8,
// and a value written into it takes the code page where it can, so that version reads it too.
TEST_F(Ini, WindowsCodePageValuesReadRightAndStayInTheirEncoding) {
  Write("[Zorvatrack]\r\nPath=C:\\M\xfcller\\\r\nOther=\xff\x81\r\n");
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "Path"), "C:\\M\xc3\xbcller\\");
  ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "Path", "/home/j\xc3\xbcrgen/"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(Read(), "[Zorvatrack]\r\nPath=/home/j\xfcrgen/\r\nOther=\xff\x81\r\n");
  // A text the code page cannot hold is written in UTF-8, which the reader takes as well.
  ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "Path", "/\xe5\xbc\xa0/"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "Path"), "/\xe5\xbc\xa0/");
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "Other"), "\xc3\xbf\xc2\x81");
}

// A settings file a Windows editor saved "with BOM" begins with the UTF-8 mark: its first
// section is read, and a write keeps the mark and writes UTF-8 (even a letter the code page
// holds). A file without the mark gets none.
TEST_F(Ini, AUtf8MarkIsNoTextAndARewriteKeepsIt) {
  const std::string mark = "\xef\xbb\xbf";
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "plain");
    const std::string before = marked ? mark : std::string();
    Write(before + "[Zorvatrack]\r\nMarkWidth=9\r\n");
    EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "MarkWidth"), "9");
    ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "Path", "/j\xc3\xbcrgen/"),
              platform::ini::WriteResult::kWritten);
    EXPECT_EQ(Read(), before + "[Zorvatrack]\r\nMarkWidth=9\r\nPath=/j\xc3\xbcrgen/\r\n");
  }
  // A file of the mark and an empty line holds no section, as an empty line alone.
  Write(mark + "\n");
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "MarkWidth"), std::nullopt);
  ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "X", "1"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(Read(), mark + "\n[Zorvatrack]\nX=1\n");
}

// A UTF-16 settings file is neither read nor written over; the reason says how to save it.
TEST_F(Ini, AUtf16FileIsLeftAsItIs) {
  const std::string wide("\xff\xfe[\0Z\0]\0\n\0A\0=\0001\0\n\0", 18);
  Write(wide);
  EXPECT_EQ(platform::ini::ReadValue(file_, "Z", "A"), std::nullopt);
  std::string reason;
  EXPECT_EQ(platform::ini::WriteValue(file_, "Z", "A", "2", &reason),
            platform::ini::WriteResult::kFailed);
  EXPECT_NE(reason.find(file_), std::string::npos);
  EXPECT_NE(reason.find("UTF-16"), std::string::npos);
  EXPECT_EQ(Read(), wide);
}

TEST_F(Ini, WriteCreatesFileAndSection) {
  ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "X", "1"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(Read(), "[Zorvatrack]\nX=1\n");
  ASSERT_EQ(platform::ini::WriteValue(file_, "Second", "Y", "2"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(Read(), "[Zorvatrack]\nX=1\n\n[Second]\nY=2\n");
}

TEST_F(Ini, FailedWriteReportsFalseAndLeavesNoTemporaryFile) {
  std::string missingFolder = (dir_ / "no" / "such.ini").string();
  EXPECT_EQ(platform::ini::WriteValue(missingFolder, "S", "K", "V"),
            platform::ini::WriteResult::kFailed);
  fs::create_directory(dir_ / "isdir.ini");
  EXPECT_EQ(platform::ini::WriteValue((dir_ / "isdir.ini").string(), "S", "K", "V"),
            platform::ini::WriteResult::kFailed);
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(Ini, WriteGoesThroughSymbolicLinksToTheLinkedFile) {
  // A dotfile manager's layout: the settings live elsewhere and are linked in, maybe twice.
  fs::create_directories(dir_ / "dotfiles" / "zorvat");
  const fs::path target = dir_ / "dotfiles" / "zorvat" / "Test.INI";
  std::ofstream(target) << "[Zorvatrack]\nA=1\n";
  fs::create_symlink("dotfiles/zorvat/Test.INI", dir_ / "hop.ini");
  fs::create_symlink("hop.ini", file_);
  ASSERT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "A", "2"),
            platform::ini::WriteResult::kWritten);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "hop.ini"));
  EXPECT_EQ(Read(), "[Zorvatrack]\nA=2\n");
  // A link to a file not made yet makes it where the link points.
  const std::string dangling = (dir_ / "new.ini").string();
  fs::create_symlink("dotfiles/zorvat/New.INI", dangling);
  ASSERT_EQ(platform::ini::WriteValue(dangling, "Zorvatrack", "B", "3"),
            platform::ini::WriteResult::kWritten);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(platform::ini::ReadValue((dir_ / "dotfiles" / "zorvat" / "New.INI").string(),
                                     "Zorvatrack", "B"),
            "3");
}

TEST_F(Ini, WriteProtectedFileIsLeftAsItIs) {
  Write("[Zorvatrack]\nA=1\n");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "A", "2"),
            platform::ini::WriteResult::kReadOnly);
  EXPECT_EQ(Read(), "[Zorvatrack]\nA=1\n");
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Two running programs write their own keys into one file, many times over: each holds the
// file's lock from its read to its replace, so neither loses the other's last write.
TEST_F(Ini, TwoProcessesWritingTheirOwnKeysKeepEachOthersLastValues) {
  constexpr int kWrites = 300;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      const std::string key = c == 0 ? "First" : "Second";
      // Between two of its writes only the other program writes: the key must still hold
      // this program's last value then.
      bool ok = true;
      for (int i = 1; i <= kWrites && ok; ++i) {
        if (i > 1) ok = platform::ini::ReadValue(file_, "Zorvatrack", key) == std::to_string(i - 1);
        // A loaded machine may keep the other's write past the second a write waits: that
        // write is refused whole and told, and is made again here.
        platform::ini::WriteResult result;
        do {
          result = platform::ini::WriteValue(file_, "Zorvatrack", key, std::to_string(i));
        } while (result == platform::ini::WriteResult::kLocked);
        ok = ok && result == platform::ini::WriteResult::kWritten;
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "every write was written and kept";
  }
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "First"), std::to_string(kWrites));
  EXPECT_EQ(platform::ini::ReadValue(file_, "Zorvatrack", "Second"), std::to_string(kWrites));
}

// While another program holds the lock a write waits for it, and after a second it gives up
// and says so, the file as it was.
TEST_F(Ini, AWriteWaitsASecondForTheLockAndThenLeavesTheFile) {
  using namespace std::chrono;
  Write("[Zorvatrack]\nA=1\n");
  {
    const platform::FileLock held(file_);
    ASSERT_EQ(held.state(), platform::FileLock::State::kHeld);
    const auto start = steady_clock::now();
    EXPECT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "A", "2"),
              platform::ini::WriteResult::kLocked);
    EXPECT_GE(steady_clock::now() - start, milliseconds(950));
    EXPECT_EQ(Read(), "[Zorvatrack]\nA=1\n");
  }
  EXPECT_EQ(platform::ini::WriteValue(file_, "Zorvatrack", "A", "2"),
            platform::ini::WriteResult::kWritten);
  EXPECT_EQ(Read(), "[Zorvatrack]\nA=2\n");
}

// Every name of one file takes its one lock: while it is held through one name, a hard link
// (in another folder) and a symbolic link wait for it, and a write through the hard link is
// refused after its second, the file as it was.
TEST_F(Ini, EveryNameOfAFileTakesItsOneLock) {
  using namespace std::chrono;
  Write("[Zorvatrack]\nA=1\n");
  fs::create_directories(dir_ / "other");
  const fs::path hard = dir_ / "other" / "Hard.INI";
  const fs::path soft = dir_ / "Soft.INI";
  fs::create_hard_link(file_, hard);
  fs::create_symlink(file_, soft);
  const platform::FileLock held(file_);
  ASSERT_EQ(held.state(), platform::FileLock::State::kHeld);
  for (const fs::path& name : {hard, soft}) {
    SCOPED_TRACE(name.string());
    const auto start = steady_clock::now();
    const platform::FileLock other(name.string(), milliseconds(200));
    EXPECT_EQ(other.state(), platform::FileLock::State::kBusy);
    EXPECT_GE(steady_clock::now() - start, milliseconds(190));
  }
  EXPECT_EQ(platform::ini::WriteValue(hard.string(), "Zorvatrack", "A", "2"),
            platform::ini::WriteResult::kLocked);
  EXPECT_EQ(Read(), "[Zorvatrack]\nA=1\n");
}

// A settings write without a file name (a colour map path never read) fails with its own cause
// and leaves no lock file in the folder the program was started from.
TEST_F(Ini, AWriteWithoutAFileNameMakesNoLockFileInTheWorkingFolder) {
  const fs::path started = fs::current_path();
  fs::create_directories(dir_ / "work");
  fs::current_path(dir_ / "work");
  EXPECT_EQ(platform::FileLock("").state(), platform::FileLock::State::kUnavailable);
  EXPECT_NE(platform::ini::WriteValue("", "Zorvatrack", "A", "1"),
            platform::ini::WriteResult::kWritten);
  fs::current_path(started);
  EXPECT_TRUE(fs::is_empty(dir_ / "work"));
}

// A lock waited for on a file that is replaced meanwhile (a save renames a new file over it)
// counts for the new file: one who took the new file's lock keeps the waiter out.
TEST_F(Ini, ALockWaitedForFollowsTheFileReplacedMeanwhile) {
  using namespace std::chrono;
  Write("[Zorvatrack]\nA=1\n");
  auto first = std::make_unique<platform::FileLock>(file_);
  ASSERT_EQ(first->state(), platform::FileLock::State::kHeld);
  platform::FileLock::State waiter = platform::FileLock::State::kUnavailable;
  std::thread waiting([&] { waiter = platform::FileLock(file_, seconds(2)).state(); });
  std::this_thread::sleep_for(milliseconds(100));  // the waiter is waiting on the old file
  ASSERT_TRUE(platform::WriteFileAtomically(file_, "[Zorvatrack]\nA=2\n"));
  const platform::FileLock second(file_);  // the new file's lock, free at once
  EXPECT_EQ(second.state(), platform::FileLock::State::kHeld);
  first.reset();  // the old file's lock goes: the waiter must now wait for the new one
  waiting.join();
  EXPECT_EQ(waiter, platform::FileLock::State::kBusy);
}

}  // namespace
