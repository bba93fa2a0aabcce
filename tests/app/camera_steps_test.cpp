// A study of three cameras (small H.264 videos made by the ffmpeg command): each step, jump and
// play step reads every camera's frame exactly, the views paint one frame at a time, and a read
// held long leaves the window answering and says how far it has come: a menu opens, other steps are refused, and Esc or the
// abort button abandons the read with the frame shown before kept.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/mydocmanager.h"
#include "app/player.h"
#include "app/resource.h"
#include "base/app_ids.h"
#include "base/document.h"
#include "common/program_fixture.h"
#include "common/waits.h"
#include "objects/ui/bildview.h"
#include "platform/commands.h"
#include "platform/events.h"
#include "platform/message_service.h"
#include "sequences/avisequence.h"
#include "sequences/picture_holds.h"
#include "sequences/video_clips.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCameras = 3, kFrames = 60;
// Each camera a picture of its own; B-frames and groups of 48 pictures, so that a jump decodes
// from a key frame.
constexpr std::array<const char*, kCameras> kSources = {
    "testsrc2=size=96x72:rate=25", "testsrc=size=96x72:rate=25",
    "testsrc2=size=96x72:rate=25,negate"};
constexpr const char* kEncoding = "-c:v libx264 -bf 2 -g 48 -pix_fmt yuv420p";

std::uint64_t HashOf(const CDIB& dib) { return videotest::Hash(dib.Bits(), dib.ImageSize()); }

class CameraSteps : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (!videotest::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
    std::string list = "CAMERAS: " + std::to_string(kCameras) + "\n";
    for (int c = 0; c < kCameras; ++c) {
      const std::string name = "cam" + std::to_string(c + 1) + ".mp4";
      clips_[c] = videotest::MakeClip(clipDir_, name, kEncoding, kFrames, kSources[c]);
      ASSERT_FALSE(clips_[c].empty()) << name;
      list += "CAM_" + std::to_string(c + 1) + ": " + clips_[c] + "\n";
    }
    std::ofstream(dir_ / "study.par") << list;
  }
  void TearDown() override {
    SetReadAheadHook(nullptr);
    BildView::SetPaintHook(nullptr);
    ProgramTest::TearDown();
  }

  void Start() {
    app_->InitInstance();
    SetAviPropertiesRunner(nullptr);  // whole colour frames, as the files give them
    QMainWindow* main = app_->MainWindow();
    main->resize(900, 600);
    main->show();
    ASSERT_TRUE(waits::Activated(main));
    doc_ = app_->DocManager()->LoadDocument(FileName((dir_ / "study.par").string()));
    ASSERT_NE(doc_, nullptr) << (messages_.shown.empty() ? "" : messages_.shown[0].text);
    ASSERT_EQ(doc_->SequenceCount(), kCameras);
    for (int c = 0; c < kCameras; ++c) {
      views_[c] = qobject_cast<BildView*>(doc_->Sequence(c)->view.data());
      ASSERT_NE(views_[c], nullptr);
    }
    QCoreApplication::processEvents();
  }
  // Every frame of every camera as a sequence of its own reads it.
  void ReadReference() {
    for (int c = 0; c < kCameras; ++c) {
      AviFrameSequence fresh(clips_[c], nullptr);
      ASSERT_TRUE(fresh.Open()) << clips_[c];
      ASSERT_EQ(fresh.Frames(), kFrames);
      reference_[c].assign(kFrames + 1, 0);
      for (int n = 1; n <= kFrames; ++n) {
        const CDIB* dib = fresh.ReadFrame(n, true);
        ASSERT_NE(dib, nullptr) << n;
        reference_[c][n] = HashOf(*dib);
      }
    }
  }
  // Every camera holds frame `n` exactly and its view shows it.
  void ExpectAllShow(int n, const char* how) {
    EXPECT_EQ(doc_->CurrentFrame(), n) << how;
    for (int c = 0; c < kCameras; ++c) {
      EXPECT_EQ(views_[c]->ShownFrame(), n) << how << ", camera " << c + 1;
      EXPECT_EQ(HashOf(doc_->Sequence(c)->FrameBitmap()), reference_[c][n])
          << how << ", camera " << c + 1 << " frame " << n;
    }
  }
  // The window's frame change, as the slider, the frame field and the player send it.
  void GoTo(int frame) {
    platform::SendMessage(doc_->WindowObject(), WM_GOTOFRAME, frame);
  }
  bool StepDone(int frame) {
    return doc_->FrameBeingRead() == 0 && doc_->CurrentFrame() == frame;
  }
  bool Enabled(int id) {
    app_->IdleAction(0);
    return platform::QueryCommand(app_->Chain(), id).enabled;
  }
  QWindow* Window() { return app_->MainWindow()->windowHandle(); }
  void Click(QWidget* w) {
    QTest::mouseClick(Window(), Qt::LeftButton, {},
                      w->mapTo(app_->MainWindow(), w->rect().center()));
  }
  void Key(Qt::Key key) {
    app_->IdleAction(0);
    QTest::keyClick(Window(), key);
    QCoreApplication::processEvents();
  }
  QString StatusMessage() { return app_->MainWindow()->statusBar()->currentMessage(); }
  QString FrameField() {
    auto* field = app_->MainWindow()->findChild<QLineEdit*>(QString::number(ids::kFrameField));
    return field ? field->text() : QString();
  }

  seqtest::TempDir clipDir_;
  std::array<std::string, kCameras> clips_;
  std::array<std::vector<std::uint64_t>, kCameras> reference_;
  platform::RecordingMessageService messages_;
  Resource* doc_ = nullptr;
  std::array<BildView*, kCameras> views_{};
};

// Holds the reads ahead of one stream position of one camera until released or abandoned (at
// most a quarter of a minute, so that a step that waits for it fails instead of hanging).
class ReadHold {
 public:
  ReadHold(const std::string& clip, int position) {
    SetReadAheadHook([this, clip, position](const AviFrameSequence& sequence, int at,
                                            const std::function<bool()>& abandoned) {
      if (at != position || sequence.fileName.Path() != clip) return;
      ++held_;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
      while (!released_ && !abandoned() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (abandoned()) ++abandoned_;
    });
  }
  ~ReadHold() { Release(); }
  void Release() {
    released_ = true;
    SetReadAheadHook(nullptr);
  }
  int Held() const { return held_; }
  int Abandoned() const { return abandoned_; }

 private:
  std::atomic<bool> released_{false};
  std::atomic<int> held_{0};
  std::atomic<int> abandoned_{0};
};

// At every paint of any view, every view holds the frame painted; once the window's paint has
// ended, every view shows that frame: the screen never shows two frames at once.
struct PaintWatch {
  explicit PaintWatch(const std::array<BildView*, kCameras>& views) : views(views) {
    BildView::SetPaintHook([this](const BildView& painted) { Painted(painted); });
  }
  ~PaintWatch() { BildView::SetPaintHook(nullptr); }
  void Painted(const BildView& painted) {
    ++paints;
    for (const BildView* view : views)
      if (view->ShownFrame() != painted.PaintedFrame())
        apart.push_back("painted " + std::to_string(painted.PaintedFrame()) + ", a view holds " +
                        std::to_string(view->ShownFrame()));
    // Looked at once the paint of the whole window has ended.
    if (!std::exchange(lookQueued, true)) QTimer::singleShot(0, &alive, [this] { Look(); });
  }
  void Look() {
    lookQueued = false;
    for (const BildView* view : views)
      if (view->PaintedFrame() != views[0]->PaintedFrame())
        apart.push_back("after a paint, frames " + std::to_string(views[0]->PaintedFrame()) +
                        " and " + std::to_string(view->PaintedFrame()) + " on the screen");
  }

  std::array<BildView*, kCameras> views;
  int paints = 0;
  bool lookQueued = false;
  std::vector<std::string> apart;
  QObject alive;  // the looks still queued go with the watch
};

TEST_F(CameraSteps, EveryCameraReadsEachStepExactlyAndTheViewsPaintOneFrameAtATime) {
  ASSERT_NO_FATAL_FAILURE(ReadReference());
  ASSERT_NO_FATAL_FAILURE(Start());
  PaintWatch watch(views_);

  GoTo(45);
  ASSERT_TRUE(waits::Until([&] { return StepDone(45); }));
  ExpectAllShow(45, "jump");
  // Steps back across the group's key frame, forward, to either end, and wrapping.
  struct Step {
    int command;
    int expected;
  };
  const Step steps[] = {{player::kPrevious, 44}, {player::kPrevious, 43}, {player::kNext, 44},
                        {player::kFirst, 1},     {player::kPrevious, 60}, {player::kPrevious, 59},
                        {player::kLast, 60},     {player::kNext, 1}};
  for (const Step& step : steps) {
    app_->DocManager()->CmPlayer(step.command);
    ASSERT_TRUE(waits::Until([&] { return StepDone(step.expected); })) << step.expected;
    ExpectAllShow(step.expected, "step");
  }

  // Play twice round the clip, the events handled between steps as the program's loop does.
  app_->DocManager()->CmPlayer(player::kPlay);
  int shown = 0, last = doc_->CurrentFrame();
  QElapsedTimer playing;
  playing.start();
  while (shown < 2 * kFrames && playing.elapsed() < waits::kLimitMs) {
    app_->IdleAction(0);
    QCoreApplication::processEvents();
    if (doc_->CurrentFrame() != last) {
      ++shown;
      last = doc_->CurrentFrame();
    }
  }
  app_->DocManager()->CmPlayer(player::kStop);
  ASSERT_EQ(shown, 2 * kFrames);
  ASSERT_TRUE(waits::Until([&] { return views_[0]->PaintedFrame() == last; }));
  ExpectAllShow(last, "play");
  EXPECT_GE(watch.paints, 10);
  EXPECT_TRUE(watch.apart.empty()) << watch.apart.size()
                                   << " paints apart, the first: " << watch.apart.front();
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(CameraSteps, ALongReadLeavesMenusOpenRefusesStepsAndEscOrAbortKeepsTheFrameShown) {
  ASSERT_NO_FATAL_FAILURE(ReadReference());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(doc_->Window());
  const QString shownBefore = app_->StatusGadget(ids::kStatusFrame)->text();
  for (const bool byEsc : {true, false}) {
    SCOPED_TRACE(byEsc ? "Esc" : "the abort button");
    ReadHold hold(clips_[1], 39);  // frame 40 of the second camera
    GoTo(40);
    // The step waits for its frame beside the event loop.
    ASSERT_EQ(doc_->FrameBeingRead(), 40);
    ASSERT_TRUE(waits::Until([&] { return hold.Held() == 1; }));
    EXPECT_EQ(doc_->CurrentFrame(), 1);
    EXPECT_EQ(StatusMessage().toStdString(), "Reading frame 40 ...");
    EXPECT_EQ(FrameField().toStdString(), "1");

    // A menu opens at a click.
    QMenuBar* bar = app_->MainWindow()->menuBar();
    QAction* first = bar->actions().front();
    QElapsedTimer opening;
    opening.start();
    QTest::mouseClick(Window(), Qt::LeftButton, {},
                      bar->mapTo(app_->MainWindow(), bar->actionGeometry(first).center()));
    ASSERT_TRUE(waits::Until([] { return QApplication::activePopupWidget() != nullptr; }));
    std::printf("menu open after %lld ms while the read is held\n",
                static_cast<long long>(opening.elapsed()));
    QApplication::activePopupWidget()->close();
    EXPECT_EQ(doc_->FrameBeingRead(), 40);
    // The menu took the status bar's text for its own: the reading is named again.
    EXPECT_TRUE(waits::Until([&] { return StatusMessage() == "Reading frame 40 ..."; }));
    if (byEsc) {
      const QImage shot = app_->MainWindow()->grab().toImage();
      EXPECT_TRUE(shot.save(ZORVAT_BUILD_DIR "/reading_frame.png"));
    }

    // Another step is refused, and the player's steps and tracking are off meanwhile.
    GoTo(5);
    EXPECT_EQ(doc_->FrameBeingRead(), 40);
    EXPECT_EQ(doc_->CurrentFrame(), 1);
    for (const int id : {player::kNext, player::kPrevious, player::kLast, player::kPlay})
      EXPECT_FALSE(Enabled(id)) << id;

    if (byEsc) {
      Key(Qt::Key_Escape);
    } else {
      auto* abort = app_->Toolbar()->findChild<QToolButton*>(QString::number(cmd::kCancel));
      ASSERT_NE(abort, nullptr);
      Click(abort);
    }
    ASSERT_TRUE(waits::Until([&] { return doc_->FrameBeingRead() == 0; }));
    EXPECT_EQ(hold.Abandoned(), 1);
    ExpectAllShow(1, "abandoned");
    EXPECT_EQ(FrameField().toStdString(), "1");
    EXPECT_EQ(app_->StatusGadget(ids::kStatusFrame)->text(), shownBefore);
    EXPECT_TRUE(StatusMessage().isEmpty());
    EXPECT_EQ(app_->Toolbar()->findChild<QToolButton*>(QString::number(cmd::kCancel)), nullptr);
    EXPECT_TRUE(Enabled(player::kNext));
  }
  // Nothing held: the same jump reads and shows every camera's frame 40.
  GoTo(40);
  ASSERT_TRUE(waits::Until([&] { return StepDone(40); }));
  ExpectAllShow(40, "jump after the abandoned ones");
  EXPECT_EQ(FrameField().toStdString(), "40");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(CameraSteps, ALongReadSaysHowFarTheSlowestCameraHasCome) {
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* slow = dynamic_cast<AviFrameSequence*>(doc_->Sequence(1));
  ASSERT_NE(slow, nullptr);
  // The second camera's decode held halfway to frame 40 (stream position 39); the others have it.
  videotest::PictureHolds holds(slow->Video(), {20});
  GoTo(40);
  ASSERT_EQ(doc_->FrameBeingRead(), 40);
  ASSERT_GE(holds.WaitFor(20), 20);
  const platform::ReadingProgress progress = slow->ReadProgress();
  ASSERT_TRUE(progress.Known());
  EXPECT_GT(progress.Percent(), 0);
  EXPECT_LT(progress.Percent(), 100);
  const QString text = QString("Reading frame 40 ... %1 %").arg(progress.Percent());
  EXPECT_TRUE(waits::Until([&] { return StatusMessage() == text; }))
      << StatusMessage().toStdString() << ", not " << text.toStdString();
  holds.LetGo();
  ASSERT_TRUE(waits::Until([&] { return StepDone(40); }));
  EXPECT_TRUE(StatusMessage().isEmpty());
}

TEST_F(CameraSteps, ClosingTheStudyWhileAFrameIsReadAbandonsTheRead) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ReadHold hold(clips_[2], 29);
  GoTo(30);
  ASSERT_EQ(doc_->FrameBeingRead(), 30);
  ASSERT_TRUE(waits::Until([&] { return hold.Held() == 1; }));
  QElapsedTimer closing;
  closing.start();
  app_->DocManager()->CmClose();
  ASSERT_TRUE(waits::Until([] { return g_ResourceList.Empty(); }));
  // The held read ends at once instead of after its quarter of a minute.
  EXPECT_LT(closing.elapsed(), 5000);
  EXPECT_EQ(hold.Abandoned(), 1);
  EXPECT_EQ(app_->Toolbar()->findChild<QToolButton*>(QString::number(cmd::kCancel)), nullptr);
  EXPECT_TRUE(messages_.shown.empty());
}

}  // namespace
