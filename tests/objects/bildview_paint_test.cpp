// The image view's picture, pixel for pixel, at zoom 1 and 2 (scrolled) and fitted to the window,
// for a colour and a grey frame, against the pictures the view painted before its painting
// stopped copying the frame (tests/objects/data/view_*.png): the view alone, and the view placed
// inside a window, which paints it shifted into the window's own picture.
//
// Setting ZORVAT_WRITE_VIEW_PICTURES to a folder writes the pictures there instead of comparing.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/defaults.h"
#include "common/test_document.h"
#include "common/waits.h"
#include "objects/ui/bildview.h"
#include "objects/viewmsgs.h"
#include "objects_test_util.h"
#include "platform/events.h"
#include "platform/message_service.h"
#include "still_picture.h"

namespace {

constexpr int kWidth = 333, kHeight = 211;

// One still frame of hashed pixels (colour, or grey through the grey ramp): the same bytes on
// every machine.
StillPicture* HashedPicture(const std::string& path, bool colour, int frames = 1) {
  auto* picture = new StillPicture(path, kWidth, kHeight, colour, frames);
  CDIB& dib = picture->Bitmap();
  for (std::size_t i = 0; i < dib.ImageSize(); ++i) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9e3779b1u;
    h ^= h >> 13;
    // Stripes beside the noise show a picture turned upside down at a glance.
    const int row = static_cast<int>(i / dib.RowBytes());
    dib.Bits()[i] = static_cast<std::uint8_t>(row < 20 ? 250 : (h & 0x7f) + row / 2);
  }
  return picture;
}

struct Shot {
  const char* name;
  bool fit;
  double zoomSteps;  // zoom-in steps after fit is turned off (zoom 1)
  int scrollX, scrollY;
};

const Shot kShots[] = {
    {"fit", true, 0, 0, 0},
    {"zoom1", false, 0, 23, 17},
    {"zoom2", false, 1, 37, 21},
};

std::vector<std::pair<Shot, bool>> ShotsAloneAndInWindow() {
  std::vector<std::pair<Shot, bool>> all;
  for (bool inWindow : {false, true})
    for (const Shot& shot : kShots) all.push_back({shot, inWindow});
  return all;
}

QImage Grab(BildView& view, QWidget* window) {
  if (!window) return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect viewport(view.viewport()->mapTo(window, QPoint(0, 0)), view.viewport()->size());
  return window->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(viewport);
}

TEST(ViewPaint, ThePictureIsThePixelsPaintedBefore) {
  DefaultValueStruct defaults;
  g_Defaults = &defaults;
  platform::RecordingMessageService messages;
  TempDir dir("viewpaint");
  const char* write = std::getenv("ZORVAT_WRITE_VIEW_PICTURES");
  const QString shots = QString(ZORVAT_BUILD_DIR) + "/screenshots";
  QDir().mkpath(shots);
  for (bool colour : {true, false}) {
    TestDocument doc{FileName(dir.File("project.rsc"))};
    auto* picture = HashedPicture(dir.File(colour ? "colour.avi" : "grey.avi"), colour);
    doc.AddFrameSequence(picture);
    for (const auto& [shot, inWindow] : ShotsAloneAndInWindow()) {
      const std::string name = std::string("view_") + shot.name + (colour ? "_colour" : "_grey");
      SCOPED_TRACE(name + (inWindow ? " in a window" : ""));
      std::unique_ptr<QWidget> window = inWindow ? std::make_unique<QWidget>() : nullptr;
      BildView view(*picture, window.get());
      // The focus frame would come and go with the window manager's activation.
      view.setFocusPolicy(Qt::NoFocus);
      view.resize(260, 190);
      if (window) {
        window->resize(300, 230);
        view.move(13, 7);
        window->show();
      } else {
        view.show();
      }
      ASSERT_TRUE(waits::WindowExposed(window ? window.get() : &view));
      ASSERT_TRUE(view.ShowFrame(1));
      if (!shot.fit) {
        view.DispatchCommand(view::kToggleFit);
        for (int i = 0; i < shot.zoomSteps; ++i) view.DispatchCommand(view::kZoomIn);
        view.horizontalScrollBar()->setValue(shot.scrollX);
        view.verticalScrollBar()->setValue(shot.scrollY);
        ASSERT_EQ(view.ScrollX(), shot.scrollX);
        ASSERT_EQ(view.ScrollY(), shot.scrollY);
      }
      const QImage painted = Grab(view, window.get());
      painted.save(shots + "/" + QString::fromStdString(name) + (inWindow ? "_in_window" : "") +
                   ".png");
      if (write && inWindow) continue;
      if (write) {
        ASSERT_TRUE(painted.save(QString(write) + "/" + QString::fromStdString(name) + ".png"));
        continue;
      }
      const QImage before(QString(ZORVAT_VIEW_PICTURES) + "/" + QString::fromStdString(name) +
                          ".png");
      ASSERT_FALSE(before.isNull());
      ASSERT_EQ(painted.size(), before.size());
      EXPECT_TRUE(painted == before.convertToFormat(QImage::Format_RGB32));
    }
  }
  g_Defaults = nullptr;
  if (write) GTEST_SKIP() << "pictures written to " << write;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// A run that shows frame after frame faster than the screen refreshes gets a paint per refresh,
// and the last frame shown is painted once the event loop runs; a change on the frame painted is
// painted at once. The same holds when the events are handled between the frames.
TEST(ViewPaint, FramesShownFasterThanTheScreenRefreshesArePaintedAtItsPace) {
  constexpr int kFrames = 300;
  DefaultValueStruct defaults;
  g_Defaults = &defaults;
  platform::RecordingMessageService messages;
  TempDir dir("viewpace");
  TestDocument doc{FileName(dir.File("project.rsc"))};
  auto* picture = HashedPicture(dir.File("colour.avi"), true, kFrames);
  doc.AddFrameSequence(picture);
  BildView view(*picture, nullptr);
  picture->view = &view;
  view.resize(260, 190);
  view.show();
  ASSERT_TRUE(waits::WindowExposed(&view));
  ASSERT_TRUE(view.ShowFrame(1));
  PaintCounter counter;
  view.viewport()->installEventFilter(&counter);
  ASSERT_TRUE(waits::Until([&] { return counter.paints > 0; }));
  counter.paints = 0;
  QElapsedTimer running;
  running.start();
  // As tracking and play change the frame: the document shows it, then repaints its views.
  for (int f = 2; f <= kFrames; ++f) {
    doc.EvGoToFrame(f);
    platform::SendMessage(&view, WM_VNNOTIFY, vnRepaintFrame, f);
  }
  const double ms = running.nsecsElapsed() / 1e6;
  const int during = counter.paints;
  EXPECT_LE(during, ms / view.RefreshInterval() + 1) << ms << " ms";
  EXPECT_LT(during, kFrames / 2);
  ASSERT_TRUE(waits::Until([&] { return counter.paints > during; }));
  const int painted = counter.paints;
  platform::SendMessage(&view, WM_VNNOTIFY, vnRepaintFrame, kFrames);
  EXPECT_EQ(counter.paints, painted + 1);

  // As play changes the frame: the events are handled after each frame, so a paint asked for at
  // once would come for every frame.
  counter.paints = 0;
  running.restart();
  for (int f = kFrames - 1; f >= 1; --f) {
    doc.EvGoToFrame(f);
    QCoreApplication::processEvents();
  }
  const double playMs = running.nsecsElapsed() / 1e6;
  EXPECT_LE(counter.paints, playMs / view.RefreshInterval() + 1) << playMs << " ms";
  EXPECT_LT(counter.paints, kFrames / 2);
  ASSERT_TRUE(waits::Until([&] { return view.PaintedFrame() == 1; }));
  picture->view = nullptr;
  g_Defaults = nullptr;
}

}  // namespace
