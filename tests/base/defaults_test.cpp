#include "base/defaults.h"

#include <gtest/gtest.h>

#include "common/settings_fixture.h"
#include "platform/files.h"
#include "platform/message_service.h"
#include "platform/strings.h"

namespace fs = std::filesystem;

namespace {

using Defaults = TempSettings;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST_F(Defaults, ColourMapFilesOfEverySize) {
  const fs::path file = dir_ / "map.col";
  struct Case {
    std::string content;
    int expectedCount;
  };
  const Case cases[] = {
      {Bytes({9, 10, 13, 32, 0, 255, 1}), 2},  // trailing incomplete colour ignored
      {std::string(300 * 3, '\x05'), 236},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.content;
    std::array<MapColor, kMaxMapColors> colors{};
    EXPECT_EQ(ReadColorMap(file.string(), colors), c.expectedCount);
    if (c.expectedCount == 2) {
      EXPECT_EQ(colors[0], (MapColor{9, 10, 13}));
    }
    ASSERT_TRUE(WriteColorMap(file.string(), colors, c.expectedCount));
    EXPECT_EQ(fs::file_size(file), 3u * c.expectedCount);
  }
}

TEST_F(Defaults, EmptyColourMapGivesBuiltInColoursAndIsRewritten) {
  const fs::path defaultMap = dir_ / "Harvelund/Zorvatrack/Zorvat.col";
  fs::create_directories(defaultMap.parent_path());
  std::ofstream(defaultMap, std::ios::binary).flush();
  DefaultValueStruct d;
  d.Load();
  EXPECT_EQ(d.colorMapPath, defaultMap.string());
  EXPECT_EQ(d.colorCount, 24);
  EXPECT_EQ(d.colors[23], (MapColor{255, 0, 64}));
  EXPECT_EQ(fs::file_size(defaultMap), 72u);
}

TEST_F(Defaults, MissingConfiguredMapNeverOverwritesTheUsersDefaultMap) {
  const fs::path defaultMap = dir_ / "Harvelund/Zorvatrack/Zorvat.col";
  fs::create_directories(defaultMap.parent_path());
  std::ofstream(defaultMap, std::ios::binary) << Bytes({1, 2, 3, 4, 5, 6});
  WriteSettings("[Zorvatrack]\nDefaultColorMap=" + (dir_ / "gone.col").string() + "\n");
  DefaultValueStruct d;
  d.Load();
  EXPECT_EQ(d.colorCount, 2);
  EXPECT_EQ(d.colors[1], (MapColor{4, 5, 6}));
  EXPECT_EQ(ReadFile(defaultMap), Bytes({1, 2, 3, 4, 5, 6}));
}

TEST_F(Defaults, SettingsWordsNumbersAndRanges) {
  WriteSettings(
      "[Zorvatrack]\nMarkShape=filledcircle\nDefaultAlgorithm=manual\nTemplateShape=CIRCLE\n"
      "TemplateWidth=500\nMarkWidth=0\nHorizontalLimit=20\nThresholdCROSS=7\nThresholdSSD=60\n"
      "GammaFactorRed=-1\nGammaFactorBlue=2.2\nAlwaysTrackGrayscale=0\n");
  DefaultValueStruct d;
  d.Load();
  EXPECT_EQ(d.markShape, shape::kFilledCircle);
  EXPECT_EQ(d.defaultAlgorithm, algorithm::kManual);
  EXPECT_EQ(d.templateShape, shape::kCircle);
  EXPECT_EQ(d.templateWidth, 8);  // out of range: default
  EXPECT_EQ(d.markWidth, 7);
  EXPECT_EQ(d.horizontalLimit, 20);
  EXPECT_DOUBLE_EQ(d.tracking.thresholdCross, static_cast<double>(0.495f));
  EXPECT_EQ(d.tracking.thresholdSSD, 60);
  EXPECT_EQ(d.gammaRed, 1.0);
  EXPECT_DOUBLE_EQ(d.gammaBlue, 2.2);
  EXPECT_FALSE(d.tracking.alwaysTrackGrayscale);

  WriteSettings("[Zorvatrack]\nMarkShape=Hexagon\n");
  d.Load();
  EXPECT_EQ(d.markShape, shape::kFilledRectangle);
}

TEST_F(Defaults, SaveWritesEveryKeyAndTheMapForTheNextStart) {
  DefaultValueStruct d;
  d.Load();
  d.colorCount = 20;  // four colours deleted
  d.defaultAlgorithm = algorithm::kManual;
  d.tracking.thresholdCross = 0.6;
  ASSERT_TRUE(d.Save());
  EXPECT_EQ(fs::file_size(d.colorMapPath), 60u);
  std::string settings = ReadFile(profile_->FilePath());
  EXPECT_NE(settings.find("DefaultAlgorithm=Manual\n"), std::string::npos);
  EXPECT_NE(settings.find("ThresholdCROSS=0.6\n"), std::string::npos);
  EXPECT_NE(settings.find("MarkShape=FilledRectangle\n"), std::string::npos);
  EXPECT_NE(settings.find("InitialPath=" + (dir_ / "Harvelund/Zorvatrack").string() + "\n"),
            std::string::npos);
  DefaultValueStruct next;
  next.Load();
  EXPECT_EQ(next.colorCount, 20);
  EXPECT_EQ(next.defaultAlgorithm, algorithm::kManual);
  EXPECT_FLOAT_EQ(next.tracking.thresholdCross, 0.6f);

  next.markWidth = 30;
  next.tracking.alwaysTrackGrayscale = true;
  next.ResetToDefaultValues();
  EXPECT_EQ(next.markWidth, 7);
  EXPECT_FALSE(next.tracking.alwaysTrackGrayscale);
  EXPECT_EQ(next.colorCount, 20);  // the colour map stays
}

// A shared map the user loaded and protected is saved with the settings without a word while its
// colours are the same; a change that cannot reach it is told, naming the file and the cause.
TEST_F(Defaults, AWriteProtectedMapIsToldOnlyWhenItsColoursChanged) {
  const fs::path shared = dir_ / "shared.col";
  std::ofstream(shared, std::ios::binary) << Bytes({1, 2, 3, 4, 5, 6});
  fs::permissions(shared, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteSettings("[Zorvatrack]\nDefaultColorMap=" + shared.string() + "\n");
  DefaultValueStruct d;
  d.Load();
  ASSERT_EQ(d.colorCount, 2);
  platform::RecordingMessageService messages;
  EXPECT_TRUE(d.Save());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_NE(ReadFile(profile_->FilePath()).find("MarkWidth=7\n"), std::string::npos);

  d.colors[1] = MapColor{9, 9, 9};
  EXPECT_FALSE(d.Save());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            platform::FormatString(
                profile_ids::kColorsNotSaved,
                platform::FormatString(platform::files_ids::kWriteProtected, shared.string()),
                profile_->FilePath()));
  EXPECT_EQ(ReadFile(shared), Bytes({1, 2, 3, 4, 5, 6}));
  EXPECT_NE(ReadFile(profile_->FilePath()).find("DefaultColorMap=" + shared.string() + "\n"),
            std::string::npos);  // the keys are written all the same
}

// Two running instances over one settings file: each save writes what that instance changed and
// takes over what the other one saved meanwhile; a key both changed ends as the later save left
// it.
TEST_F(Defaults, TwoInstancesKeepEachOthersChanges) {
  DefaultValueStruct a, b;
  a.Load();
  b.Load();
  a.verticalLimit = 30;
  ASSERT_TRUE(a.Save());
  b.horizontalLimit = 20;
  b.tracking.thresholdCross = 0.7;
  ASSERT_TRUE(b.Save());
  std::string settings = ReadFile(profile_->FilePath());
  EXPECT_NE(settings.find("HorizontalLimit=20\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("VerticalLimit=30\n"), std::string::npos) << settings;
  EXPECT_EQ(b.verticalLimit, 30);  // taken over in memory as well

  a.colors[0] = MapColor{1, 2, 3};
  a.markWidth = 11;
  ASSERT_TRUE(a.Save());  // a's exit: its threshold, unchanged there, stays b's
  EXPECT_DOUBLE_EQ(a.tracking.thresholdCross, 0.7);
  b.markWidth = 12;
  ASSERT_TRUE(b.Save());
  settings = ReadFile(profile_->FilePath());
  EXPECT_NE(settings.find("MarkWidth=12\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("ThresholdCROSS=0.7\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("VerticalLimit=30\n"), std::string::npos) << settings;
  EXPECT_EQ(b.colors[0], (MapColor{1, 2, 3}));  // the colour map follows the same rule
  DefaultValueStruct next;
  next.Load();
  EXPECT_EQ(next.colors[0], (MapColor{1, 2, 3}));
  EXPECT_EQ(next.horizontalLimit, 20);
  EXPECT_EQ(next.verticalLimit, 30);
}

// A save that cannot reach the settings says so once, naming every cause and the settings file;
// a file it cannot read is called so and left as it is.
TEST_F(Defaults, AFailedSaveIsToldOnceWithItsCauses) {
  WriteSettings("[Zorvatrack]\nMarkWidth=9\n");
  DefaultValueStruct d;
  d.Load();
  d.markWidth = 10;
  const std::string settingsPath = profile_->FilePath();
  {
    SCOPED_TRACE("unreadable settings file");
    fs::permissions(settingsPath, fs::perms::none);
    platform::RecordingMessageService messages;
    d.Save();
    fs::permissions(settingsPath, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, platform::LoadString(profile_ids::kNotSavedCaption));
    EXPECT_EQ(messages.shown[0].text,
              platform::FormatString(
                  profile_ids::kDefaultsNotSaved,
                  platform::FormatString(profile_ids::kCauseUnreadable, settingsPath),
                  settingsPath));
    EXPECT_EQ(ReadFile(settingsPath), "[Zorvatrack]\nMarkWidth=9\n");
  }
  {
    SCOPED_TRACE("write-protected settings and a folder in the colour map's place");
    d.colorMapPath = (dir_ / "map-folder").string();
    fs::create_directories(d.colorMapPath);
    fs::permissions(settingsPath, fs::perms::owner_read);
    platform::RecordingMessageService messages;
    EXPECT_FALSE(d.Save());
    fs::permissions(settingsPath, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find(d.colorMapPath), std::string::npos) << text;
    EXPECT_NE(text.find(platform::FormatString(profile_ids::kCauseReadOnly, settingsPath)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("The settings file is " + settingsPath), std::string::npos) << text;
    EXPECT_EQ(ReadFile(settingsPath), "[Zorvatrack]\nMarkWidth=9\n");
  }
  platform::RecordingMessageService messages;
  d.colorMapPath = (dir_ / "map.col").string();
  EXPECT_TRUE(d.Save());  // the change not written before is written now
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_NE(ReadFile(settingsPath).find("MarkWidth=10\n"), std::string::npos);
}

// "Save as..." of the colour map to a file the user may not write: the refusal is captioned as
// one for want of permission, not as an input/output error.
TEST_F(Defaults, ARefusedColourMapSaveIsCaptionedAsNoPermission) {
  const fs::path map = dir_ / "kept.col";
  std::ofstream(map, std::ios::binary) << Bytes({1, 2, 3});
  fs::permissions(map, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  DefaultValueStruct d;
  d.Load();
  platform::RecordingMessageService messages;
  EXPECT_FALSE(SaveColorMap(map.string(), d.colors, d.colorCount));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "No permission to write");
  EXPECT_EQ(messages.shown[0].text,
            platform::FormatString(platform::files_ids::kWriteProtected, map.string()));
  EXPECT_EQ(ReadFile(map), Bytes({1, 2, 3}));
}

}  // namespace
