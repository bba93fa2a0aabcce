/*
 * Shows a document's 3D scene in a widget. The scene is drawn into an offscreen image at the
 * screen's pixel ratio, and paintEvent copies that image. Redraw either clears the image or draws
 * the new frame over it (accumulate_) and keeps the drawn frame numbers in shownFrames_; a
 * printout replays those frames on a copy of the scene. The viewport passed to the scene carries a
 * margin and a text size for fitting, and the scene's too-small bits become error messages.
 * Left-dragging on an axis rotates the view and dragging elsewhere zooms; two window messages ask
 * for a redraw or the original view.
 */
#include "analysis/ui/dreidanlwin.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_ids.h"
#include "analysis/dreid/dreid_ids.h"
#include "analysis/ui/analysisfont.h"
#include "analysis/ui/qtplotcanvas.h"
#include "analysis/ui/winkelangebendb.h"
#include "base/document.h"
#include "base/messages.h"
#include "base/unitsorigin.h"
#include "platform/events.h"

namespace {

// The room kept free at each edge: one and a half scroll-bar widths.
constexpr double kMarginPerScrollBar = 1.5;

// Alpha is dropped; only red, green and blue reach the scene.
ColorValue ToColorValue(const QColor& c) {
  return Rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
             static_cast<std::uint8_t>(c.blue()));
}

// Rounds up, so 401x300 at ratio 1.25 becomes 502x375.
QSize DevicePixels(QSize size, qreal ratio) {
  return QSize(static_cast<int>(std::ceil(size.width() * ratio)),
               static_cast<int>(std::ceil(size.height() * ratio)));
}

// The diagonal of one "X" cell: an advance of 8 and a height of 15 give 17.
double TextDiagonal(const QFont& font) {
  const QFontMetrics metrics(font);
  return std::hypot(metrics.horizontalAdvance(QStringLiteral("X")), metrics.height());
}

}  // namespace

// With 16-pixel scroll bars the margin is 24. The first Rebuild runs before sized_ is set, so it
// fits nothing and reports nothing.
DreiDAnlWin::DreiDAnlWin(QWidget* parent, const QString& title, int currentFrame,
                         Document* document)
    : QWidget(parent),
      PrintWindow(title),
      document_(document),
      serial_(document ? document->Serial() : 0),
      scene_(document),
      margin_(static_cast<int>(kMarginPerScrollBar *
                               style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this))) {
  setWindowTitle(title);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Rebuild(currentFrame, true);
}

DreiDAnlWin::~DreiDAnlWin() = default;

// The box follows the palette: normal text colour for one look, disabled text colour for the
// other.
void DreiDAnlWin::TakeLook() {
  const QPalette& p = palette();
  scene_.SetBoxLook(g_UnitsOrigin.origin, ToColorValue(p.color(QPalette::Text)),
                    ToColorValue(p.color(QPalette::Disabled, QPalette::Text)));
}

SceneViewport DreiDAnlWin::ViewportFor(const QRect& target, const QFont& font) const {
  SceneViewport v;
  v.width = target.width();
  v.height = target.height();
  v.left = target.left();
  v.top = target.top();
  v.margin = margin_;
  v.textDiagonal = TextDiagonal(font);
  return v;
}

// Each bit gives its own message, so both can appear.
void DreiDAnlWin::ShowFitMessages(unsigned messages) const {
  const std::string title = PrintTitle().toStdString();
  if (messages & kWidthTooSmall)
    ErrorMessage(analysis_ids::kDisplayFailure, analysis_ids::kWindowTooNarrow, title);
  if (messages & kHeightTooSmall)
    ErrorMessage(analysis_ids::kDisplayFailure, analysis_ids::kWindowTooLow, title);
}

// Negative frames clamp to 0 before the unsigned cast.
void DreiDAnlWin::Rebuild(int frame, bool reset) {
  TakeLook();
  // Until the window has its size there is nothing to fit and no size to complain about.
  scene_.SetViewport(ViewportFor(sized_ ? rect() : QRect(), AnalysisFont()));
  ShowFitMessages(scene_.Rebuild(static_cast<std::uint32_t>(std::max(frame, 0)), reset));
}

void DreiDAnlWin::RebuildCurves(int frame) {
  Rebuild(frame, true);
  Redraw(kRedrawAll);
}

void DreiDAnlWin::FontChanged() { Refit(); }

// The zoom is refitted only once the scene has extents; the picture is redrawn either way.
void DreiDAnlWin::Refit() {
  scene_.SetViewport(ViewportFor(rect(), AnalysisFont()));
  if (scene_.Extents().IsSet()) ShowFitMessages(scene_.FitZoom());
  Redraw(kRedrawAll);
}

// The scene may add flags to kRedrawFrame. False means the frame was not taken and nothing is
// redrawn.
bool DreiDAnlWin::GotoFrame(int frame) {
  unsigned flags = kRedrawFrame;
  if (!scene_.GotoFrame(static_cast<std::uint32_t>(std::max(frame, 0)), &flags)) return false;
  Redraw(flags);
  return true;
}

// An MDI child's minimised state sits on an ancestor, so the whole parent chain is checked.
bool DreiDAnlWin::IsMinimised() const {
  for (const QWidget* w = this; w; w = w->parentWidget())
    if (w->isMinimized()) return true;
  return false;
}

// A call made while the scene is drawing is dropped.
void DreiDAnlWin::Redraw(unsigned flags) {
  if (painting_) return;
  // A minimised window draws nothing; it draws everything when it is shown again.
  if (IsMinimised()) {
    stale_ = true;
    return;
  }
  if (stale_ || !PictureFits()) {
    // The picture has the screen's pixels, so lines and labels are as sharp as the screen
    // allows; on a screen of another pixel ratio it is drawn anew.
    const qreal ratio = devicePixelRatioF();
    image_ = QImage(DevicePixels(size(), ratio), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    flags |= kRedrawAll;
  }
  stale_ = false;
  if (image_.isNull()) return;
  // Clears unless accumulating. A full or view redraw clears even when accumulating, because
  // earlier frames would no longer line up.
  const bool fresh = !accumulate_ || (flags & (kRedrawAll | kRedrawView)) != 0;
  if (fresh) {
    image_.fill(palette().color(QPalette::Base));
    shownFrames_.clear();
  }
  bool labelsWritten = true;
  if (!scene_.CannotDraw()) {
    painting_ = true;
    QPainter painter(&image_);
    painter.setFont(AnalysisFont());
    scene_.ApplyAngles();
    QtPlotCanvas canvas(painter);
    labelsWritten = scene_.Draw(canvas, fresh);
    shownFrames_.push_back(scene_.CurrentFrame());
    painting_ = false;
  }
  update();
  if (!labelsWritten) ErrorMessage(analysis_ids::kDisplayFailure, dreid_ids::kTextNotDisplayed);
}

void DreiDAnlWin::ShowDialogAngles() const {
  if (!dialog_) return;
  dialog_->ShowAngles();
  dialog_->RepaintControls();
}

void DreiDAnlWin::OriginalView() {
  scene_.OriginalView();
  ShowDialogAngles();
  Redraw(kRedrawView);
}

// The screen copies the cached image into target. A printout draws on a copy of the scene, so the
// window's pick and zoom are untouched. The current frame comes first, and each other recorded
// frame is drawn over it without clearing.
void DreiDAnlWin::PaintTo(QPainter& painter, const QRect& target, bool printing) {
  if (!printing) {
    painter.drawImage(target, image_);
    return;
  }
  // A printout draws the picture afresh at the page's resolution: the box and every figure the
  // window shows, as the screen shows them but without the highlight of a picked edge.
  DreiDScene page = scene_;
  page.ReleasePick();
  page.SetViewport(ViewportFor(target, painter.font()));
  page.FitZoom();
  if (page.CannotDraw()) return;
  painter.save();
  painter.setClipRect(target);
  QtPlotCanvas canvas(painter);
  page.ApplyAngles();
  page.Draw(canvas, true);
  for (std::uint32_t frame : shownFrames_) {
    if (frame == page.CurrentFrame()) continue;
    page.Rebuild(frame, false);
    page.ApplyAngles();
    page.Draw(canvas, false);
  }
  painter.restore();
}

// result 1 marks the message as handled; other events go to QWidget.
bool DreiDAnlWin::event(QEvent* event) {
  if (platform::MessageEvent* m = platform::AsMessage(event)) {
    if (m->message == dreid_ids::kRedrawMessage) {
      Redraw(static_cast<unsigned>(m->wParam));
      m->result = 1;
      return true;
    }
    if (m->message == dreid_ids::kOriginalViewMessage) {
      OriginalView();
      m->result = 1;
      return true;
    }
  }
  return QWidget::event(event);
}

// Fits only when both the pixel ratio and the pixel size match the widget as it is now.
bool DreiDAnlWin::PictureFits() const {
  return image_.devicePixelRatio() == devicePixelRatioF() &&
         image_.size() == DevicePixels(size(), devicePixelRatioF());
}

void DreiDAnlWin::paintEvent(QPaintEvent*) {
  if (stale_ || !PictureFits()) Redraw(kRedrawAll);
  QPainter painter(this);
  PaintTo(painter, rect(), false);
}

// After the first resize, fitting and its size messages are active.
void DreiDAnlWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sized_ = true;
  Refit();
}

// Keeps the point one pixel inside each edge. A widget two pixels wide or less collapses the range
// to 1.
QPoint DreiDAnlWin::Confined(const QPoint& p) const {
  return QPoint(std::clamp(p.x(), 1, std::max(1, width() - 2)),
                std::clamp(p.y(), 1, std::max(1, height() - 2)));
}

// A press on an axis starts rotating; anywhere else starts zooming. The full redraw shows the
// pick.
void DreiDAnlWin::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  lastMouse_ = event->position().toPoint();
  if (scene_.PickAxis(lastMouse_.x(), lastMouse_.y())) {
    rotateDrag_ = true;
    setCursor(Qt::SizeAllCursor);
  } else {
    zoomDrag_ = true;
    setCursor(Qt::SizeVerCursor);
  }
  Redraw(kRedrawAll);
}

// Zoom only looks at whether the pointer moved up. Rotation does not update lastMouse_, so during
// a rotation each move is compared with the press point.
void DreiDAnlWin::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = Confined(event->position().toPoint());
  if (p == lastMouse_) return;
  if (zoomDrag_) {
    const bool up = p.y() < lastMouse_.y();
    lastMouse_ = p;
    scene_.ZoomDrag(up);
    Redraw(kRedrawView);
  } else if (rotateDrag_) {
    scene_.RotateDrag(p.x(), p.y());
    ShowDialogAngles();
    Redraw(kRedrawView);
  }
}

// Only a left release that ends a drag counts. The pick is released after a rotation, and the
// scene forgets what it drew before the full redraw.
void DreiDAnlWin::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (!rotateDrag_ && !zoomDrag_) return;
  unsetCursor();
  if (rotateDrag_) scene_.ReleasePick();
  scene_.ForgetDrawn();
  rotateDrag_ = zoomDrag_ = false;
  Redraw(kRedrawAll);
}
