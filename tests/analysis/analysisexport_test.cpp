// The analysis-data export: one file per sequence, read back.

#include "analysis/export/analysisexport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "analysis_test_util.h"
#include "base/textformat.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "objects/stickfigure.h"
#include "platform/message_service.h"
#include "platform/strings.h"
#include "stick_figures.h"

namespace {

std::vector<std::string> Split(const std::string& line, char delimiter) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, delimiter)) fields.push_back(field);
  if (!line.empty() && line.back() == delimiter) fields.emplace_back();
  return fields;
}

std::vector<std::vector<std::string>> ReadRows(const std::string& path, char delimiter) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(Split(line, delimiter));
  return rows;
}

struct AnalysisExport : TempSettings {
  void SetUp() override {
    TempSettings::SetUp();
    // Semicolons, a decimal comma and two decimals.
    WriteSettings(
        "[Zorvatrack]\nDelimeter=SEMICOLON\nFloatingpoint=COMMA\nFloatingpointPrecision=2\n");
  }
};

TEST_F(AnalysisExport, OneFilePerSequenceWithAHeaderAndOneLinePerFrameInDisplayUnits) {
  constexpr int kFrames = 20;
  SequenceDocument d(kFrames);
  d.doc.framesPerSecond = 100.0f;
  // A moves 10 mm a frame along x (y = 2x) with no point at frame 4; B stands 30 mm above it.
  std::vector<float> ax, bx, by;
  for (int i = 0; i < kFrames; ++i) {
    ax.push_back(i == 3 ? M : 10.0f * i);
    bx.push_back(10.0f * i);
    by.push_back(20.0f * i + 30.0f);
  }
  ResObjectSequence* a = d.Make(ax);
  ResObjectSequence* b = d.Make(bx, by);
  a->name = "Knee";
  b->name = "Hip";
  d.doc.ObjectSequences()->Figure().Connect(a, b, kBlack);

  const std::vector<analysis_export::Item> items = analysis_export::ExportList(d.doc);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].fileName, platform::Format("Knee.u%02d", a->number));
  EXPECT_EQ(items[1].fileName, platform::Format("Hip.u%02d", b->number));

  UnitsOrigin units;
  units.spaceUnit = unit::kCm;
  units.timeUnit = unit::kS;
  testutil::TempDir dir("anlexport");
  platform::RecordingMessageService messages;
  ASSERT_TRUE(analysis_export::Export(d.doc, dir.Path().string(), items,
                                      {quantity::kX, quantity::kX1, quantity::kDistance}, units));
  EXPECT_TRUE(messages.shown.empty());

  const auto rows = ReadRows(dir.File(items[0].fileName), ';');
  ASSERT_EQ(rows.size(), kFrames + 1u);  // the header and every frame
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"Frame", "x [cm]", "x' [cm/s]", "Distance [cm] Hip"}));
  for (std::size_t f = 1; f < rows.size(); ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(rows[f].size(), 4u);
    EXPECT_EQ(rows[f][0], std::to_string(f));
    if (f == 4) {
      // No point: every column of the frame is empty.
      EXPECT_EQ(rows[f][1], "");
      EXPECT_EQ(rows[f][3], "");
      continue;
    }
    EXPECT_EQ(rows[f][1], platform::Format("%d,00", static_cast<int>(f) - 1));
    EXPECT_EQ(rows[f][3], "3,00");
  }
  // 1 cm a frame at 100 frames a second, where the derivative has its neighbours.
  EXPECT_EQ(rows[12][2], "100,00");
  EXPECT_EQ(rows[4][2], "");

  const auto hip = ReadRows(dir.File(items[1].fileName), ';');
  ASSERT_EQ(hip.size(), kFrames + 1u);
  EXPECT_EQ(hip[0].back(), "Distance [cm] Knee");
  EXPECT_EQ(hip[2][1], "1,00");
}

// Values far below the format's decimals and far above them, at 3 and 10 decimals, with a
// decimal point and a decimal comma: each reads back within the precision's relative error, 0
// stays 0 and a frame without a value stays empty.
TEST_F(AnalysisExport, EveryValueKeepsItsDigits) {
  const std::vector<float> x = {1e-9f, -4.49e-6f, 0.00135f, 1234.5f, 0.0f, M};
  SequenceDocument d(static_cast<int>(x.size()));
  ResObjectSequence* s = d.Make(x, x);
  for (const char* decimal : {"POINT", "COMMA"}) {
    for (int precision : {3, 10}) {
      SCOPED_TRACE(std::string(decimal) + " " + std::to_string(precision));
      WriteSettings(platform::Format(
          "[Zorvatrack]\nDelimeter=SEMICOLON\nFloatingpoint=%s\nFloatingpointPrecision=%d\n",
          decimal, precision));
      testutil::TempDir dir("anldigits");
      platform::RecordingMessageService messages;
      ASSERT_TRUE(analysis_export::Export(d.doc, dir.Path().string(), {{s, "digits"}},
                                          {quantity::kX}, UnitsOrigin{}));
      const auto rows = ReadRows(dir.File("digits"), ';');
      ASSERT_EQ(rows.size(), x.size() + 1);
      EXPECT_EQ(rows[0], (std::vector<std::string>{"Frame", "x [mm]"}));
      const char other = decimal[0] == 'C' ? '.' : ',';
      const double relative = std::max(0.5 * std::pow(10.0, 1 - precision), 1.2e-7);
      for (std::size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i + 1].size(), 2u);
        std::string text = rows[i + 1][1];
        if (x[i] == M) {
          EXPECT_EQ(text, "");
          continue;
        }
        EXPECT_EQ(text.find(other), std::string::npos) << text;
        std::replace(text.begin(), text.end(), ',', '.');
        std::size_t used = 0;
        const double read = std::stod(text, &used);
        EXPECT_EQ(used, text.size()) << text;  // one number, as a spreadsheet reads it
        if (x[i] == 0.0f) {
          EXPECT_EQ(read, 0.0) << text;
        } else {
          EXPECT_NEAR(read, x[i], std::fabs(x[i]) * relative) << text;
        }
      }
    }
  }
}

TEST_F(AnalysisExport, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
  WriteSettings("[Zorvatrack]\nDelimeter=SPC\nFloatingpoint=COMMA\nFloatingpointPrecision=2\n");
  SequenceDocument d(3);
  d.Make({1, 2, 3});
  d.Make({4, 5, 6});
  std::vector<analysis_export::Item> items = analysis_export::ExportList(d.doc);
  testutil::TempDir dir("anlexport");
  items[0].fileName = "missing/folder/a.u01";
  platform::RecordingMessageService messages;
  EXPECT_FALSE(
      analysis_export::Export(d.doc, dir.Path().string(), items, {quantity::kY}, UnitsOrigin{}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("missing/folder/a.u01"), std::string::npos);
  // With blanks between the columns the header's names keep to one column each.
  const auto rows = ReadRows(dir.File(items[1].fileName), ' ');
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Frame", "y_[mm]"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"3", "12,00"}));
}

// The rate and acceleration of an angle turning steadily by 7 degrees a frame through 0/360
// degrees, in each plane it turns in: the steady rate and no acceleration at every frame.
TEST_F(AnalysisExport, AnAngleTurningThroughZeroDegreesHasItsSteadyRateInEveryLine) {
  constexpr int kFrames = 150;
  constexpr int kFirstAngleCode = 17;  // then 3 codes (angle, rate, acceleration) a plane
  struct Case {
    TurnPlane turn;
    std::vector<int> planes;
  };
  const Case cases[] = {
      {TurnPlane::kXY, {0, 1}}, {TurnPlane::kXZ, {0, 2}}, {TurnPlane::kYZ, {0, 3}}};
  StickFigureDocument d(kFrames);
  std::vector<ResObjectSequence*> arms;
  for (const Case& c : cases) {
    MakeTurningAngle(d, c.turn, [](int f) { return (1.5 + 7.0 * f) * std::numbers::pi / 180; });
    arms.push_back(d.points.back());
  }
  testutil::TempDir dir("anlexport");
  platform::RecordingMessageService messages;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    std::vector<int> codes;
    for (int plane : cases[k].planes)
      for (int order : {1, 2}) codes.push_back(kFirstAngleCode + 3 * plane + order);
    const std::string file = "arm" + std::to_string(k);
    ASSERT_TRUE(analysis_export::Export(d.doc, dir.Path().string(), {{arms[k], file}}, codes,
                                        UnitsOrigin{}));
    const auto rows = ReadRows(dir.File(file), ';');
    ASSERT_EQ(rows.size(), kFrames + 1u);
    for (std::size_t column = 1; column <= codes.size(); ++column) {
      SCOPED_TRACE(rows[0][column]);
      const bool rate = column % 2 == 1;
      int values = 0;
      double sign = 0;
      for (std::size_t f = 1; f <= kFrames; ++f) {
        std::string text = rows[f][column];
        if (text.empty()) continue;
        std::replace(text.begin(), text.end(), ',', '.');
        const double v = std::stod(text);
        ++values;
        if (!rate) {
          EXPECT_NEAR(v, 0.0, 0.015) << f;
          continue;
        }
        if (sign == 0) sign = v < 0 ? -1 : 1;
        EXPECT_NEAR(v, sign * 7.0, 0.015) << f;
      }
      EXPECT_EQ(values, rate ? kFrames - 4 : kFrames - 8);
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A second video's export into the folder of the first's, whose sequence has the same default
// name: one question (No its default answer) names the file; Cancel and No keep it byte for
// byte and write nothing, Yes replaces it with what an export into an empty folder writes.
TEST_F(AnalysisExport, AsksOnceBeforeReplacingAFileOfTheSameName) {
  for (const int answer : {platform::kIdCancel, platform::kIdNo, platform::kIdYes}) {
    SCOPED_TRACE(answer);
    SequenceDocument d(5);
    d.Make({1, 2, 3, 4, 5});
    d.Make({7, 8, 9, 10, 11});
    const std::vector<analysis_export::Item> items = analysis_export::ExportList(d.doc);
    testutil::TempDir dir("anlreplace");
    const std::string folder = dir.Path().string();
    const std::string first = dir.Write(items[0].fileName, "Frame;x [mm]\n1;99,00\n");
    const std::filesystem::path empty = dir.Path() / "empty";
    std::filesystem::create_directory(empty);
    platform::RecordingMessageService messages;
    ASSERT_TRUE(analysis_export::Export(d.doc, empty.string(), items, {quantity::kX}, {}));
    ASSERT_TRUE(messages.shown.empty());

    messages.answers = {answer};
    EXPECT_EQ(analysis_export::Export(d.doc, folder, items, {quantity::kX}, {}),
              answer == platform::kIdYes);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].defaultAnswer, platform::kIdNo);
    EXPECT_EQ(messages.shown[0].caption, "Replace exported files");
    EXPECT_EQ(messages.shown[0].text,
              "These files exist already in the folder " + folder + ":\n" + first +
                  "\n\nDo you want them replaced by the export?\n\nYes: they are replaced.\n"
                  "No (Return) or Cancel: nothing is exported.");
    const std::string fresh = Bytes((empty / items[0].fileName).string());
    EXPECT_EQ(Bytes(first), answer == platform::kIdYes ? fresh : "Frame;x [mm]\n1;99,00\n");
    EXPECT_EQ(std::filesystem::exists(dir.File(items[1].fileName)), answer == platform::kIdYes);
  }
}

// Two sequences whose files would be one: the export names both and writes nothing, whether the
// names are the same text, lead there through a link to the folder, or are two links of one file.
TEST_F(AnalysisExport, RefusesTwoOfItsFilesInOneFile) {
  struct Row {
    const char* why;
    std::string first, second;
    bool existing;  // the file is there before the export
  };
  const Row rows[] = {
      {"one name twice", "run.u00", "run.u00", false},
      {"through a link to the folder", "run.u00", "here/run.u00", false},
      {"an existing file through the folder link", "run.u00", "here/run.u00", true},
      {"a second name of an existing file", "run.u00", "alias.u00", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    SequenceDocument d(3);
    d.Make({1, 2, 3})->name = "Hip";
    d.Make({4, 5, 6})->name = "Knee";
    std::vector<analysis_export::Item> items = analysis_export::ExportList(d.doc);
    items[0].fileName = row.first;
    items[1].fileName = row.second;
    testutil::TempDir dir("anlshared");
    std::filesystem::create_directory_symlink(dir.Path(), dir.Path() / "here");
    if (row.existing) {
      dir.Write("run.u00", "kept");
      std::filesystem::create_hard_link(dir.Path() / "run.u00", dir.Path() / "alias.u00");
    }
    platform::RecordingMessageService messages;
    messages.answers = {platform::kIdYes};
    EXPECT_FALSE(analysis_export::Export(d.doc, dir.Path().string(), items, {quantity::kX}, {}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "File names of the export");
    // Both files are named, each with what it holds.
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find(", the analysis data of \"Hip\", and "), std::string::npos) << text;
    EXPECT_NE(text.find(", the analysis data of \"Knee\"."), std::string::npos) << text;
    if (row.existing)
      EXPECT_EQ(Bytes(dir.File("run.u00")), "kept");
    else
      EXPECT_FALSE(std::filesystem::exists(dir.File("run.u00")));
  }
}

}  // namespace
