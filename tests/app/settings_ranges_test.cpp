// A number a dialog takes is the number the settings give back: every number the settings read
// with a range is taken by its dialog over exactly that range, so nothing typed and accepted is
// later replaced; a number beyond the range is refused by the dialog, and one the settings file
// holds is told once when the program reads its settings, with the value used in its place.

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/zorvatrackapp.h"
#include "base/defaults.h"
#include "base/profile.h"
#include "base/textformat.h"
#include "base/ui/defaultsdlg.h"
#include "base/ui/textformatdialog.h"
#include "common/settings_fixture.h"
#include "common/waits.h"
#include "platform/message_service.h"
#include "platform/numbers.h"
#include "sequences/imagedialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 1;

class SettingsRanges : public TempSettings {
 protected:
  platform::RecordingMessageService messages_;
};

// Types text over the dialog's field id and presses Return (its OK); true when the dialog took
// it and closed.
bool TypeAndOk(platform::TableDialog& dialog, int id, const std::string& text) {
  dialog.show();
  waits::Activated(&dialog);
  auto* edit = dialog.ControlAs<QLineEdit>(id);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QString::fromStdString(text));
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  return !dialog.isVisible() && dialog.result() == kOk;
}

// Every ranged setting and its dialog, at both ends of the range and one step beyond: the
// dialog takes the ends and the settings read them back as taken, without a note; the dialog
// refuses the step beyond, and a file holding it is noted with the default used.
TEST_F(SettingsRanges, EachRangedSettingAndItsDialogAgree) {
  struct Row {
    int control;  // in the presettings dialog, or the text-format dialog's precision
    const char* key;
    double low, high, step;
    std::function<double()> read;  // the number the settings give back now
  };
  const auto defaults = [](auto field) {
    return [field] {
      DefaultValueStruct d;
      d.Load();
      return static_cast<double>(field(d));
    };
  };
  const Row rows[] = {
      {20451, "TemplateWidth", 1, 50, 1, defaults([](auto& d) { return d.templateWidth; })},
      {20452, "TemplateHeight", 1, 50, 1, defaults([](auto& d) { return d.templateHeight; })},
      {20453, "TemplateXOffset", -99, 99, 1, defaults([](auto& d) { return d.templateXOffset; })},
      {20454, "TemplateYOffset", -99, 99, 1, defaults([](auto& d) { return d.templateYOffset; })},
      {20408, "MarkWidth", 1, 99, 1, defaults([](auto& d) { return d.markWidth; })},
      {20409, "MarkHeight", 1, 99, 1, defaults([](auto& d) { return d.markHeight; })},
      {20406, "HorizontalLimit", 1, 50, 1, defaults([](auto& d) { return d.horizontalLimit; })},
      {20407, "VerticalLimit", 1, 50, 1, defaults([](auto& d) { return d.verticalLimit; })},
      {20460, "ThresholdSSD", 0, 255, 1, defaults([](auto& d) { return d.tracking.thresholdSSD; })},
      {20461, "ThresholdCROSS", -1, 1, 0.001,
       defaults([](auto& d) { return d.tracking.thresholdCross; })},
      {21153, "FloatingpointPrecision", 0, 10, 1,
       [] {
         std::vector<RangeNote> notes;
         return static_cast<double>(TextFormat::StoredPrecision(notes));
       }},
  };
  const auto takes = [](int control, const std::string& text) {
    if (control == 21153) {
      TextFormatDialog dialog(nullptr);
      return TypeAndOk(dialog, control, text);
    }
    DefaultValueStruct d;
    d.Load();
    ObjectSequenceDefaultsDlg dialog(nullptr, d);
    return TypeAndOk(dialog, control, text);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    for (const double end : {row.low, row.high}) {
      messages_.shown.clear();
      EXPECT_TRUE(takes(row.control, platform::FormatG(end))) << end;
      EXPECT_EQ(row.read(), end) << "read back as taken";
      EXPECT_TRUE(messages_.shown.empty());
    }
    for (const double beyond : {row.low - row.step, row.high + row.step}) {
      messages_.shown.clear();
      EXPECT_FALSE(takes(row.control, platform::FormatG(beyond))) << beyond;
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].caption, "Number out of range");
      WriteSettings("[Zorvatrack]\n" + std::string(row.key) + "=" + platform::FormatG(beyond) +
                    "\n");
      std::vector<RangeNote> notes;
      DefaultValueStruct d;
      d.Load();
      notes = d.outOfRange;
      TextFormat::StoredPrecision(notes);
      ASSERT_EQ(notes.size(), 1u) << beyond;
      EXPECT_EQ(notes[0].key, row.key);
      EXPECT_EQ(notes[0].held, platform::FormatG(beyond));
      EXPECT_EQ(notes[0].low, platform::FormatG(row.low));
      EXPECT_EQ(notes[0].high, platform::FormatG(row.high));
    }
    WriteSettings("");
  }
}

// The gamma factors the gamma dialog sets (its slider's ends, 0.25 and 2) and the raw cameras'
// factor are read back as they are.
TEST_F(SettingsRanges, GammaFactorsTheDialogSetsAreReadBack) {
  for (const double factor :
       {GammaDialogModel::kMinPosition / 100.0, GammaDialogModel::kMaxPosition / 100.0, 0.75}) {
    SCOPED_TRACE(factor);
    DefaultValueStruct d;
    d.Load();
    d.gammaRed = d.gammaGreen = d.gammaBlue = factor;
    d.Save();
    DefaultValueStruct read;
    read.Load();
    EXPECT_EQ(read.gammaRed, factor);
    EXPECT_EQ(read.gammaBlue, factor);
    EXPECT_TRUE(read.outOfRange.empty());
  }
}

// A settings file holding the threshold 1.25 (and a marker width and a precision beyond their
// ranges): the program tells it once, as it reads its settings, names each with the value it
// uses, tracks with 0.495, and the file holds 0.495 once the program has ended, without a second
// message.
TEST_F(SettingsRanges, ANumberOutOfRangeInTheFileIsToldOnceAndTheDefaultUsed) {
  const fs::path file = dir_ / "Harvelund/Zorvatrack/Zorvat-Player.INI";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[Zorvatrack]\nThresholdCROSS=1.25\nMarkWidth=500\n"
                         "FloatingpointPrecision=12\n";
  double used = 0;
  int shownAtStart = -1;
  char arg0[] = "zorvat";
  char* argv[] = {arg0, nullptr};
  ProgramMain(1, argv, [&](ZorvatrackApp&) {
    used = g_Defaults->tracking.thresholdCross;
    shownAtStart = static_cast<int>(messages_.shown.size());
    return 0;
  });
  EXPECT_FLOAT_EQ(used, 0.495);
  EXPECT_EQ(shownAtStart, 1);
  ASSERT_EQ(messages_.shown.size(), 1u) << "told once";
  EXPECT_EQ(messages_.shown[0].caption, "Settings out of range");
  const std::string& text = messages_.shown[0].text;
  EXPECT_NE(text.find(file.string()), std::string::npos) << text;
  for (const char* line : {"ThresholdCROSS 1.25 is outside -1 to 1; 0.495 is used",
                           "MarkWidth 500 is outside 1 to 99; 7 is used",
                           "FloatingpointPrecision 12 is outside 0 to 10; 3 is used"})
    EXPECT_NE(text.find(line), std::string::npos) << text;
  const std::string after = ReadFile(file);
  EXPECT_NE(after.find("ThresholdCROSS=0.495"), std::string::npos) << after;
  EXPECT_EQ(after.find("1.25"), std::string::npos) << after;
}

}  // namespace
