/*
 * Runs tracking commands against the image views through a TrackingHost that CmTracking calls
 * back. A long run puts an abort gadget on the application's toolbar; PollAbort pumps messages
 * through it until EndLongRun drops it. DisplayFrame and MoveCursorTo reach the frame a video's
 * view shows and the screen point of an image position. RunTrackingCommand holds a StoppableWork
 * for the whole command.
 */
#include "objects/ui/trackinghost.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>

#include <memory>

#include "base/application.h"
#include "objects/canvas.h"
#include "objects/tracking.h"
#include "objects/ui/bildview.h"
#include "platform/termination.h"
#include "sequences/framesequence.h"
#include "sequences/ui/playercontrols.h"

namespace {

class ViewTrackingHost : public TrackingHost {
 public:
  void BeginLongRun() override {
    Application* app = TheApplication();
    if (app && app->Toolbar())
      abort_ = std::make_unique<AbortGadget>(app->Toolbar(), app->MainWindow());
  }
  void EndLongRun() override { abort_.reset(); }
  // False while no gadget exists (no application or no toolbar), so such a run cannot be aborted.
  bool PollAbort() override { return abort_ && abort_->PumpMessages(); }
  Frame* DisplayFrame(FrameSequence& video) override {
    auto* view = qobject_cast<BildView*>(video.view.data());
    return view ? &view->DisplayFrame() : nullptr;
  }
  void MoveCursorTo(FrameSequence& video, float x, float y) override {
    auto* view = qobject_cast<BildView*>(video.view.data());
    // Desktops that keep the pointer to the user (Wayland) refuse: nothing happens there.
    if (!view || QGuiApplication::platformName() == QLatin1String("wayland")) return;
    // Image coordinates become viewport coordinates through the view's zoom and its scroll offset.
    const QPoint client(ToDevice(x, view->ZoomX(), 0.0 - view->ScrollX()),
                        ToDevice(y, view->ZoomY(), 0.0 - view->ScrollY()));
    QCursor::setPos(view->viewport()->mapToGlobal(client));
  }

 private:
  std::unique_ptr<AbortGadget> abort_;
};

}  // namespace

int RunTrackingCommand(Document& doc, int command) {
  ViewTrackingHost host;
  // The program's end waits for the whole command, the frame change after the run included.
  const platform::StoppableWork work;
  return CmTracking(doc, command, host);
}
