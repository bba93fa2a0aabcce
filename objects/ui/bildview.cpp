/*
 * BildView shows one frame sequence of a document in a scrolling, zooming viewport with a caption
 * bar above it, paints the document's objects over the picture, and turns mouse and key input into
 * object setting, scrolling and notifications sent to the document window. A frame number from the
 * document goes through ShowFrame, which reads the frame into frame_ or, while the frame is not
 * yet ready, polls for it on waitTimer_. Paints are then paced by PaintWithinRefresh and
 * paceTimer_, so that the views of one document show a new frame together, and PaintView and
 * PaintScaled draw the visible part. A left press held for kHoldMilliseconds starts setting
 * through holdTimer_ and CmSetObject, which grabs the mouse; the release ends the setting, and may
 * run a tracking step and start the next setting. The fields hasImage_, shownFrame_,
 * paintedFrame_, waitingFor_ and state_ carry this state between the handlers.
 */
#include "objects/ui/bildview.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "base/application.h"
#include "base/defaults.h"
#include "base/document.h"
#include "base/messages.h"
#include "base/ui/devcapsdlg.h"
#include "base/unitsorigin.h"
#include "objects/bodymodel.h"
#include "objects/docaccess.h"
#include "objects/objcommands.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/ui/editobjseqdlg.h"
#include "objects/ui/qtcanvas.h"
#include "objects/ui/trackinghost.h"
#include "objects/ui/viewcaption.h"
#include "platform/events.h"
#include "platform/library.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "platform/ui/actions.h"
#include "platform/ui/modeless.h"
#include "sequences/framesequence.h"
#include "sequences/sequences_ids.h"
#include "sequences/ui/dibpaint.h"
#include "sequences/ui/filterdlg.h"
#include "sequences/ui/gammadlg.h"

namespace {
// Bits that KeysOf packs from a mouse event; Shift with the left button held gives 1 | 4 = 5.
constexpr unsigned kLeftButton = 1, kShift = 4, kControl = 8;
// How long a left press on an object must be held before the hold timer starts setting; a release
// before then stops the timer.
constexpr int kHoldMilliseconds = 300;
// Width in pixels of the band along each viewport edge where a drag in progress scrolls the image
// one step per mouse move.
constexpr int kEdgeScroll = 2;

// The items of the view's popup menu; 0 a separator, negative ids open and close submenus.
constexpr int kPopup[] = {25101, 25105, 25106, 25108, 25107, 25109, 25112, 25110, 0,
                          -1,    25116, 25117, 25118, 25119, -2,    0,     25010, 25011,
                          -3,    25071, 25072, 25074, 25073, 25075, -2,    0,     25076};

// buttons() gives the buttons held after the event, so a left-button release reports no
// kLeftButton bit.
unsigned KeysOf(const QMouseEvent* e) {
  unsigned keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= kLeftButton;
  if (e->modifiers() & Qt::ShiftModifier) keys |= kShift;
  if (e->modifiers() & Qt::ControlModifier) keys |= kControl;
  return keys;
}
}  // namespace

BildView::BildView(FrameSequence& sequence, QWidget* parent)
    : QAbstractScrollArea(parent),
      PrintWindow(QString::fromStdString(sequence.fileName.Path())),
      sequence_(sequence),
      frame_(&sequence) {
  setFocusPolicy(Qt::StrongFocus);
  // PaintView fills every part of the viewport it does not cover with the image, so Qt need not
  // clear the background first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves with no button held must also reach EvMouseMove, so that the status bar follows the
  // cursor.
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setMinimumSize(16, 16);
  setWindowTitle(QString::fromStdString(sequence.fileName.Path()));
  // Clicking the caption gives the view focus, as clicking the picture does.
  caption_ = new ViewCaption(windowTitle(), this, [this] { setFocus(Qt::MouseFocusReason); });
  // The top margin keeps the caption from covering the image; resizeEvent places the caption in
  // that band.
  setViewportMargins(0, ViewCaption::HeightFor(*this), 0, 0);
}

// A view destroyed in the middle of a drag must give up its mouse grab.
BildView::~BildView() { EndDrag(); }

Document* BildView::GetDocument() const { return sequence_.document; }

// A view without a document counts as not minimised.
bool BildView::Minimised() const {
  Document* doc = GetDocument();
  return doc && doc->IsWindowMinimised();
}

// In fit mode the scroll bars have range 0, and their values are ignored.
int BildView::ScrollX() const { return fit_ ? 0 : horizontalScrollBar()->value(); }
int BildView::ScrollY() const { return fit_ ? 0 : verticalScrollBar()->value(); }

// Adds the scroll offset, then divides by the zoom; at zoom 2 with a scroll of 100, client x 50
// gives image x (50 + 100) / 2 = 75.
QPointF BildView::ClientToImage(QPointF c) const {
  return {static_cast<float>((c.x() + ScrollX()) / zoomX_),
          static_cast<float>((c.y() + ScrollY()) / zoomY_)};
}

// The inverse of ClientToImage; the float result goes through platform::ToPixel.
QPoint BildView::ImageToClient(float x, float y) const {
  return {platform::ToPixel(x * zoomX_ - ScrollX()), platform::ToPixel(y * zoomY_ - ScrollY())};
}

// Returns true while the view waits for a frame that is not ready yet, and false only when reading
// fails or preparing gives no image. shownFrame_ is 0 whenever there is no image.
bool BildView::ShowFrame(int number) {
  if (!sequence_.FrameReady(number)) {
    WaitForFrame(number);
    return true;
  }
  waitingFor_ = 0;
  waitTimer_.stop();
  const CDIB* dib = sequence_.ReadFrame(number);
  if (!dib) return false;
  // The image buffer is set up again only when there is no image yet or the frame's width or bit
  // count has changed; otherwise it is reused.
  if (!hasImage_ || frame_.Image().Width() != dib->Width() ||
      frame_.Image().BitCount() != dib->BitCount())
    frame_.SetupImage();
  hasImage_ = frame_.PrepareImage(dib) != nullptr;
  shownFrame_ = hasImage_ ? number : 0;
  // Fit mode must recompute its zoom factors for every new frame, because the frame size can
  // change.
  if (fit_) FitToClient();
  PaintWithinRefresh();
  return hasImage_;
}

// The first call for a number drops the picture, so the next paint shows the waiting text. The
// timer calls ShowFrame(waitingFor_) every 100 ms until the frame is ready.
void BildView::WaitForFrame(int number) {
  // How often a waiting view asks whether its frame has been reached.
  constexpr int kWaitPollMs = 100;
  if (waitingFor_ != number) {
    waitingFor_ = number;
    hasImage_ = false;
    viewport()->update();
  }
  // The timer is started only when it is not already running, so repeated calls do not restart the
  // interval.
  if (!waitTimer_.isActive()) waitTimer_.start(kWaitPollMs, this);
}

// Prepares the shown picture again from the sequence's frame bitmap without changing the frame
// number; does nothing while there is no image.
void BildView::UpdateImage() {
  if (!hasImage_) return;
  frame_.PrepareImage(&sequence_.FrameBitmap());
  viewport()->update();
}

// A 144 Hz screen gives 6.94 ms. A rate of 0 falls back to 60 Hz, giving 16.67 ms, and rates are
// clamped to 24..480 Hz, so 1000 Hz gives 2.08 ms.
double BildView::RefreshInterval() const {
  // Screens that do not say how often they refresh are taken at 60 Hz.
  constexpr double kDefaultHz = 60, kMinHz = 24, kMaxHz = 480;
  const QScreen* display = screen();
  const double hz = display && display->refreshRate() > 0 ? display->refreshRate() : kDefaultHz;
  return 1000.0 / std::clamp(hz, kMinHz, kMaxHz);
}

// Milliseconds until a refresh interval has passed since the last paint; negative once it has
// passed, and 0 before the first paint. An interval of 16.67 ms with a paint 10 ms ago gives 6.67.
double BildView::RefreshLeft() const {
  if (!lastPaint_.isValid()) return 0;
  return RefreshInterval() - static_cast<double>(lastPaint_.nsecsElapsed()) / 1e6;
}

// Returns the BildView of each sequence of the document that has one, or this view alone when
// there is none, so callers always get at least one view.
std::vector<BildView*> BildView::DocumentViews() const {
  std::vector<BildView*> views;
  if (Document* doc = GetDocument()) {
    for (int i = 0; i < doc->SequenceCount(); ++i)
      if (auto* view = doc->Sequence(i) ? qobject_cast<BildView*>(doc->Sequence(i)->view) : nullptr)
        views.push_back(view);
  }
  if (views.empty()) views.push_back(const_cast<BildView*>(this));
  return views;
}

void BildView::PaintWithinRefresh() {
  // Frames that follow faster than the screen shows them are painted once per refresh: the
  // paint then shows the latest of them. The views of a document of several cameras are
  // painted together, when the first of their timers runs out: it comes after every view has
  // taken the step's frame.
  const std::vector<BildView*> views = DocumentViews();
  // left is the longest wait of all the views. Only a lone view whose interval has passed paints
  // at once. Otherwise a timer that is already running is left alone, and a new one runs for the
  // wait rounded up (6.2 ms gives 7) or for 0 ms.
  double left = 0;
  for (const BildView* view : views) left = std::max(left, view->RefreshLeft());
  if (views.size() == 1 && left <= 0) {
    viewport()->update();
  } else if (!paceTimer_.isActive()) {
    paceTimer_.start(static_cast<int>(std::ceil(std::max(left, 0.0))), Qt::PreciseTimer, this);
  }
}

// Runs when this view's pace timer fires. It updates this view and each other view whose timer is
// still pending, and stops those timers so that they do not paint a second time; views with
// nothing pending are skipped.
void BildView::PaintDueViews() {
  for (BildView* view : DocumentViews()) {
    if (view != this && !view->paceTimer_.isActive()) continue;
    view->paceTimer_.stop();
    view->viewport()->update();
  }
}

void BildView::RepaintFrame() {
  // A change on the frame painted (a point moved, a field typed) is painted at once; a new frame
  // of one of several cameras with the others.
  if (shownFrame_ != paintedFrame_ && (RefreshLeft() > 0 || DocumentViews().size() > 1)) {
    PaintWithinRefresh();
    return;
  }
  viewport()->repaint();
}

// Sends the code synchronously to the document's window and returns its answer, which callers read
// as a yes or no; without a document or window the answer is 0.
int BildView::NotifyDocument(int code, std::intptr_t parameter) {
  Document* doc = GetDocument();
  QObject* window = doc ? doc->WindowObject() : nullptr;
  if (!window) return 0;
  return static_cast<int>(platform::SendMessage(window, WM_VIEWNOTIFY, code, parameter));
}

int BildView::NotifyAt(int code, QPointF image) {
  // The point lives on the stack, which is enough only because the send is synchronous; the third
  // coordinate is 0.
  float point[3] = {static_cast<float>(image.x()), static_cast<float>(image.y()), 0};
  return NotifyDocument(code, reinterpret_cast<std::intptr_t>(point));
}

bool BildView::event(QEvent* e) {
  auto* m = platform::AsMessage(e);
  if (!m) return QAbstractScrollArea::event(e);
  // WM_VNNOTIFY codes other than the three handled here are still consumed, and their result is
  // left unchanged.
  if (m->message == WM_VNNOTIFY) {
    switch (m->wParam) {
      case vnShowFrame:
        m->result = ShowFrame(static_cast<int>(m->lParam)) ? 1 : 0;
        return true;
      case vnRepaintFrame:
        // A repaint request that arrives before any picture has been read reads the frame it names
        // first.
        if (!hasImage_) ShowFrame(static_cast<int>(m->lParam));
        RepaintFrame();
        m->result = 1;
        return true;
      case vnPaletteChanged:
        viewport()->update();
        m->result = 1;
        return true;
      default:
        return true;
    }
  }
  if (m->message == view::kUpdateImage) {
    UpdateImage();
    m->result = 1;
    return true;
  }
  // The filter and gamma dialogs send their refresh as a command to the window that opened them.
  if (m->message == seqid::kWmCommand) {
    m->result = DispatchCommand(static_cast<int>(m->wParam)) ? 1 : 0;
    return true;
  }
  return QAbstractScrollArea::event(e);
}

// Painting.

void BildView::PaintFrame(QPainter& painter, const QRect& target) {
  // Without a picture the target is filled with the window colour.
  if (!hasImage_) {
    painter.fillRect(target, palette().window());
    return;
  }
  // The whole image is drawn into the target.
  PaintDib(painter, frame_.Image(), target, QRect(0, 0, sequence_.Width(), sequence_.Height()),
           true);
}

void BildView::FollowDocumentFrame() {
  Document* doc = GetDocument();
  // Without a document the view follows frame 1.
  const int current = doc ? doc->CurrentFrame() : 1;
  // The picture is the view's own: a sequence read on meanwhile (a tracking run reads the next
  // frame before the document shows it) is not read back for a paint.
  if (!hasImage_ || shownFrame_ != current) ShowFrame(current);
}

QSize BildView::ScreenSize() const {
  // An empty size means there is no picture.
  return hasImage_ ? QSize(sequence_.Width(), sequence_.Height()) : QSize();
}

void BildView::PaintTo(QPainter& painter, const QRect& target, bool printing) {
  FollowDocumentFrame();
  const int w = sequence_.Width(), h = sequence_.Height();
  // When printing, a missing picture leaves the target blank instead of filling it, and the
  // visible area is not clipped to the device.
  if (!hasImage_ || w <= 0 || h <= 0 || target.isEmpty()) {
    if (!printing) painter.fillRect(target, palette().window());
    return;
  }
  QRect visible = target;
  if (!printing && painter.device())
    visible &= QRect(0, 0, painter.device()->width(), painter.device()->height());
  // Each axis is scaled separately; a 640x480 image drawn into a 320x240 target gives 0.5 and 0.5.
  PaintScaled(painter, target.topLeft(), double(target.width()) / w, double(target.height()) / h,
              visible);
}

void BildView::PaintScaled(QPainter& painter, QPoint origin, double zx, double zy,
                           const QRect& visible) {
  const int w = sequence_.Width(), h = sequence_.Height();
  // Only the part of the image under the visible rectangle is scaled.
  const int x0 = std::max(0, static_cast<int>(std::floor((visible.left() - origin.x()) / zx)));
  const int y0 = std::max(0, static_cast<int>(std::floor((visible.top() - origin.y()) / zy)));
  const int x1 = std::min(w, static_cast<int>(std::ceil((visible.right() + 1 - origin.x()) / zx)));
  const int y1 = std::min(h, static_cast<int>(std::ceil((visible.bottom() + 1 - origin.y()) / zy)));
  // A visible rectangle that misses the image draws no picture, but the objects are still painted
  // below.
  if (x1 > x0 && y1 > y0) {
    const QRect destination(origin.x() + static_cast<int>(std::lround(x0 * zx)),
                            origin.y() + static_cast<int>(std::lround(y0 * zy)),
                            static_cast<int>(std::lround((x1 - x0) * zx)),
                            static_cast<int>(std::lround((y1 - y0) * zy)));
    PaintDib(painter, frame_.Image(), destination, QRect(x0, y0, x1 - x0, y1 - y0), true);
  }
  Document* doc = GetDocument();
  if (doc && sequence_.subObjectSequences) {
    unsigned options = displayFlags_;
    // Connections and angles are added to the view's own display flags whenever the document
    // reports that its connect panel is visible.
    if (NotifyDocument(DN_CONNECTPANELVISIBLE)) options |= kPaintConnections | kPaintAngles;
    ViewMapping map;
    map.xOrigin = origin.x();
    map.yOrigin = origin.y();
    map.xScale = zx;
    map.yScale = zy;
    QtCanvas canvas(painter);
    sequence_.subObjectSequences->Paint(canvas, map, options);
  }
}

namespace {
// One hook, a function-local static, is shared by all views; it is empty until SetPaintHook sets
// it.
BildView::PaintHook& PaintHookRef() {
  static BildView::PaintHook hook;
  return hook;
}
}  // namespace

void BildView::SetPaintHook(PaintHook hook) { PaintHookRef() = std::move(hook); }

void BildView::paintEvent(QPaintEvent*) {
  PaintView();
  // The hook runs after the view's own paint and receives the view that painted.
  if (PaintHookRef()) PaintHookRef()(*this);
}

void BildView::PaintView() {
  // Starting lastPaint_ here is what RefreshLeft measures from. A pending pace timer is stopped
  // because this paint already covers it.
  lastPaint_.start();
  paceTimer_.stop();
  FollowDocumentFrame();
  // Recording the painted frame lets RepaintFrame tell a new frame from a change to the one
  // already shown.
  paintedFrame_ = shownFrame_;
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  const int w = sequence_.Width(), h = sequence_.Height();
  if (!hasImage_ || w <= 0 || h <= 0) {
    painter.fillRect(client, palette().window());
    if (waitingFor_) PaintWaiting(painter, client);
    return;
  }
  if (fit_) {
    PaintTo(painter, client, false);
  } else {
    const int sx = ScrollX(), sy = ScrollY();
    // shownW is the image's right edge in client pixels; a 640-pixel image at zoom 0.5 with no
    // scroll ends at 320, so a 500-pixel viewport gets the strip 320..500 filled with the base
    // colour.
    const int shownW = static_cast<int>(w * zoomX_) - sx,
              shownH = static_cast<int>(h * zoomY_) - sy;
    if (shownW < client.width())
      painter.fillRect(QRect(shownW, 0, client.width() - shownW, client.height()),
                       palette().base());
    if (shownH < client.height())
      painter.fillRect(QRect(0, shownH, client.width(), client.height() - shownH),
                       palette().base());
    // Zoom factors need not give whole pixels, so the scroll origin is scaled directly.
    PaintScaled(painter, QPoint(-sx, -sy), zoomX_, zoomY_, client);
  }
  // The focus ring is drawn last, 2 pixels wide, so that the image and objects do not cover it.
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawRect(client.adjusted(1, 1, -1, -1));
  }
}

void BildView::PaintWaiting(QPainter& painter, const QRect& client) {
  painter.setPen(palette().windowText().color());
  // The waiting text is inset by 8 pixels and wraps to fit the viewport.
  painter.drawText(
      client.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
      QString::fromStdString(platform::FormatString(view::kWaitingForFrame, waitingFor_)));
}

// Zoom and scrolling.

void BildView::FitToClient() {
  // The two axes fit separately, so the aspect ratio is not kept: a 640x480 image in a 800x300
  // viewport gives zoomX 1.25 and zoomY 0.625. An empty sequence leaves the zoom unchanged.
  const int w = sequence_.Width(), h = sequence_.Height();
  if (w <= 0 || h <= 0) return;
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  zoomX_ = double(viewport()->width()) / w;
  zoomY_ = double(viewport()->height()) / h;
}

void BildView::ResetScroller() {
  if (fit_) {
    FitToClient();
    return;
  }
  // Updates are held off so that the changes of range and value below do not paint a half-set
  // view.
  viewport()->setUpdatesEnabled(false);
  QScrollBar* hb = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  // The scroll position is kept as a fraction; a bar with maximum 0 counts as centred. A value of
  // 50 out of 200 gives 0.25, which becomes 100 when the new maximum is 400.
  const double relX = hb->maximum() ? double(hb->value()) / hb->maximum() : 0.5;
  const double relY = vb->maximum() ? double(vb->value()) / vb->maximum() : 0.5;
  // The bar thickness, less one, and whether each bar is shown now are passed to
  // view::ScrollRanges to compute the new maxima.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
  const auto [w, h] =
      view::ScrollRanges(sequence_.Width(), sequence_.Height(), zoomX_, zoomY_, viewport()->width(),
                         viewport()->height(), hb->maximum() != 0, vb->maximum() != 0, bar, bar);
  hb->setRange(0, w);
  vb->setRange(0, h);
  hb->setValue(static_cast<int>(w * relX));
  vb->setValue(static_cast<int>(h * relY));
  hb->setPageStep(std::max(1, viewport()->width() / 2));
  vb->setPageStep(std::max(1, viewport()->height() / 2));
  // From zoom 2 upward an arrow key scrolls the whole zoom factor, truncated, so zoom 3.5 steps by
  // 3.
  hb->setSingleStep(zoomX_ < 2 ? 1 : static_cast<int>(zoomX_));
  vb->setSingleStep(zoomY_ < 2 ? 1 : static_cast<int>(zoomY_));
  viewport()->setUpdatesEnabled(true);
}

void BildView::SetZoom(double z) {
  // The same factor is set on both axes, which ends any unequal scaling left from fit mode.
  zoomX_ = zoomY_ = z;
  ResetScroller();
  viewport()->update();
}

void BildView::CmZoomIn() {
  double z;
  if (!Minimised() && view::CanZoomIn(fit_, zoomX_, zoomY_) && view::ZoomInStep(zoomX_, zoomY_, z))
    SetZoom(z);
}

void BildView::CmZoomOut() {
  double z;
  if (!Minimised() && view::CanZoomOut(fit_, zoomX_, zoomY_) &&
      view::ZoomOutStep(zoomX_, zoomY_, z))
    SetZoom(z);
}

void BildView::CmToggleFit() {
  if (Minimised()) return;
  fit_ = !fit_;
  if (fit_) {
    ResetScroller();
    viewport()->update();
  } else {
    // Leaving fit mode takes its zoom from view::FitOffZoom applied to the fitted factors.
    SetZoom(view::FitOffZoom(zoomX_, zoomY_));
  }
}

// The enablers repeat the checks the commands make, so a menu item is enabled only when its
// command would act.
void BildView::CeZoomIn(platform::CommandEnabler& ce) {
  ce.Enable(!Minimised() && view::CanZoomIn(fit_, zoomX_, zoomY_));
}
void BildView::CeZoomOut(platform::CommandEnabler& ce) {
  ce.Enable(!Minimised() && view::CanZoomOut(fit_, zoomX_, zoomY_));
}
void BildView::CeToggleFit(platform::CommandEnabler& ce) {
  ce.Enable(!Minimised());
  ce.SetCheck(fit_ ? platform::CommandEnabler::kChecked : platform::CommandEnabler::kUnchecked);
}

void BildView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  const QRect inside = contentsRect();
  // The caption takes the band that the top viewport margin reserves.
  caption_->setGeometry(inside.left(), inside.top(), inside.width(), ViewCaption::HeightFor(*this));
  // A minimised view keeps its scroll ranges and is not repainted.
  if (Minimised()) return;
  ResetScroller();
  viewport()->update();
}

void BildView::keyPressEvent(QKeyEvent* e) {
  // Fit mode has nothing to scroll, so every key goes to the base class.
  if (fit_) return QAbstractScrollArea::keyPressEvent(e);
  QScrollBar* hb = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  switch (e->key()) {
    case Qt::Key_PageUp:
      vb->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      vb->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Home:
      // Home and End scroll one page to the left or right; they do not jump to the ends.
      hb->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_End:
      hb->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Left:
      hb->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Right:
      hb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_Up:
      vb->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      vb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(e);
  }
}

// Display options, filter and gamma.

void BildView::CmDisplay(int id) {
  // The display flags change through view::ApplyDisplayCommand, and the view is repainted to show
  // them.
  if (Minimised()) return;
  displayFlags_ = view::ApplyDisplayCommand(displayFlags_, id);
  viewport()->update();
}

void BildView::CeDisplay(platform::CommandEnabler& ce) {
  ce.Enable(!Minimised());
  ce.SetCheck(view::DisplayChecked(displayFlags_, ce.id) ? platform::CommandEnabler::kChecked
                                                         : platform::CommandEnabler::kUnchecked);
}

// The dialogs stay open beside the view, which goes on following the frames and shows each one
// through them.
void BildView::CmFilter() {
  // The dialog receives the view's prepared image and needs a picture to work on.
  if (!Minimised() && hasImage_) platform::ShowModeless<FilterDlg>(this, nullptr, frame_.Image());
}

void BildView::CmGamma() {
  if (!Minimised() && hasImage_) platform::ShowModeless<GammaDialog>(this, nullptr, frame_.Image());
}

void BildView::CeNotMinimised(platform::CommandEnabler& ce) { ce.Enable(!Minimised()); }

// Focus.

void BildView::focusInEvent(QFocusEvent* e) {
  // The document learns synchronously that this sequence is now active. The current-object change
  // is posted instead, so it is handled after the focus change completes.
  NotifyDocument(DN_ACTIVEVIEW, reinterpret_cast<std::intptr_t>(&sequence_));
  if (Application* app = TheApplication()) app->EvQueryNewPalette();
  if (Document* doc = GetDocument())
    if (QObject* window = doc->WindowObject())
      platform::PostMessage(window, WM_VIEWNOTIFY, DN_CURRENTOBJECTCHANGED, 0);
  // The caption is highlighted and the viewport repainted so that the focus ring appears.
  caption_->SetActive(true);
  viewport()->update();
  QAbstractScrollArea::focusInEvent(e);
}

void BildView::focusOutEvent(QFocusEvent* e) {
  // The repaint removes the focus ring.
  caption_->SetActive(false);
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(e);
}

// Objects.

void BildView::BeginDrag() {
  dragging_ = true;
  // Grabbing the mouse keeps moves and the release coming to this view even outside the viewport
  // while a point is set.
  viewport()->grabMouse(QCursor(Qt::CrossCursor));
}

void BildView::EndDrag() {
  // Calling it with no drag in progress does nothing, which is why the destructor and
  // HandSettingTo can call it without checking.
  if (!dragging_) return;
  dragging_ = false;
  viewport()->releaseMouse();
  viewport()->unsetCursor();
}

void BildView::CmSetObject() {
  Document* doc = GetDocument();
  // Setting does not start again while one is in progress, or while no picture is shown yet.
  if (!doc || Minimised() || state_.setting || waitingFor_) return;
  const bool smart = TheApplication() && TheApplication()->SmartObjectPosition();
  // Only the two results handled here act in the view: one starts the drag, the other reports that
  // the point lies outside the frame.
  switch (view::StartSetting(*doc, sequence_, state_, smart)) {
    case view::StartResult::kDragging:
      BeginDrag();
      break;
    case view::StartResult::kMissesImage:
      ErrorMessage(view::kUsageErrorCaption, view::kOnlyWithinFrame);
      viewport()->update();
      break;
    default:
      break;
  }
}

void BildView::CeSetObject(platform::CommandEnabler& ce) {
  Document* doc = GetDocument();
  ce.Enable(doc && !Minimised() && view::CurrentSub(*doc, sequence_));
}

void BildView::CmDeleteObject() {
  if (Document* doc = GetDocument(); doc && !Minimised()) view::DeleteObject(*doc, sequence_);
}

void BildView::CeDeleteObject(platform::CommandEnabler& ce) {
  Document* doc = GetDocument();
  ce.Enable(doc && !Minimised() && view::HasCurrentPoint(*doc, sequence_));
}

void BildView::CmCancel() {
  Document* doc = GetDocument();
  if (!doc || Minimised()) return;
  // The flag is read before view::Cancel receives state_, so the grab ends only when a setting was
  // in progress when the cancel came.
  const bool wasSetting = state_.setting;
  view::Cancel(*doc, sequence_, state_);
  if (wasSetting) EndDrag();
  viewport()->update();
}

void BildView::SendToDocument(int command) {
  Document* doc = GetDocument();
  if (!doc) return;
  // Only the tracking step and setting commands are acted on here; any other command is ignored.
  if (command == view::kTrackNext)
    RunTrackingCommand(*doc, command);
  else if (command == view::kSetObject)
    CmSetObject();
}

void BildView::EvTimer() {
  // Stopping the hold timer makes the hold fire once per press.
  holdTimer_.stop();
  CmSetObject();
}

void BildView::timerEvent(QTimerEvent* e) {
  // Three timers share this handler: the hold starts setting, the wait polls for a frame, and the
  // pace paints due views.
  if (e->timerId() == holdTimer_.timerId())
    EvTimer();
  else if (e->timerId() == waitTimer_.timerId())
    ShowFrame(waitingFor_);
  else if (e->timerId() == paceTimer_.timerId())
    PaintDueViews();
  else
    QAbstractScrollArea::timerEvent(e);
}

void BildView::EvLButtonDown(unsigned keys, QPointF client) {
  Document* doc = GetDocument();
  if (!doc || Minimised() || state_.setting) return;
  // While the document is in edit mode, left presses are left to it.
  if (NotifyDocument(DN_EDITMODEACTIVE)) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const QPointF image = ClientToImage(client);
  // A press that selects no object goes to the document as a plain mouse down.
  if (!objdoc::SubsOf(sequence_).SelectAt(image.x(), image.y(), Tolerance())) {
    NotifyAt(DN_MOUSEDOWN, image);
    return;
  }
  doc->UpdateDialogs();
  // With Shift or Control held, the document can take the press to begin a connection or a
  // template drag; if it declines, the hold timer starts as for a plain press.
  if ((keys & kShift) && NotifyAt(DN_BEGINCONNECTION, image)) return;
  if ((keys & kControl) && NotifyAt(DN_TEMPLATEMOUSEDOWN, image)) return;
  holdTimer_.start(kHoldMilliseconds, this);
}

void BildView::EvLButtonUp(unsigned, QPointF client) {
  holdTimer_.stop();
  Document* doc = GetDocument();
  if (!doc) return;
  // Without a setting in progress the release is passed on to the document.
  if (!state_.setting) {
    NotifyAt(DN_MOUSEUP, ClientToImage(client));
    return;
  }
  EndDrag();
  const QPointF image = ClientToImage(client);
  // A failed finish shows the message and grabs the mouse again, so the user can drop the point
  // once more without a new press.
  if (!view::FinishSetting(*doc, sequence_, state_, image.x(), image.y())) {
    ErrorMessage(view::kUsageErrorCaption, view::kOnlyWithinFrame);
    BeginDrag();
    return;
  }
  viewport()->update();
  // With auto single step the object is tracked to the next frame, and setting restarts there
  // while frames remain; with a minimum frame count of 10 and current frame 3 it restarts.
  if (objdoc::Defaults().tracking.autoSingleStep) {
    SendToDocument(view::kTrackNext);
    if (doc->CurrentFrame() < doc->MinFrameCount() && doc->MinFrameCount() > 1)
      SendToDocument(view::kSetObject);
  }
}

void BildView::EvRButtonDown(unsigned keys, QPointF client) {
  holdTimer_.stop();
  Document* doc = GetDocument();
  if (!doc || state_.setting) return;
  // A pending drag in the document is cancelled first, and edit mode keeps the right button,
  // before anything else happens.
  if (NotifyDocument(DN_CANCELDRAG) || NotifyDocument(DN_EDITMODEACTIVE)) return;
  // A right click on a view without focus only activates it, with no menu.
  if (!hasFocus()) {
    setFocus(Qt::MouseFocusReason);
    activateWindow();
    return;
  }
  const QPointF image = ClientToImage(client);
  // A right click while the left button holds an object begins a connection instead of opening the
  // menu.
  if ((keys & kLeftButton) &&
      objdoc::SubsOf(sequence_).SelectAt(image.x(), image.y(), Tolerance())) {
    doc->UpdateDialogs();
    NotifyAt(DN_BEGINCONNECTION, image);
    return;
  }
  Application* app = TheApplication();
  if (!app) return;
  QMenu menu(this);
  std::vector<QMenu*> open{&menu};
  const char* titles[] = {"Object &Model", "Object &Display"};
  for (int id : kPopup) {
    if (id == 0) {
      open.back()->addSeparator();
    } else if (id == -2) {
      open.pop_back();
    } else if (id < 0) {
      // -1 opens "Object &Model" (index -(-1)-1 = 0); any other negative id opening a submenu,
      // here -3, gives index 2, which maps to "Object &Display".
      open.push_back(open.back()->addMenu(QString::fromUtf8(titles[-id - 1 == 0 ? 0 : 1])));
      app->Actions().WatchMenu(open.back());
    } else if (QAction* a = app->Actions().Get(id)) {
      open.back()->addAction(a);
    }
  }
  // The actions are enabled and checked before the menu is shown.
  app->Actions().Update(&menu);
  menu.exec(viewport()->mapToGlobal(client.toPoint()));
}

void BildView::EvLButtonDblClk(unsigned, QPointF client) {
  holdTimer_.stop();
  Document* doc = GetDocument();
  if (!doc || state_.setting || NotifyDocument(DN_EDITMODEACTIVE)) return;
  const QPointF image = ClientToImage(client);
  SubObjectSequences& subs = objdoc::SubsOf(sequence_);
  // A double click on the current object opens its sequence editor; on another object it unhides
  // that object's sequence and makes it current.
  if (subs.IsCurrentAt(image.x(), image.y(), Tolerance())) return CmEditObjectSequence();
  if (ResObjectSequence* s = subs.HitTest(image.x(), image.y(), Tolerance())) {
    s->ClearFlags(seqflag::kHidden);
    s->MakeCurrent();
    doc->UpdateViews();
    return;
  }
  // A double click away from any object asks the document to toggle the zoom.
  NotifyAt(DN_TOGGLEZOOM, image);
}

void BildView::ShowPosition(QPointF image) {
  Application* app = TheApplication();
  if (!app) return;
  const int u = g_UnitsOrigin.imageViewUnit;
  double x = image.x(), y = image.y();
  // In pixels a mirrored axis counts from the far edge: x 100 in a 640-wide image shows as 540.
  // Other units go through world coordinates, and only x and y are shown.
  if (u == unit::kPixel) {
    if (g_UnitsOrigin.MirrorsX()) x = sequence_.Width() - x;
    if (g_UnitsOrigin.MirrorsY()) y = sequence_.Height() - y;
  } else {
    float world[3], shown[3];
    sequence_.ImageToWorld(world, static_cast<float>(x), static_cast<float>(y));
    g_UnitsOrigin.VectorToUnit(shown, world[0], world[1], world[2], -1);
    x = shown[0];
    y = shown[1];
  }
  app->SetStatusText2(QString::fromStdString(
      platform::FormatString(view::kPositionFormat, x, y, g_UnitsOrigin.UnitName(u))));
}

void BildView::EvMouseMove(unsigned keys, QPointF client) {
  Document* doc = GetDocument();
  if (!doc) return;
  // During setting the position is clamped into the viewport, since the grab also reports moves
  // outside it.
  if (state_.setting)
    client = QPointF(std::clamp(client.x(), 0.0, double(viewport()->width() - 1)),
                     std::clamp(client.y(), 0.0, double(viewport()->height() - 1)));
  QPointF image = ClientToImage(client);
  float x = image.x(), y = image.y();
  // x and y go through view::HoldOnLine before they are shown; in line-of-sight mode the cursor is
  // moved to where the result lands when that differs from the mouse.
  view::HoldOnLine(sequence_, state_, x, y);
  ShowPosition(QPointF(x, y));
  if (!hasFocus()) return;
  if (state_.setting) {
    const QPoint onLine = ImageToClient(x, y);
    if (state_.mode == view::kLineOfSight && onLine != client.toPoint())
      QCursor::setPos(viewport()->mapToGlobal(onLine));
    // Edge scrolling applies only with scroll bars; each move within kEdgeScroll pixels of an edge
    // steps once.
    if (!fit_) {
      if (client.x() < kEdgeScroll)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      if (client.x() >= viewport()->width() - kEdgeScroll)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      if (client.y() < kEdgeScroll)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      if (client.y() >= viewport()->height() - kEdgeScroll)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    return;
  }
  // Moves to the right of or below the image are not reported.
  if (!(image.x() < sequence_.Width() && image.y() < sequence_.Height())) return;
  if (NotifyDocument(DN_EDITMODEACTIVE)) {
    NotifyAt(DN_MOUSEMOVE, image);
  } else if (keys & kLeftButton) {
  } else if (!(keys & kControl) &&
             objdoc::SubsOf(sequence_).IsCurrentAt(image.x(), image.y(), Tolerance())) {
    // Over the current object without Control, the cursor becomes an arrow and the move is not
    // reported.
    viewport()->setCursor(Qt::ArrowCursor);
  } else {
    viewport()->unsetCursor();
    NotifyAt(DN_MOUSEMOVE, image);
  }
}

BildView* BildView::OtherViewAt(QPointF global) const {
  Document* doc = GetDocument();
  // The widget under the global point is compared with each other view's viewport, so a point on a
  // view's caption or scroll bar finds no view.
  auto* under = QApplication::widgetAt(global.toPoint());
  if (!doc || !under) return nullptr;
  for (int i = 0; i < doc->SequenceCount(); ++i) {
    auto* other = qobject_cast<BildView*>(doc->Sequence(i)->view.data());
    if (other && other != this && under == other->viewport()) return other;
  }
  return nullptr;
}

void BildView::HandSettingTo(BildView* view) {
  Document* doc = GetDocument();
  if (!doc) return;
  holdTimer_.stop();
  // This view stops its setting and releases its grab before the other view starts, since only one
  // widget can hold the mouse.
  view::StopSetting(*doc, sequence_, state_);
  EndDrag();
  doc->UpdateViews();
  // The view clicked becomes the active one before it takes the point.
  view->setFocus(Qt::MouseFocusReason);
  view->CmSetObject();
}

void BildView::mousePressEvent(QMouseEvent* e) {
  // Double clicks are refused in the same way, but releases and moves are not, so a drag already
  // under way can still end.
  if (waitingFor_) return;  // no picture yet to point at
  if (e->button() == Qt::LeftButton) {
    // Setting captures the mouse, and the cursor cannot be confined to the view here, so a
    // click meant for another view of the document arrives here; that view takes the point.
    if (state_.setting)
      if (BildView* other = OtherViewAt(e->globalPosition())) return HandSettingTo(other);
    EvLButtonDown(KeysOf(e), e->position());
  }
  // Each button is handled on its own.
  if (e->button() == Qt::RightButton) EvRButtonDown(KeysOf(e), e->position());
}

void BildView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    QPointF at = e->position();
    if (state_.setting)
      at = QPointF(std::clamp(at.x(), 0.0, double(viewport()->width() - 1)),
                   std::clamp(at.y(), 0.0, double(viewport()->height() - 1)));
    EvLButtonUp(KeysOf(e), at);
  }
}

void BildView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (waitingFor_) return;
  if (e->button() == Qt::LeftButton) EvLButtonDblClk(KeysOf(e), e->position());
}

void BildView::mouseMoveEvent(QMouseEvent* e) { EvMouseMove(KeysOf(e), e->position()); }

bool BildView::viewportEvent(QEvent* e) {
  // A position the mouse has left would read as where it is.
  if (e->type() == QEvent::Leave)
    if (Application* app = TheApplication()) app->SetStatusText2(QString());
  return QAbstractScrollArea::viewportEvent(e);
}

const platform::CommandTable& BildView::Commands() const {
  using B = BildView;
  // The table is built once and shared by every view; the ranges pass the command id through to
  // one handler.
  static constexpr platform::CommandEntry entries[] = {
      platform::Command<&B::CmZoomIn, &B::CeZoomIn>(view::kZoomIn),
      platform::Command<&B::CmZoomOut, &B::CeZoomOut>(view::kZoomOut),
      platform::Command<&B::CmToggleFit, &B::CeToggleFit>(view::kToggleFit),
      platform::Command<&B::CmUpdateImage>(view::kUpdateImage),
      platform::Command<&B::CmFilter, &B::CeNotMinimised>(view::kFilter),
      platform::Command<&B::CmGamma, &B::CeNotMinimised>(view::kGamma),
      platform::CommandRange<&B::CmDisplay, &B::CeDisplay>(view::kOnlyActualObjects,
                                                           view::kCentersOfMass),
      platform::Command<&B::CmCancel, &B::CeNotMinimised>(view::kCancel),
      platform::Command<&B::CmSetObject, &B::CeSetObject>(view::kSetObject),
      platform::Command<&B::CmDeleteObject, &B::CeDeleteObject>(view::kDeleteObject),
      platform::Command<&B::CmEditObjectSequence, &B::CeSetObject>(view::kEditObjectSequence),
      platform::CommandRange<&B::CmBodyModel, &B::CeBodyModel>(view::kEditPositionModel,
                                                               view::kInsertInList),
      platform::Command<&B::CmDevCaps>(view::kDevCaps),
  };
  static const platform::CommandTable table{entries};
  return table;
}

void BildView::CmDevCaps() {
  Application* app = TheApplication();
  // The dialog is parented to the main window when the application exists; afterwards focus goes
  // back to the view.
  DevCapsDlg dialog(app ? static_cast<QWidget*>(app->MainWindow()) : this, ScreenCaps(*viewport()));
  dialog.Execute();
  setFocus();
}

// Object sequence and body model.

void BildView::CmEditObjectSequence() {
  Document* doc = GetDocument();
  ResObjectSequence* current = doc ? view::CurrentSequence(*doc) : nullptr;
  // The current sequence is looked up again by its number with every mask, and nothing happens
  // without a match.
  ResObjectSequence* s =
      current ? doc->ObjectSequences()->Find(current->number, seqmask::kAll) : nullptr;
  if (!s) return;
  Application* app = TheApplication();
  EditSequence(*s, app ? static_cast<QWidget*>(app->MainWindow()) : this);
  setFocus();  // the keys come back to the view the dialog was opened from
}

void BildView::CmBodyModel(int id) {
  Document* doc = GetDocument();
  const BodyModel model = BodyModel::Of(doc);
  if (!doc || !model.IsLoaded()) return;
  // The model defaults are stored in the sub-sequences before the model library is called.
  objdoc::SubsOf(sequence_).StoreModelDefaults(model);
  void* window = reinterpret_cast<void*>(winId());
  // Library functions are looked up by name; a missing one ends the command silently.
  // Insert-in-list only calls its function.
  if (id == view::kInsertInList) {
    if (auto insert = model.library->Function<BM_InsertModelInListFn>("BM_InsertModelInList"))
      insert(model.id, window);
    return;
  }
  auto position = model.library->Function<BM_PositionModelFn>("BM_PositionModel");
  if (!position) return;
  const CDIB& image = frame_.Image();
  // The positioning function gets the picture's block and bits, or nulls while no picture exists.
  // The document's sequences are then recalculated at the current frame and the views updated.
  position(model.id, window, hasImage_ ? image.Block() : nullptr,
           hasImage_ ? image.Bits() : nullptr, nullptr);
  doc->ObjectSequences()->ApplyModelDefaults(model, &sequence_);
  doc->RecalcObjectSequences(doc->CurrentFrame());
  doc->UpdateViews();
}

void BildView::CeBodyModel(platform::CommandEnabler& ce) {
  ce.Enable(!Minimised() && BodyModel::Of(GetDocument()).IsLoaded());
}

void BildView::ShowTemplateFrame(bool shown) {
  if (shown)
    displayFlags_ |= kPaintTemplate;
  else
    displayFlags_ &= ~kPaintTemplate;
  // The template change is painted at once, not paced.
  viewport()->repaint();
}
