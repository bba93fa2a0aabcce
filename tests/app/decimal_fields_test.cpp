// Numbers typed into dialog fields, as a German user types them and as anyone else does: every
// field of every dialog of the program that the decimal rule governs takes "1,5" as 1.5 (or,
// where the dialog has its own refusal, refuses it with that message), typed key by key; the
// AVI rate and the scale dialog's length take what is typed; a text that is no number is
// refused with a message naming the field, and the files the dialogs write keep the point.
// Each test runs under de_DE.UTF-8 (the numeric locale put back to C, as the program does at
// start) and under C. The tests of a text that reads two ways with the desktop's thousands
// separator ("1,250" under en_US, "1.250" under de_DE) set the desktop's locale alone.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <chrono>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/anlwindialogs.h"
#include "analysis/ui/anlwindialogs_ui.h"
#include "app/calibrationhost.h"
#include "app/printersettings.h"
#include "app/resource.h"
#include "app/ui/dialogcatalog.h"
#include "app/ui/framespersecond.h"
#include "base/defaults.h"
#include "base/ui/decimalfield.h"
#include "base/ui/defaultsdlg.h"
#include "base/ui/messagedlg.h"
#include "base/unitsorigin.h"
#include "calibration/calibrat.h"
#include "calibration/ui/calibfilesdlg.h"
#include "calibration/ui/calibrationwindow.h"
#include "calibration/ui/scaledialog.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "common/waits.h"
#include "dialog_subjects.h"
#include "fake_sequence.h"
#include "objects/resobjseq.h"
#include "platform/message_service.h"
#include "platform/numeric_locale.h"
#include "sequences/avi_ids.h"
#include "sequences/avisequence.h"
#include "sequences/dib.h"
#include "sequences/ui/avidlg.h"

namespace {

constexpr int kOk = 1;
constexpr int kCrossThresholdField = 20461;

class DecimalFields : public TempSettings, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TempSettings::SetUp();
    oldLocale_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(std::setlocale(LC_ALL, GetParam()))
        << GetParam() << " is not installed (scripts/install-deps.sh makes it)";
    platform::UseCNumericLocale();
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()).section('.', 0, 0)));
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, oldLocale_.c_str());
    TempSettings::TearDown();
  }

  platform::RecordingMessageService messages_;

 private:
  std::string oldLocale_;
};

// Shows the window, makes it the active one and gives the field the focus, as a click would.
void Focus(QWidget& window, QLineEdit& edit) {
  window.show();
  ASSERT_TRUE(waits::Activated(&window));
  edit.setFocus();
  ASSERT_TRUE(edit.hasFocus());
}

// Types text over the field's contents key by key; Return ends the typing, as it does for a
// user: it presses the default button of a dialog, the page-setup panel reads the field, and
// the calibration panels hand the focus to the picture, which reads the field it leaves.
void TypeAndReturn(QLineEdit& edit, const QString& text, const char* picture = nullptr) {
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClicks(&edit, text);
  EXPECT_EQ(edit.text(), text) << "a key was dropped";
  if (picture) {
    EXPECT_TRUE(edit.window()->grab().save(QString(ZORVAT_BUILD_DIR "/") + picture));
  }
  QTest::keyClick(&edit, Qt::Key_Return);
  QApplication::processEvents();
}

std::vector<QLineEdit*> DecimalFieldsOf(QWidget& window) {
  std::vector<QLineEdit*> fields;
  for (QLineEdit* edit : window.findChildren<QLineEdit*>())
    if (DecimalField::Of(edit) && edit->isVisibleTo(&window) && edit->isEnabled())
      fields.push_back(edit);
  return fields;
}

// The classes of a governed field's widget and of every widget around it (a panel inside its
// window, say), as the sources name them.
void AddClassesAround(QWidget* edit, std::set<std::string>& classes) {
  for (QWidget* w = edit; w; w = w->parentWidget()) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    if (status == 0 && name) classes.insert(name);
    std::free(name);
  }
}

// The program's sources that put the decimal rule on a field.
std::vector<std::filesystem::path> SourcesGoverningFields() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = ZORVAT_SOURCE_DIR;
  for (const char* floor :
       {"platform", "base", "calibration", "sequences", "objects", "analysis", "app"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / floor)) {
      if (entry.path().extension() != ".cpp" || entry.path().filename() == "decimalfield.cpp")
        continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("DecimalField::Govern(") != std::string::npos)
        files.push_back(entry.path());
    }
  }
  return files;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_P(DecimalFields, EveryGovernedFieldOfEveryDialogTakesACommaAsThePoint) {
  Subjects subjects;
  g_PageSetupInInches = false;
  int dialogs = 0, fields = 0;
  std::set<std::string> walked;  // classes around the fields the walk reached
  for (const DialogOpening& opening : ProgramDialogs()) {
    std::unique_ptr<QWidget> probe = opening.open(subjects.all);
    if (!probe) continue;
    probe->show();
    const std::vector<QLineEdit*> found = DecimalFieldsOf(*probe);
    std::vector<QString> names;
    for (QLineEdit* edit : found) {
      names.push_back(edit->objectName());
      AddClassesAround(edit, walked);
    }
    probe.reset();
    dialogs += !names.empty();
    // Each field in a dialog of its own, so that a refusal in one cannot hide another.
    for (const QString& name : names) {
      SCOPED_TRACE(std::string(opening.name) + " field " + name.toStdString());
      ++fields;
      messages_.shown.clear();
      std::unique_ptr<QWidget> window = opening.open(subjects.all);
      auto* edit = window->findChild<QLineEdit*>(name);
      ASSERT_NE(edit, nullptr);
      Focus(*window, *edit);
      const QString before = edit->text();
      auto* ok = window->findChild<QPushButton*>(QString::number(kOk));
      // The cross-correlation threshold takes -1 to 1 only: a comma there is "0,5".
      const bool threshold = name == QString::number(kCrossThresholdField);
      TypeAndReturn(*edit, threshold ? "0,5" : "1,5");
      DecimalField* rule = DecimalField::Of(edit);
      if (rule->Taken()) {
        EXPECT_EQ(*rule->Taken(), threshold ? 0.5 : 1.5);
        EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
        // A dialog ends with OK; a panel stays.
        if (auto* dialog = qobject_cast<QDialog*>(window.get()); dialog && ok) {
          EXPECT_EQ(dialog->result(), kOk);
        }
      } else {
        // Only a dialog with its own refusal refuses the comma, with its message; it stays
        // open and its field shows the value it had.
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].text, "Enter a real number. Use a dot as hyphen.");
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(edit->text(), before);
      }
    }
  }
  // Every source that puts the rule on a field belongs to a dialog the walk reached: a dialog
  // missing from the program's list of dialogs cannot escape the check.
  const std::vector<std::filesystem::path> governing = SourcesGoverningFields();
  EXPECT_EQ(governing.size(), 7u);
  for (const std::filesystem::path& file : governing) {
    const std::string text = ReadAll(file.string());
    bool reached = false;
    for (const std::string& cls : walked)
      reached = reached || text.find(cls + "::") != std::string::npos;
    EXPECT_TRUE(reached) << file << " governs a field of a dialog the walk did not open";
  }
  // AVI rate, frame rate, presettings, camera parameters, page setup, scale and display style.
  EXPECT_EQ(dialogs, 7);
  EXPECT_EQ(fields, 1 + 1 + 1 + 9 + 8 + 3 + 2);
  // The dialogs took what was typed: the documents' rate and the display style's record.
  EXPECT_EQ(subjects.rate, 1.5f);
  EXPECT_EQ(subjects.aviModel.Rate(), 1.5f);
  EXPECT_EQ(subjects.defaults.tracking.thresholdCross, 0.5);
  // The camera-parameter file holds all nine as typed (the scale dialog, later, derives the
  // camera's own from its scale again).
  Calibration written;
  written.SetImageSize(1.0, 1.0, 640, 480);
  ASSERT_TRUE(written.SetCameraFile(subjects.folder.File("left.cam")));
  const CameraParameters& camera = written.camera;
  for (double value : {camera.Ncx, camera.Nfx, camera.dx, camera.dy, camera.dpx, camera.dpy,
                       camera.Cx, camera.Cy, camera.sx})
    EXPECT_EQ(value, 1.5);
  // "1,5" : 1 and then 1.5 : "1,5".
  EXPECT_EQ(subjects.document.Sequence(0)->aspect, 1.0);
  // 1.5 mm of margin on every side and the print area's start; its size keeps 10 mm at least.
  const PrinterSettings& page = subjects.page;
  for (std::int32_t hundredths : {page.MarginLeft, page.MarginRight, page.MarginTop,
                                  page.MarginBottom, page.AreaLeft, page.AreaTop})
    EXPECT_EQ(hundredths, 150);
  EXPECT_EQ(subjects.displayStyle.verticalFactor, "2.5");
}

TEST_P(DecimalFields, AviRateTakes2997) {
  FS_Data data;
  data.framesPerSecond = 25.0f;
  data.frames = 120;
  AviPropertiesModel model(data, 25.0, 24);
  AviFrameSequence video("/data/videos/jump.avi", nullptr);
  AviPropertiesDlg properties(nullptr, video, model);
  bool typed = false;
  QTimer::singleShot(0, &properties, [&] {
    auto* rate = qobject_cast<AVIfpsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(rate, nullptr);
    auto* edit = rate->ControlAs<QLineEdit>(aviid::kRateEdit);
    Focus(*rate, *edit);
    TypeAndReturn(*edit, "29,97", "typed_avi_rate.png");
    typed = !rate->isVisible();
    if (!typed) rate->done(2);
  });
  properties.ControlAs<QPushButton>(aviid::kChangeRate)->click();
  EXPECT_TRUE(typed);
  EXPECT_EQ(model.Rate(), 29.97f);
  EXPECT_EQ(properties.ControlAs<QLabel>(aviid::kRate)->text(), "29.970000");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_P(DecimalFields, ScaleLengthTakes15) {
  Subjects subjects;
  CalibrationWindow window(subjects.calibrationHost, 1, nullptr);
  ASSERT_EQ(window.Layout(), CalibrationWindow::kScaleLayout);
  auto* length = window.Scale()->ControlAs<QLineEdit>(20653);
  Focus(window, *length);
  TypeAndReturn(*length, "1,5");
  EXPECT_EQ(length->text(), "1.5");
  // 1.5 mm over the 250 pixels the two points lie apart (at the relation 1.25).
  const Calibration& camera = *subjects.document.Sequence(0);
  EXPECT_NEAR(camera.lengthScale, 0.1 * 1.5 / 250.0, 1e-9);
  window.Scale()->UpdateValues();
  EXPECT_EQ(length->text(), "1.500000");
  EXPECT_TRUE(messages_.shown.empty());
}

// A text that is still no number is refused with a message that names the field and what was
// typed; the dialog stays open, the field shows the value it had, and nothing changes.
TEST_P(DecimalFields, TextThatIsNoNumberIsRefusedNamingTheField) {
  testutil::TempDir dir;
  FakeSequence camera("/data/left.bld", 10, 25.0f);
  const std::string cam = (dir.Path() / "left.cam").string();
  camera.SetCameraFile(cam, false);
  camera.camera.dx = 0.0083;
  for (const char* typed : {"1,2,3", "1.2.3", "12a", ""}) {
    SCOPED_TRACE(typed);
    messages_.shown.clear();
    EditCameraParaDlg dialog(nullptr, camera);
    auto* dx = dialog.ControlAs<QLineEdit>(20686);
    Focus(dialog, *dx);
    TypeAndReturn(*dx, typed);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dx->text(), "0.0083");
    EXPECT_TRUE(dx->hasFocus());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].caption, "Not a number");
    EXPECT_NE(messages_.shown[0].text.find("\"dx (Sensor Element Size horiz.) [mm/sel]\" holds \"" +
                                           std::string(typed) + "\""),
              std::string::npos)
        << messages_.shown[0].text;
    EXPECT_EQ(camera.camera.dx, 0.0083);
    EXPECT_FALSE(std::filesystem::exists(cam));
  }
}

// Whole-number fields drop no key and refuse, with a message naming the field, what it holds,
// its range and the value it keeps, any text that is not a whole number in the range; the
// dialog stays open on that field and the presettings keep their values.
TEST_P(DecimalFields, WholeNumberFieldsRefuseWhatTheyCannotTake) {
  constexpr int kTemplateWidth = 20451, kYOffset = 20454, kMarkHeight = 20409, kHLimit = 20406,
                kSSDThreshold = 20460;
  struct Case {
    int id;
    const char* typed;
    const char* caption;
    const char* says;
  };
  const Case cases[] = {
      {kSSDThreshold, "1,5", "Not a number",
       "\"SSD Threshold\" holds \"1,5\", which is not a whole number"},
      {kTemplateWidth, "1,5", "Not a number", "\"Template Width\" holds \"1,5\""},
      {kTemplateWidth, "12a", "Not a number",
       "range allows it: 1 to 50.\nThe field keeps its value 8."},
      {kMarkHeight, "-3", "Number out of range",
       "\"Marker Height\" holds -3, which lies outside its range of 1 to 99.\nThe field keeps its "
       "value 7."},
      {kHLimit, "99", "Number out of range",
       "\"Horizontal\" holds 99, which lies outside its range of 1 to 50"},
      {kYOffset, "99999999999", "Number out of range", "\"Y-Offset\" holds 99999999999"},
      {kYOffset, "99999999999999999999999", "Number out of range", "range of -99 to 99"},
  };
  DefaultValueStruct defaults;
  defaults.Load();
  const DefaultValueStruct before = defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages_.shown.clear();
    ObjectSequenceDefaultsDlg dialog(nullptr, defaults);
    auto* edit = dialog.ControlAs<QLineEdit>(c.id);
    const QString shown = edit->text();
    Focus(dialog, *edit);
    TypeAndReturn(*edit, c.typed);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(edit->text(), shown);
    EXPECT_TRUE(edit->hasFocus());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].caption, c.caption);
    EXPECT_NE(messages_.shown[0].text.find(c.says), std::string::npos) << messages_.shown[0].text;
    EXPECT_EQ(defaults.tracking.thresholdSSD, before.tracking.thresholdSSD);
    EXPECT_EQ(defaults.templateWidth, before.templateWidth);
    EXPECT_EQ(defaults.templateYOffset, before.templateYOffset);
    EXPECT_EQ(defaults.horizontalLimit, before.horizontalLimit);
    EXPECT_EQ(defaults.markHeight, before.markHeight);
    dialog.reject();
  }
  // A whole number in range is taken.
  ObjectSequenceDefaultsDlg dialog(nullptr, defaults);
  auto* edit = dialog.ControlAs<QLineEdit>(kHLimit);
  Focus(dialog, *edit);
  TypeAndReturn(*edit, " 12 ");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(defaults.horizontalLimit, 12);
}

// The cross-correlation threshold takes only what the settings keep, -1 to 1: 1.25 is refused
// with the field's range message (three decimals) and the old value stays; -1, 0.495 and 1 are
// taken, and the settings read back the number taken, shown again as typed.
TEST_P(DecimalFields, TheCrossCorrelationThresholdTakesWhatTheSettingsKeep) {
  constexpr int kCrossThreshold = kCrossThresholdField;
  DefaultValueStruct defaults;
  defaults.Load();
  defaults.tracking.thresholdCross = 0.6;
  {
    ObjectSequenceDefaultsDlg dialog(nullptr, defaults);
    auto* edit = dialog.ControlAs<QLineEdit>(kCrossThreshold);
    Focus(dialog, *edit);
    TypeAndReturn(*edit, "1.25");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(edit->text(), "0.600");
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].caption, "Number out of range");
    EXPECT_NE(messages_.shown[0].text.find(
                  "\"Cross-correlation Threshold\" holds 1.25, which lies outside its range of "
                  "-1.000 to 1.000.\nThe field keeps its value 0.600."),
              std::string::npos)
        << messages_.shown[0].text;
    EXPECT_EQ(defaults.tracking.thresholdCross, 0.6);
    dialog.reject();
  }
  for (const auto& [typed, value, shown] :
       {std::tuple{"-1", -1.0, "-1.000"}, std::tuple{"0.495", 0.495, "0.495"},
        std::tuple{"1", 1.0, "1.000"}}) {
    SCOPED_TRACE(typed);
    messages_.shown.clear();
    {
      ObjectSequenceDefaultsDlg dialog(nullptr, defaults);
      auto* edit = dialog.ControlAs<QLineEdit>(kCrossThreshold);
      Focus(dialog, *edit);
      TypeAndReturn(*edit, typed);
      EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(defaults.tracking.thresholdCross, value);
    DefaultValueStruct read;
    read.Load();
    EXPECT_EQ(read.tracking.thresholdCross, value) << "read back as taken";
    EXPECT_TRUE(read.outOfRange.empty());
    ObjectSequenceDefaultsDlg again(nullptr, read);
    EXPECT_EQ(again.ControlAs<QLineEdit>(kCrossThreshold)->text(), shown);
  }
}

// A dialog left with OK and no field touched changes nothing: awkward values come back exactly
// and the camera-parameter file keeps every byte.
TEST_P(DecimalFields, FieldsLeftUntouchedKeepTheirExactValues) {
  testutil::TempDir dir;
  FakeSequence camera("/data/left.bld", 10, 25.0f);
  const std::string cam = (dir.Path() / "left.cam").string();
  camera.SetCameraFile(cam, false);
  camera.camera.dx = 0.00465;
  camera.camera.dy = 1.0 / 3.0;
  camera.camera.sx = 1.0000001;
  ASSERT_TRUE(camera.WriteCameraFile());
  std::filesystem::last_write_time(
      cam, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const std::string written = ReadAll(cam);
  const auto stamp = std::filesystem::last_write_time(cam);
  {
    EditCameraParaDlg dialog(nullptr, camera);
    auto* dx = dialog.ControlAs<QLineEdit>(20686);
    EXPECT_EQ(dx->text(), "0.0046");  // four decimals shown, 0.00465 kept
    Focus(dialog, *dx);
    QTest::keyClick(dx, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), kOk);
  }
  EXPECT_EQ(camera.camera.dx, 0.00465);
  EXPECT_EQ(camera.camera.dy, 1.0 / 3.0);
  EXPECT_EQ(camera.camera.sx, 1.0000001);
  EXPECT_EQ(ReadAll(cam), written);
  EXPECT_EQ(std::filesystem::last_write_time(cam), stamp);

  float rate = 29.97002997f;
  const float rateBefore = rate;
  {
    FramesPerSecondDlg dialog(nullptr, &rate, 60.0f);
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    Focus(dialog, *edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), kOk);
  }
  EXPECT_EQ(rate, rateBefore);

  DefaultValueStruct defaults;
  defaults.Load();
  defaults.tracking.thresholdCross = 1.0 / 3.0;
  {
    ObjectSequenceDefaultsDlg dialog(nullptr, defaults);
    auto* edit = dialog.ControlAs<QLineEdit>(20461);
    Focus(dialog, *edit);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  EXPECT_EQ(defaults.tracking.thresholdCross, 1.0 / 3.0);
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
}

// Numbers typed with a comma reach the files with a point.
TEST_P(DecimalFields, FilesKeepThePoint) {
  testutil::TempDir dir;
  FakeSequence camera("/data/left.bld", 10, 25.0f);
  const std::string cam = (dir.Path() / "left.cam").string();
  camera.SetCameraFile(cam, false);
  EditCameraParaDlg dialog(nullptr, camera);
  auto* dx = dialog.ControlAs<QLineEdit>(20686);
  Focus(dialog, *dx);
  TypeAndReturn(*dx, "0,0083");
  EXPECT_EQ(dialog.result(), kOk);
  EXPECT_EQ(camera.camera.dx, 0.0083);
  const std::string written = ReadAll(cam);
  EXPECT_NE(written.find("0.0083"), std::string::npos) << written;
  EXPECT_EQ(written.find("0,0083"), std::string::npos) << written;
}

// The desktop's locale as the program knows it (Qt's default locale), a QLocale of its own so
// that no system locale needs installing; the numeric locale stays C, as the program keeps it.
class DesktopLocale : public TempSettings {
 protected:
  void TearDown() override {
    QLocale::setDefault(old_);
    TempSettings::TearDown();
  }
  static void Use(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }

  platform::RecordingMessageService messages_;

 private:
  QLocale old_;
};

constexpr int kScaleLength = 20653;
// The two sizing points of Subjects lie 250 pixels apart.
constexpr double kSizingPixels = 250.0;

// The scale's length typed as a desktop of each locale writes it: a text that is also a number
// grouped by the desktop's thousands separator is refused with both numbers named, and the
// panel keeps its field and scale; a text that cannot be grouped is read as before.
TEST_F(DesktopLocale, ScaleLengthThatReadsTwoWaysIsRefusedNamingBoth) {
  struct Case {
    const char* locale;
    const char* typed;
    std::optional<double> mm;  // none: refused
    const char* says;          // what the field shows after it, or what the refusal says
  };
  const Case cases[] = {
      {"en_US", "1,250", std::nullopt,
       "1250 where \",\" separates thousands,\nas the desktop writes numbers, and 1.25 where it "
       "is the decimal mark.\n\nType 1250 without the separator, or 1.25."},
      {"ja_JP", "1,250", std::nullopt, "1250 where \",\" separates thousands"},
      {"hi_IN", "1,250", std::nullopt, "1250 where \",\" separates thousands"},
      {"de_DE", "1.250", std::nullopt,
       "1250 where \".\" separates thousands,\nas the desktop writes numbers, and 1.25 where it "
       "is the decimal mark."},
      {"de_DE", "29,97", 29.97, "29.97"},
      {"de_DE", "1,250", 1.25, "1.250"},
      {"en_US", "1,5", 1.5, "1.5"},
      {"en_US", "0,495", 0.495, "0.495"},
      {"ja_JP", "1250.5", 1250.5, "1250.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + '"');
    Use(c.locale);
    messages_.shown.clear();
    Subjects subjects;
    CalibrationWindow window(subjects.calibrationHost, 1, nullptr);
    auto* length = window.Scale()->ControlAs<QLineEdit>(kScaleLength);
    const Calibration& camera = *subjects.document.Sequence(0);
    const QString before = length->text();
    const double scaleBefore = camera.lengthScale;
    Focus(window, *length);
    TypeAndReturn(*length, c.typed);
    if (c.mm) {
      EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
      EXPECT_EQ(length->text().toStdString(), c.says);
      EXPECT_NEAR(camera.lengthScale / (0.1 * *c.mm / kSizingPixels), 1.0, 1e-6);
      continue;
    }
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].caption, "Number read two ways");
    const std::string& text = messages_.shown[0].text;
    const std::string holds =
        "The field \"in mm\" holds \"" + std::string(c.typed) + "\", which is ";
    EXPECT_NE(text.find(holds + c.says), std::string::npos) << text;
    EXPECT_NE(text.find("The field keeps its value " + before.toStdString() + "."),
              std::string::npos)
        << text;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(length->text(), before);
    EXPECT_TRUE(length->hasFocus());
    EXPECT_EQ(camera.lengthScale, scaleBefore);
  }
}

// The refusal as the user sees it: the program's message box over the scale panel.
TEST_F(DesktopLocale, TwoReadingsMessageShowsOverThePanel) {
  Use("en_US");
  Subjects subjects;
  CalibrationWindow window(subjects.calibrationHost, 1, nullptr);
  auto* length = window.Scale()->ControlAs<QLineEdit>(kScaleLength);
  const QString before = length->text();
  DialogMessageService dialogs;
  platform::MessageService* recording = platform::SetMessageService(&dialogs);
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<MessageDlg*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    for (QLabel* label : box->findChildren<QLabel*>()) shown += label->text();
    EXPECT_TRUE(box->grab().save(ZORVAT_BUILD_DIR "/two_readings_message.png"));
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
  });
  poll.start(20);
  Focus(window, *length);
  TypeAndReturn(*length, "1,250");
  platform::SetMessageService(recording);
  EXPECT_FALSE(poll.isActive()) << "no message box was shown";
  EXPECT_NE(shown.indexOf("which is 1250 where \",\" separates thousands"), -1)
      << shown.toStdString();
  EXPECT_NE(shown.indexOf("and 1.25 where it is the decimal mark"), -1) << shown.toStdString();
  // The panel's focus is back on the field (the window manager gives the window back its own).
  EXPECT_EQ(window.focusWidget(), length);
  EXPECT_EQ(length->text(), before);
  EXPECT_TRUE(window.grab().save(ZORVAT_BUILD_DIR "/two_readings_refused.png"));
}

// A field whose dialog asks for a point keeps the rule: a point that can group thousands on the
// desktop is refused there too, while the text the program put in the field reads as it wrote it.
TEST_F(DesktopLocale, DisplayStyleSizingRefusesAGroupedPointButNotItsOwnText) {
  constexpr int kVertical = 22304;
  Use("de_DE");
  Subjects subjects;
  subjects.displayStyle.verticalFactor = "1.250";  // as a dialog of before stored it
  {
    DarstArtAngeben dialog(nullptr, subjects.displayStyle, 0);
    auto* vertical = dialog.ControlAs<QLineEdit>(kVertical);
    Focus(dialog, *vertical);
    QTest::keyClick(vertical, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), kOk);
    EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
  }
  EXPECT_EQ(subjects.displayStyle.verticalFactor, "1.250");
  DarstArtAngeben dialog(nullptr, subjects.displayStyle, 0);
  auto* vertical = dialog.ControlAs<QLineEdit>(kVertical);
  Focus(dialog, *vertical);
  TypeAndReturn(*vertical, "2.500");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(vertical->text(), "1.250");
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("\"Vertical\" holds \"2.500\", which is 2500 where"),
            std::string::npos)
      << messages_.shown[0].text;
  EXPECT_EQ(subjects.displayStyle.verticalFactor, "1.250");
}

INSTANTIATE_TEST_SUITE_P(Locales, DecimalFields, testing::Values("de_DE.UTF-8", "C"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == 'C' ? "C" : "German");
                         });

}  // namespace
