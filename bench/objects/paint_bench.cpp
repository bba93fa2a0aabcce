// The image view with a 3840 x 2160 colour picture: its paint fitted into a 1600 x 900 window and
// at zoom 1 and 2, beside the upright copy the view used to make of the picture for every paint;
// playing a 4K H.264 clip through the view (each frame read, shown and painted at the screen's
// pace) beside reading it alone (x_reader), with the longest step of play after the first: a menu
// opened while the clip plays waits for at most one step; and tracking ten objects on a 1080p clip
// with the view open, beside the same run without it. Every benchmark checks what was painted or
// shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/defaults.h"
#include "common/test_document.h"
#include "objects/tracking.h"
#include "objects/ui/bildview.h"
#include "objects/viewmsgs.h"
#include "platform/message_service.h"
#include "sequences/avisequence.h"
#include "sequences/framesequence.h"
#include "sequences/playstep.h"
#include "sequences/ui/dibpaint.h"
#include "still_picture.h"
#include "tracking_clip.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;
constexpr int kWindowWidth = 1600, kWindowHeight = 900;
using Clock = std::chrono::steady_clock;

// One still 4K colour frame whose pixels say where they are.
StillPicture* Picture4K() {
  auto* picture = new StillPicture("/tmp/picture4k.avi", kWidth, kHeight, true);
  CDIB& dib = picture->Bitmap();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Stored rows count from the bottom.
      std::uint8_t* p =
          dib.Bits() + static_cast<std::size_t>(kHeight - 1 - y) * dib.RowBytes() + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x >> 8) * 16 + (y >> 8));
    }
  return picture;
}

// The colour of pixel (x, y) of Picture4K, top row first.
QRgb At(int x, int y) { return qRgb((x >> 8) * 16 + (y >> 8), y & 0xff, x & 0xff); }

struct ViewSetup {
  ViewSetup() {
    g_Defaults = &defaults;
    picture = Picture4K();
    doc.AddFrameSequence(picture);
    view = std::make_unique<BildView>(*picture, nullptr);
    view->resize(kWindowWidth, kWindowHeight);
    view->show();
    QCoreApplication::processEvents();
    view->ShowFrame(1);
  }
  ~ViewSetup() {
    view.reset();
    g_Defaults = nullptr;
  }
  DefaultValueStruct defaults;
  platform::RecordingMessageService messages;
  TestDocument doc;
  StillPicture* picture = nullptr;
  std::unique_ptr<BildView> view;
};

// Whether the client pixel shows the image pixel at (x, y) or one beside it.
bool ShowsPictureAt(const QImage& shown, QPoint client, double x, double y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (shown.pixel(client) == At(static_cast<int>(x) + dx, static_cast<int>(y) + dy))
        return true;
  return false;
}

// zoomSteps < 0: fitted; else zoom 1 and that many steps in, scrolled into the picture.
void BM_PaintView4K(benchmark::State& state) {
  ViewSetup setup;
  BildView& view = *setup.view;
  const int steps = static_cast<int>(state.range(0));
  constexpr int kScrollX = 1000, kScrollY = 500;
  if (steps >= 0) {
    view.DispatchCommand(view::kToggleFit);
    for (int i = 0; i < steps; ++i) view.DispatchCommand(view::kZoomIn);
    view.horizontalScrollBar()->setValue(kScrollX);
    view.verticalScrollBar()->setValue(kScrollY);
  }
  for (auto _ : state) view.viewport()->repaint();
  // A client pixel shows the image pixel under it (scaled: one next to it, as the nearest-pixel
  // scaling rounds).
  const QImage shown = view.viewport()->grab().toImage();
  const QPoint probe(kWindowWidth / 3, kWindowHeight / 3);
  if (!ShowsPictureAt(shown, probe, (probe.x() + view.ScrollX() + 0.5) / view.ZoomX(),
                      (probe.y() + view.ScrollY() + 0.5) / view.ZoomY()))
    state.SkipWithError("the view does not show the picture's pixel");
  state.counters["paints_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintView4K)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The former paint: the picture copied upright, then drawn fitted into the window.
void BM_PaintUprightCopy4K(benchmark::State& state) {
  ViewSetup setup;
  QImage target(kWindowWidth, kWindowHeight - 20, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const QImage upright = DibToQImage(setup.picture->FrameBitmap());
    QPainter painter(&target);
    painter.drawImage(target.rect(), upright, upright.rect());
  }
  if (!ShowsPictureAt(target, QPoint(kWindowWidth / 3, kWindowHeight / 3),
                      (kWindowWidth / 3 + 0.5) * kWidth / target.width(),
                      (kWindowHeight / 3 + 0.5) * kHeight / target.height()))
    state.SkipWithError("the copy is not upright");
}
BENCHMARK(BM_PaintUprightCopy4K)->Unit(benchmark::kMillisecond);

constexpr int kClipFrames = 90;

// A 4K H.264 clip, made once beside the benchmark; empty when ffmpeg could not make it.
std::string Clip4K() {
  static const std::string path = [] {
    const std::string file = std::filesystem::temp_directory_path() / "zorvat_play_4k_x264.mp4";
    if (std::filesystem::exists(file)) return file;
    const std::string part = file + ".part.mp4";
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=3840x2160:rate=30 -frames:v " +
        std::to_string(kClipFrames) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + part +
        "'";
    if (std::system(command.c_str()) != 0) return std::string();
    std::filesystem::rename(part, file);
    return file;
  }();
  return path;
}

// Play: each step of play as the idle loop makes it (the next frame shown by the view while the
// two after it are read ahead), painted at the screen's pace, the events handled between calls;
// against reading every frame alone. The last frame shown must be the one decoded on its own.
void BM_Play4K(benchmark::State& state) {
  if (Clip4K().empty()) {
    state.SkipWithError("ffmpeg with libx264 is needed to make the clip");
    return;
  }
  DefaultValueStruct defaults;
  g_Defaults = &defaults;
  platform::RecordingMessageService messages;
  SetAviPropertiesRunner(nullptr);
  {
    TestDocument doc;
    auto* video = new AviFrameSequence(Clip4K(), &doc);
    doc.AddFrameSequence(video);
    if (!video->Open()) {
      state.SkipWithError("the clip does not open");
      g_Defaults = nullptr;
      return;
    }
    BildView view(*video, nullptr);
    video->view = &view;
    view.resize(kWindowWidth, kWindowHeight);
    view.show();
    QCoreApplication::processEvents();
    double playSeconds = 0, readSeconds = 0, longest = 0, readerLongest = 0;
    for (auto _ : state) {
      state.PauseTiming();
      const auto readStart = Clock::now();
      for (int f = 1; f <= kClipFrames; ++f) {
        const auto read = Clock::now();
        video->ReadFrame(f, true);
        // The first read seeks back to the start.
        if (f > 1)
          readerLongest =
              std::max(readerLongest, std::chrono::duration<double>(Clock::now() - read).count());
      }
      readSeconds += std::chrono::duration<double>(Clock::now() - readStart).count();
      doc.currentFrame = 0;
      state.ResumeTiming();
      const auto start = Clock::now();
      for (int f = 1; f <= kClipFrames;) {
        const auto call = Clock::now();
        const bool stepped = StepPlay(doc, [&doc](int frame) { doc.EvGoToFrame(frame); });
        if (stepped) view.RepaintFrame();
        QCoreApplication::processEvents();
        // The first step seeks back to the start, as play does only when it begins.
        if (f > 1)
          longest = std::max(longest, std::chrono::duration<double>(Clock::now() - call).count());
        if (stepped) ++f;
      }
      playSeconds += std::chrono::duration<double>(Clock::now() - start).count();
      state.PauseTiming();
      const CDIB& shown = view.DisplayFrame().Image();
      const bool atLast = doc.CurrentFrame() == kClipFrames && video->IsCurrentFrame(kClipFrames);
      const CDIB* decoded = video->ReadFrame(kClipFrames, true);
      state.ResumeTiming();
      if (!atLast || !decoded ||
          !std::equal(shown.Bits(), shown.Bits() + shown.ImageSize(), decoded->Bits())) {
        state.SkipWithError("the view does not show the last frame");
        break;
      }
    }
    const double frames = static_cast<double>(state.iterations()) * kClipFrames;
    state.counters["fps"] = frames / playSeconds;
    state.counters["reader_fps"] = frames / readSeconds;
    state.counters["x_reader"] = readSeconds / playSeconds;
    // The longest the events waited: a step, or a wait for a frame still being read.
    state.counters["events_wait_ms"] = longest * 1000;
    // The reader's own longest wait for a frame: play's longest step is often one of these.
    state.counters["reader_longest_ms"] = readerLongest * 1000;
    video->view = nullptr;
  }
  g_Defaults = nullptr;
}

// Tracking in the window: the driver's run over the 1080p clip with the sequence's view open
// (fitted into the window, following the frames at the screen's pace, events handled at every
// poll as the abort button does), against the same run without a view, the two alternated.
// Each run checks the last frame's points, and the view must show the last frame.
class PollingHost : public TrackingHost {
 public:
  explicit PollingHost(BildView* view) : view_(view) {}
  bool PollAbort() override {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return false;
  }
  Frame* DisplayFrame(FrameSequence&) override { return view_ ? &view_->DisplayFrame() : nullptr; }

 private:
  BildView* view_;
};

void BM_TrackTenObjects1080pInView(benchmark::State& state) {
  if (bench::TrackingClip().empty()) {
    state.SkipWithError("ffmpeg with libx264 is needed to make the clip");
    return;
  }
  bench::TrackingClipDocument setup;
  if (!setup.opened) {
    state.SkipWithError("the clip does not open");
    return;
  }
  BildView view(*setup.video, nullptr);
  view.resize(kWindowWidth, kWindowHeight);
  view.show();
  QCoreApplication::processEvents();
  // One timed run, with or without the view; false after the error is set.
  const auto run = [&](bool shown, double& seconds) {
    // A hidden view paints nothing, so it reads no frame of its own during the run.
    view.setVisible(shown);
    QCoreApplication::processEvents();
    setup.video->view = shown ? &view : nullptr;
    setup.Reset(algorithm::kTextureTracking);
    if (shown) view.ShowFrame(1);
    PollingHost host(shown ? &view : nullptr);
    const auto start = Clock::now();
    const int reached = CmTracking(setup.doc, track::kToEnd, host);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (reached != bench::kClipFrames || !setup.messages.shown.empty() ||
        setup.LastFrameError() > bench::kClipTolerance) {
      state.SkipWithError("the objects were not tracked to the end within the tolerance");
      return false;
    }
    if (shown) {
      QCoreApplication::processEvents();
      const CDIB& image = view.DisplayFrame().Image();
      const CDIB* decoded = setup.video->ReadFrame(bench::kClipFrames, true);
      if (!decoded ||
          !std::equal(image.Bits(), image.Bits() + image.ImageSize(), decoded->Bits())) {
        state.SkipWithError("the view does not show the last frame");
        return false;
      }
    }
    return true;
  };
  double inView = 0, alone = 0;
  for (auto _ : state) {
    if (!run(true, inView)) break;
    state.PauseTiming();
    const bool ok = run(false, alone);
    state.ResumeTiming();
    if (!ok) break;
  }
  setup.video->view = nullptr;
  const double steps = static_cast<double>(state.iterations()) * (bench::kClipFrames - 1);
  state.counters["fps"] = steps / inView;
  state.counters["fps_without_view"] = steps / alone;
  state.counters["x_without_view"] = alone / inView;
}
BENCHMARK(BM_TrackTenObjects1080pInView)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

BENCHMARK(BM_Play4K)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
