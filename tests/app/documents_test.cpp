// Documents in the running program: loading frame files, document files and camera lists,
// playback through the player commands and idle time, the frame display, clip videos and layout.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/mydocmanager.h"
#include "app/resource.h"
#include "app/sequencelist.h"
#include "app/ui/curseqdlg.h"
#include "app/ui/framespersecond.h"
#include "app/ui/mdiclient.h"
#include "app/ui/resourcewindow.h"
#include "app/ui/viewlayoutwindow.h"
#include "app/zorvatrackapp.h"
#include "base/app_ids.h"
#include "base/defaults.h"
#include "base/profile_keys.h"
#include "base/ui/messagedlg.h"
#include "common/program_fixture.h"
#include "common/waits.h"
#include "objects/docaccess.h"
#include "objects/objcommands.h"
#include "objects/osfile.h"
#include "objects/osguard.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/ui/bildview.h"
#include "objects/ui/objectpanels.h"
#include "platform/files.h"
#include "platform/message_service.h"
#include "platform/strings.h"
#include "platform/ui/choosers.h"
#include "platform/ui/table_dialog.h"
#include "sequences/avisequence.h"
#include "sequences/framesequence.h"
#include "sequences/ui/avidlg.h"
#include "sequences/ui/playercontrols.h"

namespace fs = std::filesystem;

namespace {

// Writes a frame file whose pixel (x, y) of frame k is (x + 3y + 7k) mod 256 in every plane
// (grey) or shifted per plane (colour).
void WriteBld(const fs::path& bld, int w, int h, int frames, float fps, bool rgb) {
  std::ofstream out(bld, std::ios::binary);
  for (int k = 1; k <= frames; ++k)
    for (int plane = 0; plane < (rgb ? 3 : 1); ++plane)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          out.put(static_cast<char>((x + 3 * y + 7 * k + 50 * plane) & 0xFF));
  fs::path dsc = bld;
  dsc.replace_extension(".dsc");
  std::ofstream(dsc) << "SEQUENCENAME:" << bld.stem().string() << "\nRESOLUTION:" << w << "x" << h
                     << "\nFRAMES/S:" << fps << "\nFRAMES:" << frames
                     << "\nCOLORSPACE:" << (rgb ? "RGB" : "GREY") << "\n";
}

class Documents : public ProgramTest {
 protected:
  // Starts the program as with a file name on the command line.
  Resource* Start(const fs::path& file) {
    app_->SetPendingFileName(file.string());
    app_->InitInstance();
    app_->MainWindow()->resize(1200, 800);
    QCoreApplication::processEvents();
    return app_->GetActiveDocument();
  }
  bool Command(int id) { return platform::RouteCommand(app_->Chain(), id); }
  bool Enabled(int id) { return platform::QueryCommand(app_->Chain(), id).enabled; }
  QString FrameField() { return app_->FrameField()->text(); }
  // The clip opens as a document whose frames are, pixel for pixel, the document's first ones.
  void ExpectClipHoldsTheFirstFrames(Resource* doc, const fs::path& clipBld, int frames) {
    MyDocManager loader;
    Resource* clip = loader.LoadDocument(FileName(clipBld.string()));
    ASSERT_NE(clip, nullptr) << clipBld;
    EXPECT_EQ(clip->MinFrameCount(), frames);
    for (int k = 1; k <= frames; ++k) {
      const CDIB* copy = clip->Sequence(0)->ReadFrame(k, true);
      ASSERT_NE(copy, nullptr);
      std::vector<std::uint8_t> a(copy->Bits(), copy->Bits() + copy->ImageSize());
      const CDIB* original = doc->Sequence(0)->ReadFrame(k, true);
      std::vector<std::uint8_t> b(original->Bits(), original->Bits() + original->ImageSize());
      EXPECT_EQ(a, b) << clipBld << " frame " << k;
    }
  }

  platform::RecordingMessageService messages_;
};

TEST_F(Documents, FrameFileOpensPlaysAndStops) {
  WriteBld(dir_ / "walk.bld", 32, 24, 5, 25.0f, false);
  Resource* doc = Start(dir_ / "walk.bld");
  ASSERT_NE(doc, nullptr) << (messages_.shown.empty() ? "" : messages_.shown[0].text);
  EXPECT_EQ(doc->MinFrameCount(), 5);
  EXPECT_EQ(FrameField(), "1");
  EXPECT_EQ(g_ResourceList.Next(nullptr), doc);
  // Started from the command line: the dialog's settings stay untouched.
  EXPECT_EQ(ReadFile(profile_->FilePath()).find("LastFilterIndex"), std::string::npos);

  EXPECT_TRUE(Enabled(25001));
  EXPECT_FALSE(Enabled(25002));
  ASSERT_TRUE(Command(25001));
  EXPECT_TRUE(Enabled(25002));
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(app_->DocManager()->IdlePlay());
    seen.push_back(doc->CurrentFrame());
    EXPECT_EQ(FrameField(), QString::number(doc->CurrentFrame()));
    EXPECT_EQ(app_->FrameSlider()->value(), doc->CurrentFrame());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 1, 2}));  // playback wraps to the first frame
  Command(25002);
  EXPECT_FALSE(app_->DocManager()->IdlePlay());
  Command(25006);
  Command(25004);  // previous on the first frame: the last
  EXPECT_EQ(doc->CurrentFrame(), 5);
  Command(25003);
  EXPECT_EQ(doc->CurrentFrame(), 1);

  // The view shows the frame the document is on.
  auto* view = qobject_cast<BildView*>(doc->Sequence(0)->view.data());
  ASSERT_NE(view, nullptr);
  Command(25005);
  EXPECT_EQ(view->DisplayFrame().Image().Bits()[0], doc->Sequence(0)->FrameBitmap().Bits()[0]);
  EXPECT_TRUE(doc->Sequence(0)->IsCurrentFrame(5));
}

TEST_F(Documents, OneFrameDisablesThePlayer) {
  WriteBld(dir_ / "still.bld", 16, 16, 1, 25.0f, false);
  ASSERT_NE(Start(dir_ / "still.bld"), nullptr);
  for (int id : {25001, 25002, 25003, 25004, 25005, 25006, 25095}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(Documents, ClipVideoReopensWithIdenticalPixels) {
  for (bool rgb : {false, true}) {
    const fs::path source = dir_ / (rgb ? "colour.bld" : "grey.bld");
    WriteBld(source, 20, 10, 4, 30.0f, rgb);
    Resource* doc = Start(source);
    ASSERT_NE(doc, nullptr);
    Command(25095);
    Command(25095);
    EXPECT_EQ(doc->CurrentFrame(), 3);  // each command moves on one frame
    ExpectClipHoldsTheFirstFrames(doc, dir_ / (rgb ? "colour-clipvideo.bld" : "grey-clipvideo.bld"),
                                  2);
    app_->MDIClient()->closeAllSubWindows();
    app_.reset();
    app_ = std::make_unique<ZorvatrackApp>();
    g_App = app_.get();
  }
}

// A clip whose last frame was cut off (a crash, a full disk, a copy stopped halfway): one more
// F9 cuts the piece off and says so, and every whole frame reads back at its place.
TEST_F(Documents, ACutClipReadsBackEveryWholeFrameAfterOneMoreF9) {
  const fs::path source = dir_ / "walk.bld";
  WriteBld(source, 20, 10, 4, 25.0f, false);
  Resource* doc = Start(source);
  ASSERT_NE(doc, nullptr);
  Command(25095);
  Command(25095);
  const fs::path clip = dir_ / "walk-clipvideo.bld";
  std::ofstream(clip, std::ios::binary | std::ios::app) << std::string(77, '\xEE');
  ASSERT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
  Command(25095);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Clip video");
  EXPECT_EQ(messages_.shown[0].text.rfind("The clip video " + clip.string() +
                                              " ended in 77 bytes that are no whole frame of "
                                              "20 x 10 pixels",
                                          0),
            0u)
      << messages_.shown[0].text;
  EXPECT_EQ(doc->CurrentFrame(), 4);
  EXPECT_EQ(fs::file_size(clip), 3u * 20 * 10);
  ExpectClipHoldsTheFirstFrames(doc, clip, 3);
}

TEST_F(Documents, CameraListOfThreeTilesItsViews) {
  fs::create_directories(dir_ / "cams");
  for (const char* name : {"a", "b", "c"})
    WriteBld(dir_ / "cams" / (std::string(name) + ".bld"), 64, 48, 10, 25.0f, false);
  std::ofstream(dir_ / "three.par", std::ios::binary)
      << "CAMERAS: 3\r\nCAM_1: cams\\a.bld\r\nCAM_2: cams\\b.bld\r\nCAM_3: cams\\c.bld\r\n";
  Resource* doc = Start(dir_ / "three.par");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->SequenceCount(), 3);
  auto* window = dynamic_cast<ResourceWindow*>(doc->Window());
  ASSERT_NE(window, nullptr);
  window->SubWindow()->resize(640, 240);
  QCoreApplication::processEvents();
  std::vector<QRect> places;
  for (int i = 0; i < 3; ++i) {
    auto* view = qobject_cast<QWidget*>(doc->Sequence(i)->view.data());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    places.push_back(view->geometry());
  }
  // 3 x 1: side by side, left to right, without overlap.
  EXPECT_LE(places[0].right(), places[1].left());
  EXPECT_LE(places[1].right(), places[2].left());
  EXPECT_EQ(places[0].top(), places[2].top());
  const fs::path shot = fs::path(ZORVAT_BUILD_DIR) / "three_cameras.png";
  EXPECT_TRUE(window->grab().save(QString::fromStdString(shot.string())));
  Command(25019);  // 1 x 3: one column
  QCoreApplication::processEvents();
  auto top = qobject_cast<QWidget*>(doc->Sequence(0)->view.data())->geometry();
  auto below = qobject_cast<QWidget*>(doc->Sequence(1)->view.data())->geometry();
  EXPECT_LE(top.bottom(), below.top());
}

TEST_F(Documents, InfoShowsEachSequence) {
  fs::create_directories(dir_ / "cams");
  WriteBld(dir_ / "cams/grey.bld", 16, 8, 3, 25.0f, false);
  WriteBld(dir_ / "cams/colour.bld", 16, 8, 3, 25.0f, true);
  std::ofstream(dir_ / "two.par") << "CAMERAS: 2\nCAM_1: cams/grey.bld\nCAM_2: cams/colour.bld\n";
  Resource* doc = Start(dir_ / "two.par");
  ASSERT_NE(doc, nullptr);
  CurSeqDlg info(*doc, 1, nullptr);
  auto checked = [&](int id) { return info.ControlAs<QCheckBox>(id)->isChecked(); };
  auto enabled = [&](int id) { return info.ControlAs<QAbstractButton>(id)->isEnabled(); };
  EXPECT_EQ(info.ControlAs<QLabel>(20375)->text(), "16 * 8");
  EXPECT_FALSE(checked(20379));
  EXPECT_TRUE(checked(20380));
  EXPECT_FALSE(enabled(25540));
  EXPECT_TRUE(enabled(25545));
  info.ControlAs<QAbstractButton>(25545)->click();
  EXPECT_EQ(info.Shown(), 2);
  EXPECT_TRUE(checked(20379));  // a 24-bit sequence is true colour
  EXPECT_FALSE(checked(20380));
  EXPECT_FALSE(enabled(25545));

  WriteBld(dir_ / "one.bld", 16, 8, 3, 25.0f, false);
  MyDocManager loader;
  Resource* single = loader.LoadDocument(FileName((dir_ / "one.bld").string()));
  ASSERT_NE(single, nullptr);
  CurSeqDlg one(*single, 1, nullptr);
  EXPECT_FALSE(one.ControlAs<QAbstractButton>(25540)->isEnabled());
  EXPECT_FALSE(one.ControlAs<QAbstractButton>(25545)->isEnabled());
}

TEST_F(Documents, DockedPanelsShareTheWindow) {
  WriteBld(dir_ / "a.bld", 64, 48, 3, 25.0f, false);
  WriteBld(dir_ / "b.bld", 64, 48, 3, 25.0f, false);
  std::ofstream(dir_ / "ab.par") << "CAMERAS: 2\nCAM_1: a.bld\nCAM_2: b.bld\n";
  Resource* doc = Start(dir_ / "ab.par");
  ASSERT_NE(doc, nullptr);
  auto* window = dynamic_cast<ResourceWindow*>(doc->Window());
  ViewLayoutWindow* layout = window->Layout();
  // The object panel docks with the window; without it the views have the window alone.
  ASSERT_EQ(layout->DockedPanel(), window->ObjectPanel());
  layout->UndockWindow();
  QCoreApplication::processEvents();
  QWidget first, second;
  first.resize(120, 50);
  second.resize(120, 50);
  const int before = window->SubWindow()->width();
  layout->DockWindow(&first, 2);
  QCoreApplication::processEvents();
  const int widened = window->SubWindow()->width();
  EXPECT_EQ(widened, before + 120);
  EXPECT_EQ(first.geometry().right(), layout->width() - 1);  // at the right edge
  layout->DockWindow(&second, 0);  // a second panel: the first goes, the width stays
  QCoreApplication::processEvents();
  EXPECT_FALSE(first.isVisible());
  EXPECT_EQ(window->SubWindow()->width(), widened);
  layout->ToggleDockMode();
  QCoreApplication::processEvents();
  EXPECT_EQ(second.geometry().left(), 0);
  auto* view = qobject_cast<QWidget*>(doc->Sequence(0)->view.data());
  EXPECT_GE(view->geometry().left(), second.geometry().right());
  layout->UndockWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->SubWindow()->width(), before);
  second.setParent(nullptr);
  first.setParent(nullptr);
}

// An H.264 video with B-frames opens from the program and plays; stepping backwards shows exactly
// the pictures seen forwards.
TEST_F(Documents, VideoStepsBackThroughTheFramesSeenForwards) {
  const fs::path clip = dir_ / "clip.avi";
  const std::string make =
      "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 "
      "-frames:v 24 -c:v libx264 -bf 2 -g 8 -pix_fmt yuv420p '" +
      clip.string() + "' 2>/dev/null";
  if (std::system(make.c_str()) != 0 || !fs::exists(clip)) GTEST_SKIP() << "no ffmpeg with x264";
  app_->InitInstance();
  SetAviPropertiesRunner(nullptr);  // keep the properties as the file gives them
  Resource* doc = app_->DocManager()->LoadDocument(FileName(clip.string()));
  ASSERT_NE(doc, nullptr) << (messages_.shown.empty() ? "" : messages_.shown[0].text);
  ASSERT_EQ(doc->MinFrameCount(), 24);
  // A frame the count has not reached yet is shown once the count gets there (a test of its
  // own); on a busy machine the steps below could reach such frames before it.
  auto* video = dynamic_cast<AviFrameSequence*>(doc->Sequence(0));
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(waits::Until([&] { return video->FramesCounted(); }));
  auto* view = qobject_cast<BildView*>(doc->Sequence(0)->view.data());
  ASSERT_NE(view, nullptr);
  auto picture = [&] {
    const CDIB& image = view->DisplayFrame().Image();
    return std::vector<std::uint8_t>(image.Bits(), image.Bits() + image.ImageSize());
  };
  std::vector<std::vector<std::uint8_t>> forwards{picture()};
  for (int k = 2; k <= 24; ++k) {
    Command(25003);
    ASSERT_EQ(doc->CurrentFrame(), k);
    forwards.push_back(picture());
  }
  EXPECT_NE(forwards[0], forwards[1]);  // the pictures move
  for (int k = 23; k >= 1; --k) {
    Command(25004);
    ASSERT_EQ(doc->CurrentFrame(), k);
    EXPECT_EQ(picture(), forwards[k - 1]) << "frame " << k;
  }
  ASSERT_TRUE(Command(25001));
  // An idle call steps once the frame's read ahead has ended: on a busy machine that can take
  // several calls.
  for (int i = 0; i < 30; ++i) {
    const int from = doc->CurrentFrame();
    for (int call = 0; call < 1000 && doc->CurrentFrame() == from; ++call)
      ASSERT_TRUE(app_->DocManager()->IdlePlay());
  }
  EXPECT_EQ(doc->CurrentFrame(), 7);  // 30 steps from frame 1 wrap once through 24 frames
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(Documents, BrokenListOpensNothing) {
  std::ofstream(dir_ / "bad.rsc") << "SEQUENCES: 2\nSEQUENCE_1: missing.bld\n";
  EXPECT_EQ(Start(dir_ / "bad.rsc"), nullptr);
  EXPECT_EQ(g_ResourceList.Next(nullptr), nullptr);
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown[0].caption, "Error in the resource file");
}

TEST_F(Documents, OpenDialogShowsEverySupportedFileFromHomeThenTheLastFolder) {
  fs::create_directories(dir_ / "home");
  fs::create_directories(dir_ / "takes");
  WriteBld(dir_ / "takes" / "jump.bld", 16, 16, 2, 25.0f, false);
  const char* oldHome = std::getenv("HOME");
  const std::string keptHome = oldHome ? oldHome : "";
  setenv("HOME", (dir_ / "home").c_str(), 1);
  // The settings name the program's own folder after the first run: no recordings live there.
  profile_->WriteString(key::kSection, key::kInitialPath, SettingsFolder());
  app_->InitInstance();
  platform::ScriptedChoosers choosers;
  choosers.fileAnswers = {QString::fromStdString((dir_ / "takes" / "jump.bld").string()),
                          std::nullopt};
  ASSERT_TRUE(Command(24332));
  ASSERT_TRUE(Command(24332));
  setenv("HOME", keptHome.c_str(), 1);
  ASSERT_EQ(choosers.asked.size(), 2u);
  EXPECT_EQ(choosers.asked[0].start.toStdString(), (dir_ / "home").string());
  EXPECT_EQ(choosers.asked[0].filterIndex, 0);
  const QStringList filters = choosers.asked[0].filter.split(";;");
  EXPECT_TRUE(filters[0].startsWith("All Supported Media Files (")) << filters[0].toStdString();
  for (const char* pattern : {"*.avi", "*.bld", "*.par", "*.rsc", "*.mp*"})
    EXPECT_TRUE(filters[0].contains(pattern)) << pattern;
  for (const QString& filter : filters)
    for (const char* windowsOnly : {"DirectShow", "VfW", "*.avs"})
      EXPECT_FALSE(filter.contains(windowsOnly)) << filter.toStdString();
  EXPECT_NE(app_->GetActiveDocument(), nullptr);
  EXPECT_TRUE(fs::equivalent(choosers.asked[1].start.toStdString(), dir_ / "takes"))
      << choosers.asked[1].start.toStdString();
}

// The first filter of both open dialogs shows every kind of file the document manager opens by
// name, the two raw camera formats included; the document and camera lists only where they open
// a document (Load Multiple adds one sequence).
TEST(OpenDialogFilters, AllSupportedShowsEveryKindTheDocumentManagerOpens) {
  struct Case {
    const char* file;
    SequenceKind kind;
  };
  const Case cases[] = {
      {"jump.bld", SequenceKind::kBld},   {"take.vraw", SequenceKind::kVraw},
      {"take.vr2", SequenceKind::kVr2},   {"walk.avi", SequenceKind::kVideo},
      {"walk.mov", SequenceKind::kVideo}, {"walk.mp4", SequenceKind::kVideo},
      {"walk.mpg", SequenceKind::kVideo}, {"walk.wmv", SequenceKind::kVideo},
      {"walk.qt", SequenceKind::kVideo},  {"jump.rsc", SequenceKind::kList},
      {"cams.par", SequenceKind::kList},
  };
  auto allSupported = [](int filters) {
    const QString first = platform::QtFileFilter(platform::LoadString(filters)).split(";;")[0];
    EXPECT_TRUE(first.startsWith("All Supported Media Files (")) << first.toStdString();
    const QString patterns = first.mid(first.indexOf('(') + 1).chopped(1);
    return patterns.split(' ', Qt::SkipEmptyParts);
  };
  auto shows = [](const QStringList& patterns, const char* file) {
    for (const QString& pattern : patterns)
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
              .match(file)
              .hasMatch())
        return true;
    return false;
  };
  const QStringList load = allSupported(32503), multiple = allSupported(32505);
  for (const Case& c : cases) {
    ASSERT_EQ(KindOfFile(FileName(c.file), false), c.kind) << c.file;
    EXPECT_TRUE(shows(load, c.file)) << c.file;
    EXPECT_EQ(shows(multiple, c.file), c.kind != SequenceKind::kList) << c.file;
  }
}

// Cameras recorded by separate devices at their own rates: frame N of the document is frame N
// of every camera, so the views show different instants unless the user sets one rate. Opening
// such a document asks once, naming the lowest and highest rates the videos report; Yes opens
// "Video-Frequences" with them, No keeps the lowest; equal rates ask nothing. Each video shows
// its own properties dialog first, every time the list is opened.
TEST_F(Documents, CamerasOfDifferentRatesAskForOneRateWhenTheDocumentOpens) {
  struct Case {
    const char* what;
    std::vector<int> rates;
    const char* list;  // extension of the list file
    int answer;        // 0: no question
    float rate;        // the document's rate afterwards
    const char* lowest;
    const char* highest;
  };
  const Case cases[] = {
      {"two cameras in a camera list, No", {25, 30}, "par", platform::kIdNo, 25.0f, "25", "30"},
      {"three in a document file, Yes",
       {100, 50, 120},
       "rsc",
       platform::kIdYes,
       100.0f,
       "50",
       "120"},
      {"four in a camera list, Yes",
       {100, 100, 50, 120},
       "par",
       platform::kIdYes,
       100.0f,
       "50",
       "120"},
      {"equal rates", {50, 50}, "rsc", 0, 50.0f, nullptr, nullptr},
  };
  app_->InitInstance();  // with the videos' properties dialog, as the program starts
  // The user's answers to the dialogs, in the order they come.
  std::vector<std::string> properties;
  std::string lowest, highest;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* video = qobject_cast<AviPropertiesDlg*>(modal)) {
      properties.push_back(video->Control(20201)->property("title").toString().toStdString());
      video->ControlAs<QPushButton>(1)->click();
    } else if (auto* rate = qobject_cast<FramesPerSecondDlg*>(modal)) {
      EXPECT_EQ(rate->windowTitle(), "Video-Frequences");
      lowest = rate->ControlAs<QLabel>(20393)->text().toStdString();
      highest = rate->ControlAs<QLabel>(20392)->text().toStdString();
      EXPECT_EQ(rate->ControlAs<QLineEdit>(20391)->text().toStdString(), lowest);
      rate->ControlAs<QLineEdit>(20391)->setText("100");
      rate->ControlAs<QPushButton>(1)->click();
    }
  });
  user.start(10);
  int made = 0;
  for (const Case& c : cases) {
    const bool cameras = c.list == std::string("par");
    std::string listText =
        platform::Format(cameras ? "CAMERAS: %d\n" : "SEQUENCES: %d\n", int(c.rates.size()));
    std::vector<std::string> videos;
    for (std::size_t i = 0; i < c.rates.size(); ++i) {
      videos.push_back((dir_ / ("cam" + std::to_string(++made) + ".avi")).string());
      const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=s=64x48:r=" +
                               std::to_string(c.rates[i]) + " -frames:v 4 -c:v mjpeg -q:v 3 '" +
                               videos.back() + "'";
      ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg makes the test video";
      listText += platform::Format(cameras ? "CAM_%d: %s\n" : "SEQUENCE_%d: %s\n", int(i + 1),
                                   FileName(videos.back()).NameExt());
    }
    const fs::path list = dir_ / ("jump" + std::to_string(made) + "." + c.list);
    std::ofstream(list) << listText;

    // Opened twice, as on two starts of the program: the same dialogs and the same question.
    for (int start = 1; start <= 2; ++start) {
      messages_.shown.clear();
      messages_.answers.clear();
      if (c.answer) messages_.answers = {c.answer};
      properties.clear();
      lowest.clear();
      highest.clear();
      Resource* doc = app_->DocManager()->LoadDocument(FileName(list.string()));
      ASSERT_NE(doc, nullptr) << c.what;
      EXPECT_EQ(properties, videos) << c.what << ": each video's properties, start " << start;
      ASSERT_EQ(doc->SequenceCount(), int(c.rates.size())) << c.what;
      for (int i = 0; i < doc->SequenceCount(); ++i)
        EXPECT_EQ(doc->Sequence(i)->FramesPerSecond(), c.rates[i]) << c.what;
      std::vector<std::string> asked;
      for (const platform::ShownMessage& m : messages_.shown)
        if (m.caption == "Ambigous parameters") asked.push_back(m.text);
      if (!c.answer) {
        EXPECT_TRUE(asked.empty()) << c.what;
      } else {
        ASSERT_EQ(asked.size(), 1u) << c.what << ", start " << start;
        EXPECT_EQ(asked[0],
                  platform::Format("The values for 'Frames/s' vary in different frame sequences "
                                   "from %s.000000 to %s.000000.\nDo you want to input a "
                                   "consisting value?",
                                   c.lowest, c.highest))
            << c.what;
      }
      if (c.answer == platform::kIdYes) {
        EXPECT_EQ(lowest, std::string(c.lowest) + ".0000") << c.what;
        EXPECT_EQ(highest, std::string(c.highest) + ".0000") << c.what;
      } else {
        EXPECT_TRUE(lowest.empty()) << c.what << ": no frame-rate dialog";
      }
      EXPECT_EQ(doc->GetFramesPerSecond(), c.rate) << c.what;
      app_->MDIClient()->closeAllSubWindows();
      QCoreApplication::processEvents();
    }
  }
}

// Enter held down to pass one video's properties repeats as long as it is held: its repeats must
// not answer the dialogs that open after it (the next video's properties, the rate question's
// "Video-Frequences"), or they pass unseen and the document takes the lowest rate without a word.
// A new press answers them.
TEST_F(Documents, AHeldEnterAnswersOnlyTheDialogItWasPressedIn) {
  app_->InitInstance();
  std::string list = "CAMERAS: 2\n";
  for (int rate : {25, 30}) {
    const std::string video = "held" + std::to_string(rate) + ".avi";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=s=64x48:r=" + std::to_string(rate) +
        " -frames:v 4 -c:v mjpeg -q:v 3 '" + (dir_ / video).string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg makes the test video";
    list += platform::Format("CAM_%d: %s\n", rate == 25 ? 1 : 2, video);
  }
  std::ofstream(dir_ / "held.par") << list;
  auto enter = [](QWidget* dialog, bool repeat) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
    QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
    QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &release);
    QCoreApplication::processEvents();
  };
  std::vector<std::string> seen;  // each dialog, and whether a repeat left it open
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<platform::TableDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    const std::string title = dialog->windowTitle().toStdString();
    if (seen.empty()) {
      seen.push_back(title + ": pressed");
      enter(dialog, false);  // the press that begins the hold
      return;
    }
    enter(dialog, true);
    seen.push_back(title + (dialog->isVisible() ? ": stays with the repeat" : ": answered"));
    if (dialog->isVisible()) enter(dialog, false);
  });
  user.start(10);
  messages_.answers = {platform::kIdYes};
  Resource* doc = app_->DocManager()->LoadDocument(FileName((dir_ / "held.par").string()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"AVI Properties: pressed",
                                            "AVI Properties: stays with the repeat",
                                            "Video-Frequences: stays with the repeat"}));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Ambigous parameters");
  EXPECT_EQ(doc->GetFramesPerSecond(), 25.0f);
}

TEST_F(Documents, NewWindowsOpenWhollyInsideTheClientArea) {
  WriteBld(dir_ / "wide.bld", 1280, 720, 1, 25.0f, false);
  WriteBld(dir_ / "small.bld", 320, 240, 1, 25.0f, false);
  ASSERT_NE(Start(dir_ / "small.bld"), nullptr);
  app_->MainWindow()->showNormal();
  app_->MainWindow()->resize(1000, 700);
  QCoreApplication::processEvents();
  for (const char* name : {"small.bld", "wide.bld", "small.bld", "wide.bld"})
    ASSERT_NE(app_->DocManager()->LoadDocument(FileName((dir_ / name).string())), nullptr);
  const QRect area = app_->MDIClient()->viewport()->rect();
  for (QMdiSubWindow* w : app_->MDIClient()->subWindowList())
    EXPECT_TRUE(area.contains(w->geometry()))
        << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x" << w->height();
}

TEST_F(Documents, ClosingTheLastDocumentClearsTheFrameDisplay) {
  WriteBld(dir_ / "a.bld", 16, 16, 120, 25.0f, false);
  WriteBld(dir_ / "b.bld", 16, 16, 120, 25.0f, false);
  Resource* a = Start(dir_ / "a.bld");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(app_->DocManager()->LoadDocument(FileName((dir_ / "b.bld").string())), nullptr);
  Command(25005);
  app_->SetStatusText2("Pos: 3.000/4.000 pixel");
  QMdiSubWindow* last = app_->MDIClient()->activeSubWindow();
  for (QMdiSubWindow* w : app_->MDIClient()->subWindowList())
    if (w != last) w->close();
  QTest::qWait(10);
  EXPECT_FALSE(FrameField().isEmpty());  // a document is left: its frame stays shown
  last->close();
  EXPECT_TRUE(waits::Until([&] { return FrameField().isEmpty(); }));
  EXPECT_EQ(FrameField(), "");
  EXPECT_EQ(app_->StatusGadget(ids::kStatusFrame)->text(), "");
  EXPECT_EQ(app_->StatusGadget(ids::kStatusText2)->text(), "");
  EXPECT_EQ(app_->FrameSlider()->maximum(), 0);
}

TEST_F(Documents, OpenDialogIsLargeEnoughToReadItsColumns) {
  app_->InitInstance();
  WriteBld(dir_ / "left-camera-take-03.bld", 16, 16, 2, 25.0f, false);
  platform::FileChoice choice{"Open image sequence",
                              platform::QtFileFilter(platform::LoadString(32503)),
                              QString::fromStdString(dir_.string()), "BLD", 0};
  auto dialog = platform::MakeFileDialog(app_->MainWindow(), choice, QFileDialog::AcceptOpen);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->show();
  auto* list = dialog->findChild<QTreeView*>();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  // Every column is at least as wide as its caption and its widest entry.
  QHeaderView* header = list->header();
  auto* view = static_cast<QAbstractItemView*>(list);  // its column hints are public there
  // The folder is listed in the background, and the columns are sized once it is.
  EXPECT_TRUE(waits::Until([&] {
    if (list->model()->rowCount(list->rootIndex()) == 0) return false;
    for (int c = 0; c < header->count(); ++c)
      if (!header->isSectionHidden(c) && header->sectionSize(c) < view->sizeHintForColumn(c))
        return false;
    return true;
  })) << "the folder was not listed";
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    EXPECT_GE(header->sectionSize(c), view->sizeHintForColumn(c)) << c;
  }
  dialog->grab().save(QString(ZORVAT_BUILD_DIR) + "/open_dialog.png");
}

std::string BytesOf(const fs::path& file) {
  std::string b;
  platform::ReadWholeFile(file.string(), b);
  return b;
}

// A new object sequence of the document with a point at each of the frames.
void Track(Resource& doc, std::initializer_list<int> frames) {
  ResObjectSequence* s = objcmd::NewObjectSequence(doc);
  ASSERT_NE(s, nullptr);
  for (int frame : frames) objdoc::SubsOf(*doc.Sequence(0)).Find(s->number)->AddPoint(frame, 3, 4);
}

// Return in the real question before a save replaces objects the document never read: the
// default is to save as a new version, so walk.OS keeps every one of its points.
TEST_F(Documents, ReturnInTheReplaceQuestionKeepsTheObjectsOnDiskAndSavesANewVersion) {
  WriteBld(dir_ / "walk.bld", 16, 16, 10, 25.0f, false);
  const fs::path os = dir_ / "walk.OS";
  // Two tracked objects on disk, written by the first document.
  Resource* first = Start(dir_ / "walk.bld");
  ASSERT_NE(first, nullptr);
  Track(*first, {1, 2, 3, 4, 5, 6});
  Track(*first, {2, 4, 6, 8});
  ASSERT_TRUE(objcmd::Save(*first));
  const std::string tracked = BytesOf(os);
  ASSERT_FALSE(tracked.empty());
  // A second document of the video, which never read them, with one point set.
  Resource* second = app_->DocManager()->LoadDocument(FileName((dir_ / "walk.bld").string()));
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(app_->GetActiveDocument(), second);
  Track(*second, {5});
  const fs::path next =
      osfile::FileNameOf(FileName((dir_ / "walk.bld").string()), osfile::NextFreeVersion(second))
          .Path();
  ASSERT_NE(next, os);
  ASSERT_FALSE(fs::exists(next));

  // Objects > Save, the question answered with Return in the program's own message box.
  DialogMessageService dialogs;
  platform::MessageService* recording = platform::SetMessageService(&dialogs);
  QString caption;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr) << "Save asked nothing";
    caption = box->windowTitle();
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
  });
  const bool saved = Command(25110);
  platform::SetMessageService(recording);
  EXPECT_TRUE(saved);
  EXPECT_EQ(caption, "Replace object-sequence files");
  EXPECT_EQ(BytesOf(os), tracked) << "walk.OS is as it was, byte for byte";
  ASSERT_TRUE(fs::exists(next)) << next << ": the new version";
  EXPECT_NE(BytesOf(next), tracked);
  EXPECT_FALSE(BytesOf(next).empty());
}

// Two documents of one video: the second's save asks before it replaces the objects the first
// saved, and once it has, closing the first asks, since the first's work is no longer on disk.
TEST_F(Documents, TwoDocumentsOfOneVideoAskBeforeTheFirstsSavedObjectsAreLost) {
  WriteBld(dir_ / "walk.bld", 16, 16, 10, 25.0f, false);
  const std::string os = (dir_ / "walk.OS").string();
  const auto bytes = [&os] { return BytesOf(os); };
  Resource* first = Start(dir_ / "walk.bld");
  ASSERT_NE(first, nullptr);
  QMdiSubWindow* firstWindow = app_->MDIClient()->activeSubWindow();
  Track(*first, {1, 2, 3});
  ASSERT_TRUE(objcmd::Save(*first));
  const std::string firsts = bytes();
  Resource* second = app_->DocManager()->LoadDocument(FileName((dir_ / "walk.bld").string()));
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(messages_.shown.size(), 1u);  // the video is open in another document already
  messages_.shown.clear();
  Track(*second, {5});

  // Cancel writes nothing; Yes replaces.
  messages_.answers = {platform::kIdCancel};
  EXPECT_FALSE(objcmd::Save(*second));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Replace object-sequence files");
  EXPECT_THAT(messages_.shown[0].text,
              testing::HasSubstr(os + "\n    not loaded by this document; written "));
  EXPECT_THAT(messages_.shown[0].text, testing::HasSubstr("objects: 1, points: 3."));
  EXPECT_EQ(bytes(), firsts);
  messages_.answers = {platform::kIdYes};
  ASSERT_TRUE(objcmd::Save(*second));
  const std::string seconds = bytes();
  EXPECT_NE(seconds, firsts);

  // Closing the first: asked, and Cancel keeps it open; Yes to saving still asks before it
  // replaces the second's objects, and Cancel there writes nothing and keeps it open too.
  const auto closeFirst = [&](std::deque<int> answers) {
    messages_.shown.clear();
    messages_.answers = std::move(answers);
    app_->MDIClient()->setActiveSubWindow(firstWindow);
    ASSERT_EQ(app_->GetActiveDocument(), first);
    Command(24339);
    QCoreApplication::processEvents();
  };
  const std::string closing = "\nThe object sequences of " + first->Caption() +
                              " were saved in files that were replaced or removed since:\n" + os +
                              "\n";
  closeFirst({platform::kIdCancel});
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Unsaved object sequence");
  EXPECT_THAT(messages_.shown[0].text, testing::StartsWith(closing));
  EXPECT_EQ(app_->MDIClient()->subWindowList().size(), 2);

  closeFirst({platform::kIdYes, platform::kIdCancel});
  ASSERT_EQ(messages_.shown.size(), 2u);
  EXPECT_THAT(messages_.shown[1].text,
              testing::HasSubstr(os + "\n    changed since this document read or wrote it; "));
  EXPECT_THAT(messages_.shown[1].text, testing::HasSubstr("objects: 1, points: 1."));
  EXPECT_EQ(app_->MDIClient()->subWindowList().size(), 2);
  EXPECT_EQ(bytes(), seconds);

  // No closes it and leaves the second's file as it is.
  closeFirst({platform::kIdNo});
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_THAT(messages_.shown[0].text, testing::StartsWith(closing));
  EXPECT_EQ(app_->MDIClient()->subWindowList().size(), 1);
  EXPECT_EQ(bytes(), seconds);
}

}  // namespace
