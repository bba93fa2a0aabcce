// How the dialogs look: the table builder's group boxes and label buddies, every dialog of the
// program rendered offscreen and checked for overlapping controls and cut texts (with a picture
// of each in the build folder), and the help window a dialog's Help button opens.
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "analysis/ui/exportanalyzedlg.h"
#include "app/calibrationhost.h"
#include "app/printersettings.h"
#include "app/resource.h"
#include "app/ui/aboutdlg.h"
#include "app/ui/curseqdlg.h"
#include "app/ui/framespersecond.h"
#include "app/ui/helpwindow.h"
#include "app/ui/pagesetupdlg.h"
#include "base/app_ids.h"
#include "base/defaults.h"
#include "base/ui/defaultsdlg.h"
#include "base/ui/devcapsdlg.h"
#include "base/ui/messagedlg.h"
#include "base/ui/textformatdialog.h"
#include "base/ui/unitsorigindlg.h"
#include "calibration/ui/calibfilesdlg.h"
#include "common/dialog_check.h"
#include "common/settings_fixture.h"
#include "common/waits.h"
#include "fake_sequence.h"
#include "objects/docaccess.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/ui/connectdlg.h"
#include "objects/ui/editobjseqdlg.h"
#include "objects/ui/exportdlg.h"
#include "objects/ui/loadversiondlg.h"
#include "objects/ui/objectpanels.h"
#include "objects/ui/objeditor.h"
#include "platform/message_service.h"
#include "sequences/avisequence.h"
#include "sequences/dib.h"
#include "sequences/ui/avidlg.h"
#include "sequences/ui/colreducedlg.h"
#include "sequences/ui/filterdlg.h"
#include "sequences/ui/gammadlg.h"

namespace {

namespace fs = std::filesystem;
using platform::ControlKind;
using testing::HasSubstr;
using testing::IsEmpty;

// Shows the dialog and waits until the offscreen platform has laid it out.
void Show(QWidget& dialog) {
  // Geometry is read right after this, so the wait for exposure and the extra event pass let
  // pending layout and resize events run before any check measures a control.
  dialog.show();
  ASSERT_TRUE(waits::WindowExposed(&dialog));
  QApplication::processEvents();
}

TEST(DialogCheck, FindsCoveredControlsCutTextsAndShownAmpersands) {
  // A caption box laid over the cells of its rows, a label whose ampersand shows, a squeezed
  // button and a title wider than the dialog.
  QWidget dialog;
  // The title is longer than the 160-pixel fixed width set below can show, which gives the title
  // fault.
  dialog.setWindowTitle("A title far wider than this little dialog can show");
  auto* grid = new QGridLayout(&dialog);
  // The box spans rows 0 to 1 and columns 0 to 1, the same cells the label and edit take next, so
  // it lies over them instead of holding them as the table builder's boxes do.
  grid->addWidget(new QGroupBox("Limits"), 0, 0, 2, 2);
  grid->addWidget(new QLabel("H&orizontal:"), 0, 0);
  grid->addWidget(new QLineEdit, 0, 1);
  auto* button = new QPushButton("Default values");
  // Twelve pixels cannot hold "Default values", which gives the cut-text fault.
  button->setFixedWidth(12);
  grid->addWidget(button, 2, 0);
  dialog.setFixedWidth(160);
  Show(dialog);
  // Each fault comes back as a text, and the lambda matches by substring, so each expectation pins
  // only the distinctive part of one message.
  const auto faults = dialogcheck::LayoutFaults(&dialog);
  auto any = [&](const char* what) {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(what) != std::string::npos; });
  };
  // The whole fault list is printed if this first expectation fails, enough to read every message
  // at once.
  EXPECT_TRUE(any("QGroupBox '' \"Limits\" overlaps QLabel")) << testing::PrintToString(faults);
  EXPECT_TRUE(any("\"H&orizontal:\" shows its ampersand"));
  EXPECT_TRUE(any("\"Default values\" is cut"));
  EXPECT_TRUE(any("the title"));
}

// The test below reads each row as id, kind and text, then grid row and column, and for the boxes
// a row and column span. A box's span counts its own caption row: Limits at row 0 spanning 3 holds
// rows 1 and 2, and Shape at row 3 spanning 2 holds row 4.
const platform::ControlSpec kProbe[] = {
    {10, ControlKind::kGroupBox, "Limits", 0, 0, 3, 2},
    {11, ControlKind::kLabel, "H&orizontal:", 1, 0},
    {12, ControlKind::kEdit, "", 1, 1},
    {13, ControlKind::kLabel, "&Vertical:", 2, 0},
    {14, ControlKind::kEdit, "", 2, 1},
    {20, ControlKind::kGroupBox, "Shape", 3, 0, 2, 2},
    {21, ControlKind::kRadioButton, "&Rectangle", 4, 0, 1, 1, 1},
    {22, ControlKind::kRadioButton, "C&ircle", 4, 1, 1, 1, 1},
    {30, ControlKind::kLabel, "&Colors:", 5, 0},  // no field in its row: the next control
    {31, ControlKind::kPushButton, "Edit...", 6, 1},
    {40, ControlKind::kLabel, "Drag && &drop", 7, 0},  // nothing follows
    {1, ControlKind::kDefPushButton, "OK", 0, 3},
    {2, ControlKind::kPushButton, "Cancel"},
};

TEST(TableDialogLayout, GroupBoxesHoldTheirRowsAndLabelsNameTheirFields) {
  // The builder places and parents every control from the table. The checks below see which widget
  // each control ended up in and which buddy each label got.
  platform::TableDialog dialog(nullptr, "Probe", kProbe);
  auto* limits = dialog.ControlAs<QGroupBox>(10);
  auto* shape = dialog.ControlAs<QGroupBox>(20);
  // Rows 1 and 2 fall inside the Limits span, so their controls are reparented into that box. Row
  // 4 falls inside Shape, so 21 and 22 go there.
  for (int id : {11, 12, 13, 14}) EXPECT_EQ(dialog.Control(id)->parentWidget(), limits) << id;
  for (int id : {21, 22}) EXPECT_EQ(dialog.Control(id)->parentWidget(), shape) << id;
  // The others lie in the dialog's body (which scrolls on a small screen), the buttons below it.
  for (int id : {10, 20, 30, 31})
    EXPECT_EQ(dialog.Control(id)->parentWidget()->parentWidget(), &dialog) << id;
  // The buttons are direct children of the dialog, one level above the body that holds the other
  // controls.
  for (int id : {1, 2}) EXPECT_EQ(dialog.Control(id)->parentWidget(), &dialog) << id;
  // A label takes as buddy the field to its right in its own row.
  EXPECT_EQ(dialog.ControlAs<QLabel>(11)->buddy(), dialog.Control(12));
  EXPECT_EQ(dialog.ControlAs<QLabel>(13)->buddy(), dialog.Control(14));
  // Row 5 has nothing after label 30, so its buddy is the next control in the table, the button in
  // row 6.
  EXPECT_EQ(dialog.ControlAs<QLabel>(30)->buddy(), dialog.Control(31));
  // "&&" turns into one shown ampersand, and the mnemonic mark before "d" is dropped from the text
  // even though nothing follows to take it.
  EXPECT_EQ(dialog.ControlAs<QLabel>(40)->text().toStdString(), "Drag & drop");

  // A control put in the place of a field stays in its box and keeps its label.
  auto* spin = new QSpinBox;
  // The spin box takes id 14's place. It inherits the old control's parent box and the label link
  // that pointed to it.
  dialog.ReplaceControl(14, spin);
  EXPECT_EQ(spin->parentWidget(), limits);
  EXPECT_EQ(dialog.ControlAs<QLabel>(13)->buddy(), spin);

  // The faults are measured only after showing, so the replacement control is part of the layout
  // that gets checked.
  Show(dialog);
  EXPECT_THAT(dialogcheck::LayoutFaults(&dialog), IsEmpty());
  // Captions stand above their rows, OK sits right of the other controls in the bottom row.
  EXPECT_LT(limits->mapTo(&dialog, QPoint()).y() + limits->fontMetrics().height(),
            dialog.Control(11)->mapTo(&dialog, QPoint()).y());
  // OK's rectangle is mapped into dialog coordinates because the buttons have a different parent
  // than the body's controls.
  const QRect ok(dialog.Control(1)->mapTo(&dialog, QPoint()), dialog.Control(1)->size());
  EXPECT_GT(ok.top(), dialog.Control(40)->geometry().bottom());
  // Cancel has no grid place in the table, yet it shares OK's parent and lands to OK's right.
  EXPECT_GT(dialog.Control(2)->x(), ok.left());
}

// The fixture adds nothing to TempSettings; it only gives these tests their own name.
class DialogLayout : public TempSettings {};

TEST_F(DialogLayout, EveryDialogShowsItsControlsWithoutOverlapOrCutText) {
  DefaultValueStruct defaults;
  defaults.Load();
  Resource document(FileName("/data/gait/run.par"), true);
  // The long path and name give the cut-text check real texts to measure in every dialog that
  // shows them.
  auto* first = new FakeSequence("/data/gait/2024-05-17/treadmill_left_camera_200hz.bld", 250,
                                 200.0f, 640, 480);
  first->fsData.sequenceName = "Treadmill run, left camera, 4.5 km/h";
  first->fsData.date = "17.05.2024 10:42";
  document.AddFrameSequence(first);
  document.AddFrameSequence(new FakeSequence("/data/gait/right.bld", 250, 200.0f));
  FS_Data videoData;
  videoData.framesPerSecond = 25.0f;
  videoData.frames = 120;
  videoData.width = 720;
  videoData.height = 576;
  videoData.sequenceName = "Long jump, side view";
  // The model is built from the same values later copied into the video, so the two AVI dialogs
  // agree.
  AviPropertiesModel aviModel(videoData, 25.0, 24);
  AviFrameSequence video("/data/videos/2024/long_jump_side_view_take_03.avi", nullptr);
  video.fsData = videoData;
  // Object sequences for the object dialogs and panels: three live ones, one deleted.
  ResObjectSequences& objects = *document.ObjectSequences();
  // Four sequences are made. Deleting one below leaves three live ones and one deleted one for the
  // "recover" dialog to list.
  for (const char* name : {"Right knee, lateral epicondyle", "Hip", "Ankle", "Toe"})
    objects.NewSequence(0x101)->name = name;
  objects.DeleteSequence(3);
  // A current sequence gives the editors and panels an object to open on.
  objects.Find(1, 0xFFFF)->MakeCurrent();
  // This point puts data into sequence 1 of the first camera, so the panels have something to
  // show.
  objdoc::SubsOf(*first).Find(1)->AddPoint(1, 320.5f, 211.25f);
  SubObjectSequence* hipInVideo = objdoc::SubsOf(*first).Find(1);
  // A panel shows the current object once it is visible.
  auto panel = [&](auto made) {
    // The panel is shown before it gets its sequence, the order the comment above requires. The
    // pointer then converts to the QWidget type the case table returns.
    made->show();
    made->SetObjectSequence(hipInVideo);
    return std::unique_ptr<QWidget>(std::move(made));
  };
  ResourceCalibrationHost calibrationHost(document);
  // These paths give the document-files and camera-parameter dialogs file names to display.
  first->SetCalibrationFile("/data/gait/calibration/treadmill_left.cdc");
  first->SetCameraFile("/data/gait/calibration/left.cam", false);
  first->SetCalibrationImage("/data/gait/calibration/grid_left.bld");
  CDIB dib;
  UnitsOrigin units;
  float rate = 25.0f;
  PrinterSettings page;
  // The page comes from printer values, so the page-setup dialog opens with a page filled in.
  page.FromPrinter({4960, 7015, 600, 600, 210, 297}, std::nullopt);

  // Each case builds its dialog only when the loop reaches it. That way each dialog lives for just
  // its own check, and its name also labels the trace and the picture.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Case cases[] = {
      {"about", [] { return std::make_unique<ZorvatrackAboutDlg>(nullptr); }},
      {"info", [&] { return std::make_unique<CurSeqDlg>(document, 1, nullptr); }},
      {"presettings",
       [&] { return std::make_unique<ObjectSequenceDefaultsDlg>(nullptr, defaults); }},
      {"colors", [&] { return std::make_unique<ColorDialog>(nullptr, defaults); }},
      {"framerate", [&] { return std::make_unique<FramesPerSecondDlg>(nullptr, &rate, 30.0f); }},
      {"error",
       [] {
         // The error and question messages use the program's own dialog ids and its real texts,
         // line breaks included.
         return std::make_unique<MessageDlg>(
             "Usage error", "\nDecimal point and column separation can not be identical!",
             ids::kErrorDialog, nullptr);
       }},
      {"question",
       [] {
         return std::make_unique<MessageDlg>(
             "Unsaved object sequence",
             "\nThe image sequence run.bld contains changed object sequences.\n\nDo you want "
             "the object sequences to be saved?",
             ids::kQuestionDialog, nullptr);
       }},
      {"textformat", [] { return std::make_unique<TextFormatDialog>(nullptr); }},
      {"units", [&] { return std::make_unique<UnitsOriginDlg>(nullptr, units); }},
      {"loadversion", [] { return std::make_unique<LoadVersionDlg>(nullptr, 3); }},
      {"avi", [&] { return std::make_unique<AviPropertiesDlg>(nullptr, video, aviModel); }},
      {"avirate", [&] { return std::make_unique<AVIfpsDlg>(nullptr, aviModel); }},
      {"filter", [&] { return std::make_unique<FilterDlg>(nullptr, dib); }},
      {"gamma", [&] { return std::make_unique<GammaDialog>(nullptr, dib, nullptr); }},
      {"colreducesetup", [] { return std::make_unique<SetupColReduceDlg>(nullptr, 250); }},
      {"colreduce", [&] { return std::make_unique<ColReduceDlg>(nullptr, *first); }},
      {"editobjectsequence",
       [&] { return std::make_unique<EditObjectSequenceDlg>(*objects.Find(0, 0xFFFF), nullptr); }},
      {"objecteditor", [&] { return std::make_unique<ObjectEditor>(nullptr, document); }},
      {"recover", [&] { return std::make_unique<UndeleteDialog>(nullptr, document); }},
      {"export", [&] { return std::make_unique<ObjectExport>(nullptr, document, *first); }},
      {"analysisexport",
       [&] { return std::make_unique<ExportAnalyzeData>(nullptr, document, first); }},
      {"objectpanel",
       [&] { return panel(std::make_unique<ObjectSequenceDlg>(document, nullptr)); }},
      {"templatepanel",
       [&] { return panel(std::make_unique<ObjectTemplateDlg>(document, nullptr)); }},
      {"connectionpanel", [&] { return std::make_unique<ConnectDlg>(document, nullptr); }},
      {"documentfiles",
       [&] {
         // The document-files dialog opens in its new-document mode on camera 1.
         return std::make_unique<CalibFilesDlg>(nullptr, calibrationHost, 1,
                                                CalibFilesDlg::kNewDocumentMode);
       }},
      {"cameraparameters", [&] { return std::make_unique<EditCameraParaDlg>(nullptr, *first); }},
      {"pagesetup", [&] { return std::make_unique<PageSetupDialog>(nullptr, page); }},
      {"devcaps",
       [&] {
         QWidget screen;
         return std::make_unique<DevCapsDlg>(nullptr, ScreenCaps(screen));
       }},
  };
  for (const Case& c : cases) {
    // Every failure inside the loop carries the case name, so a fault points at its dialog.
    SCOPED_TRACE(c.name);
    // The dialog is destroyed at the end of each pass, before the next one is made.
    std::unique_ptr<QWidget> dialog = c.make();
    Show(*dialog);
    EXPECT_THAT(dialogcheck::LayoutFaults(dialog.get()), IsEmpty());
    // One picture per dialog is written to the build folder, named after its case.
    const fs::path shot = fs::path(ZORVAT_BUILD_DIR) / (std::string("dialog_") + c.name + ".png");
    // The save result is checked so that a picture that failed to write shows up as a failure.
    EXPECT_TRUE(dialog->grab().save(QString::fromStdString(shot.string())));
  }
}

// Counts the key presses that reach a window.
class KeyCounter : public QObject {
 public:
  // Only key presses are counted. Returning false passes every event on to the window.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    return false;
  }
  int presses = 0;
};

TEST_F(DialogLayout, HelpFromAModalDialogComesToTheFrontAndTakesKeys) {
  QMainWindow main;
  // The main window is maximized so the modal dialog and the help window both open over it.
  main.showMaximized();
  ASSERT_TRUE(waits::WindowExposed(&main));
  HelpWindow help("qrc:/help/");
  // The handler is global and ignores the topic id, always showing the index. It is cleared after
  // Execute so later tests cannot reach this help window.
  platform::SetHelpHandler([&](int) { help.ShowTopic({"index.html", {}}); });
  DefaultValueStruct defaults;
  defaults.Load();
  ObjectSequenceDefaultsDlg dialog(&main, defaults);
  KeyCounter keys;
  bool active = false;
  // Execute blocks in the dialog's own event loop, so the user's steps are queued on a zero timer
  // that runs inside that loop while the dialog is modal.
  QTimer::singleShot(0, &dialog, [&] {
    dialog.ControlAs<QPushButton>(platform::kIdHelp)->click();
    // The result is stored, not asserted, so the steps go on and the dialog still gets closed
    // below.
    active = waits::Until([&] { return QApplication::activeWindow() == &help; });
    ASSERT_TRUE(help.windowHandle());
    help.windowHandle()->installEventFilter(&keys);
    // A modal dialog that blocked other windows would keep this press from reaching the filter,
    // and the count would stay at zero.
    QTest::keyClick(help.windowHandle(), Qt::Key_Down);
    // Clicking button 2 ends the dialog's loop, and Execute returns that id.
    dialog.ControlAs<QPushButton>(2)->click();
  });
  EXPECT_EQ(dialog.Execute(), 2);
  platform::SetHelpHandler(nullptr);
  EXPECT_TRUE(help.isVisible());
  // The main window takes the help over, so that it stays in front of it.
  EXPECT_EQ(help.windowHandle()->transientParent(), main.windowHandle());
  EXPECT_TRUE(active) << "the help window did not become the active window";
  EXPECT_EQ(keys.presses, 1) << "the dialog blocks the help window";
}

}  // namespace
