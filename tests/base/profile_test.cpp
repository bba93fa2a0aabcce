/*
 * Checks AnaProfile, which reads and writes keys of one section in an INI settings file: defaults
 * for a missing file or key, the exact text writes produce, how odd values parse, independence
 * from the C locale, the default file location, and how a write behaves when its folder is gone or
 * the file is locked. The Profile fixture gives each test a fresh temporary folder and a file path
 * inside it, and Read returns the file's raw text so tests compare exact bytes.
 */
#include "base/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/message_service.h"
#include "platform/strings.h"

namespace fs = std::filesystem;
using namespace key;

namespace {

class Profile : public testing::Test {
 protected:
  void SetUp() override { file_ = (dir_ / "Zorvat-Player.INI").string(); }
  std::string Read() {
    std::string text;
    platform::ReadWholeFile(file_, text);
    return text;
  }
  testutil::TempDir temp_{"zorvat-profile"};
  // References the path temp_ owns; members are built in declaration order, so temp_ must stay
  // declared above this.
  const fs::path& dir_ = temp_.Path();
  std::string file_;
};

TEST_F(Profile, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
  AnaProfile profile(file_.c_str());
  EXPECT_EQ(profile.GetInt(kSection, kMarkWidth, 7), 7);
  // The default is passed as a float, so the expected value is that float widened to double, not
  // the literal 0.495.
  EXPECT_EQ(profile.GetDouble(kSection, kThresholdCROSS, 0.495f), static_cast<double>(0.495f));
  std::string s;
  // For a missing key GetString returns false when the default is empty, and true with the default
  // copied into s when it is not.
  EXPECT_FALSE(profile.GetString(kSection, kInitialPath, s, 261, ""));
  EXPECT_TRUE(profile.GetString(kSection, kDelimeter, s, 261, "SPC"));
  EXPECT_EQ(s, "SPC");
  ASSERT_TRUE(profile.WriteInt(kSection, kMarkWidth, 9));
  EXPECT_EQ(Read(), "[Zorvatrack]\nMarkWidth=9\n");
}

TEST_F(Profile, ValuesAreWrittenAsWordsAndShortNumbers) {
  AnaProfile profile(file_.c_str());
  ASSERT_TRUE(profile.WriteValue(kSection, kThresholdCROSS, 0.495f));
  ASSERT_TRUE(profile.WriteValue(kSection, kGammaFactorRed, 1.0f));
  ASSERT_TRUE(profile.WriteString(kSection, kDelimeter, "TAB"));
  ASSERT_TRUE(profile.WriteInt(kSection, kHorizontalLimit, -16));
  EXPECT_EQ(Read(),
            "[Zorvatrack]\nThresholdCROSS=0.495\nGammaFactorRed=1\nDelimeter=TAB\n"
            "HorizontalLimit=-16\n");
  // Reading back parses the written text "0.495", so the result equals the double 0.495 exactly
  // rather than the widened float.
  EXPECT_EQ(profile.GetDouble(kSection, kThresholdCROSS, 0), 0.495);
  EXPECT_EQ(profile.GetInt(kSection, kHorizontalLimit, 0), -16);
}

TEST_F(Profile, OddValuesReadAsTheStoreReadsThem) {
  // Section and key names differ in case from the constants and lines end in CR LF; both are still
  // found.
  std::ofstream(file_) << "[zorvatrack]\r\nthresholdcross=abc\r\nGammaFactorRed=\r\n"
                          "MarkWidth=12px\r\nMarkHeight=wide\r\nInitialPath=/home/user/videos\r\n";
  AnaProfile profile(file_.c_str());
  EXPECT_EQ(profile.GetDouble(kSection, kThresholdCROSS, 0.495f), 0.0);  // letters: zero
  EXPECT_EQ(profile.GetDouble(kSection, kGammaFactorRed, 1.0f), 1.0);    // empty: default
  // A number followed by letters reads its leading digits: "12px" gives 12, while "wide" gives 0.
  EXPECT_EQ(profile.GetInt(kSection, kMarkWidth, 7), 12);
  EXPECT_EQ(profile.GetInt(kSection, kMarkHeight, 7), 0);
  std::string s;
  // The size 6 leaves room for five characters plus the terminator, so "/home/user/videos" comes
  // back as "/home".
  EXPECT_TRUE(profile.GetString(kSection, kInitialPath, s, 6, ""));
  EXPECT_EQ(s, "/home");
}

TEST_F(Profile, GermanLocaleDoesNotChangeStoredNumbers) {
  std::string old = std::setlocale(LC_ALL, nullptr);
  // A German locale uses a comma as decimal separator; a skip leaves the locale as it was because
  // setlocale failed.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  AnaProfile profile(file_.c_str());
  ASSERT_TRUE(profile.WriteValue(kSection, kThresholdCROSS, 0.495f));
  EXPECT_EQ(Read(), "[Zorvatrack]\nThresholdCROSS=0.495\n");
  EXPECT_EQ(profile.GetDouble(kSection, kThresholdCROSS, 0), 0.495);
  std::setlocale(LC_ALL, old.c_str());
}

// Lookup order checked here: XDG_CONFIG_HOME, then HOME/.config, then the program's own path with
// .INI appended.
TEST_F(Profile, FileLiesInTheConfigFolderOrBesideTheProgram) {
  std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  {
    AnaProfile profile;
    EXPECT_EQ(profile.FilePath(), (dir_ / "Harvelund/Zorvatrack/Zorvat-Player.INI").string());
    // Constructing a profile with no path already creates its folder, before any write.
    EXPECT_TRUE(fs::is_directory(dir_ / "Harvelund/Zorvatrack"));
    ASSERT_TRUE(profile.WriteInt(kSection, kMarkWidth, 5));
    EXPECT_TRUE(fs::exists(profile.FilePath()));
  }
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(AnaProfile().FilePath(),
            (dir_ / ".config/Harvelund/Zorvatrack/Zorvat-Player.INI").string());
  unsetenv("HOME");
  std::string beside = AnaProfile().FilePath();
  EXPECT_EQ(beside, fs::read_symlink("/proc/self/exe").string() + ".INI");
  if (!oldConfig.empty()) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
}

// A folder removed while the program runs is made again by the next write; a lock another program
// holds for more than a second is told, naming the file, and the file is left as it was.
TEST_F(Profile, WritesMakeTheirFolderAgainAndTellALockNotHad) {
  // The nested folders do not exist yet; the first write has to create them.
  const std::string file = (dir_ / "Harvelund/Zorvatrack/Zorvat-Player.INI").string();
  AnaProfile profile(file.c_str());
  platform::RecordingMessageService messages;
  ASSERT_TRUE(profile.WriteInt(kSection, kMarkWidth, 5));
  EXPECT_TRUE(messages.shown.empty());
  {
    // The test itself holds the lock, so the profile's write has to give up and report.
    const platform::FileLock held(file);
    ASSERT_EQ(held.state(), platform::FileLock::State::kHeld);
    EXPECT_FALSE(profile.WriteInt(kSection, kMarkWidth, 6));
  }
  ASSERT_EQ(messages.shown.size(), 1u);
  // The single message nests the locked cause inside the cannot-write text, each formatted with
  // the file path.
  EXPECT_EQ(messages.shown[0].text,
            platform::FormatString(profile_ids::kCannotWrite,
                                   platform::FormatString(profile_ids::kCauseLocked, file)));
  EXPECT_EQ(profile.GetInt(kSection, kMarkWidth, 0), 5);
}

}  // namespace
