/*
 * A Qt scroll-area window that plots one quantity of a document's object sequences, or distance,
 * resultant or angle curves built from them, together with axes, imported data, a frame marker and
 * two crosshairs. BuildCurves is the central path: it recreates the entries, the curve list for
 * the kind and the imports, gathers statistics, then chooses the value range, lays out the axes
 * and replaces the crosshairs. Painting keeps the plot in an image that InvalidatePlot marks
 * stale, and draws the marker and crosshairs over it on each paint. Mouse presses select a curve,
 * drag a crosshair, pan or change the window style. Editing commands change the series, write them
 * into the points and let the document recalculate and redraw.
 */
#include "analysis/ui/anlwin.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/anlwindialogs.h"
#include "analysis/curves/curvelists.h"
#include "analysis/series/gapnetwork.h"
#include "analysis/import/importliste.h"
#include "analysis/quantity.h"
#include "analysis/series/seriesmemory.h"
#include "analysis/ui/analysisfont.h"
#include "analysis/ui/anlwindialogs_ui.h"
#include "analysis/ui/qtplotcanvas.h"
#include "analysis/ui/valuepanes.h"
#include "base/document.h"
#include "base/messages.h"
#include "objects/objects_ids.h"
#include "objects/resobjseq.h"
#include "platform/strings.h"

namespace {

constexpr ColorValue kGreyText = Rgb(128, 128, 128);
// The background colour passed to the axes when they draw.
constexpr ColorValue kWindow = Rgb(255, 255, 255);

// The context menu's rows (0: a separator) and their texts.
struct MenuRow {
  // A command id, or 0 for a separator; text is a string id passed to LoadString.
  int id;
  int text;
};
constexpr MenuRow kContextMenu[] = {
    {anlcmd::kInterpolate, 32170},
    {anlcmd::kLowPass, 32171},
    {anlcmd::kApproximate, 32172},
    {0, 0},
    {anlcmd::kImport, 32173},
    {anlcmd::kEndImport, 32174},
    {0, 0},
    {anlcmd::kCoordinates, 32176},
    {anlcmd::kDisplayStyle, 32177},
    {anlcmd::kStyleByMouse, 32178},
    {0, 0},
    {anlcmd::kReticules, 32179},
    {anlcmd::kReticulesOld, 32180},
    {anlcmd::kFrameNumbers, 32181},
    {0, 0},
    {anlcmd::kFonts, 32182},
    {0, 0},
    {anlcmd::kPanePosition, 0},
};

// An entry draws a curve of the kind when it is not hidden and has two values at least.
bool Drawable(const AnlWinObjectSequence& e, int kind) {
  return e.IsDerivativeValid(kind) && e.HasTwoValues(kind);
}

// Loads the string resource and reads it as UTF-8.
QString MenuText(int id) { return QString::fromUtf8(platform::LoadString(id).data()); }

// The analysis windows open now: the series memory they reuse goes back to the system with the
// last of them.
int g_openWindows = 0;

}  // namespace

// The title is cut to kMaxTitleCharacters before the axes take it, and the units follow the global
// origin setting. The viewport is opaque because every paint fills it completely. Each window is
// counted in g_openWindows.
AnlWin::AnlWin(QWidget* parent, const std::string& title, int currentFrame, Document* document,
               int kind)
    : QAbstractScrollArea(parent),
      platform::PrintWindow(QString::fromStdString(title)),
      title_(CutToCharacters(title, kMaxTitleCharacters)),
      document_(document),
      kind_(kind),
      info_(KindInfo(kind)),
      currentFrame_(currentFrame),
      axes_(units_) {
  axes_.title = title_;
  axes_.fitToWindow = true;
  units_.Set(kind_, g_UnitsOrigin, document_);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::NoFrame);
  ++g_openWindows;
}

AnlWin::~AnlWin() {
  // Every window but the last leaves its members to ordinary destruction. The last one clears its
  // selections before resetting the lists and imports they point into, and clears the axes' import
  // pointer before imports_ goes.
  if (--g_openWindows > 0) return;
  // The series first, so that their buffers are among those given back.
  selectedEntry_ = nullptr;
  SetSelectedCurve(nullptr, nullptr, nullptr);
  selectedImport_ = nullptr;
  entries_.clear();
  distances_.reset();
  resultants_.reset();
  angles_.reset();
  axes_.imports = nullptr;
  imports_.reset();
  seriesmemory::ReleaseKept();
}

// Entries first, then everything BuildCurves derives from them at the window's current frame.
void AnlWin::SetupWindow() {
  FillList();
  BuildCurves(currentFrame_);
}

// Without a document or sequences nothing is added; duplicates are skipped by AddObjectSequence.
void AnlWin::FillList() {
  if (!document_ || !document_->ObjectSequences()) return;
  SequenceIterator it(*document_->ObjectSequences(), info_.mask);
  for (ResObjectSequence* s = it.Restart(); s; s = it.Next()) AddObjectSequence(s);
}

void AnlWin::AddObjectSequence(ResObjectSequence* sequence) {
  // A null sequence, one that fails the kind's mask or one already listed is ignored; a new entry
  // starts in the window's style.
  if (!sequence || !sequence->Passes(info_.mask)) return;
  for (const auto& e : entries_)
    if (e->Sequence() == sequence) return;
  entries_.push_back(std::make_unique<AnlWinObjectSequence>(sequence, style_.width, style_.style,
                                                            style_.connect, style_.marker));
}

void AnlWin::RemoveObjectSequence(ResObjectSequence* sequence) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const auto& e) { return e->Sequence() == sequence; });
  if (it == entries_.end()) return;
  // The selection is cleared before erase so it never points at the freed entry.
  if (selectedEntry_ == it->get()) selectedEntry_ = nullptr;
  entries_.erase(it);
  // The curve lists hold the sequence too: they are made anew at the next build.
  if (info_.source != CurveSource::kSeries) {
    ClearSelection();
    distances_.reset();
    resultants_.reset();
    angles_.reset();
  }
  UpdateMarkerPane();
  InvalidatePlot();
}

// True for the window's own document, or when any entry's sequence belongs to the given one.
bool AnlWin::ShowsDocument(const Document& document) const {
  if (document_ == &document) return true;
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
    return e->Sequence() && e->Sequence()->GetDocument() == &document;
  });
}

void AnlWin::RebuildCurves(int frame) {
  BuildCurves(frame);
  Repaint();
}

// Replaces every entry with a fresh one for the same sequence, keeping order, hand-set styles and
// the selection by sequence. The old entries are freed when old goes out of scope at the end.
void AnlWin::RebuildEntries() {
  ResObjectSequence* selected = selectedEntry_ ? selectedEntry_->Sequence() : nullptr;
  selectedEntry_ = nullptr;
  // Fresh entries, in the old order, read the sequences' points anew.
  std::vector<std::unique_ptr<AnlWinObjectSequence>> old = std::move(entries_);
  entries_.clear();
  for (std::size_t i = 0; i < old.size(); ++i) {
    ResObjectSequence* s = old[i]->Sequence();
    entries_.push_back(std::make_unique<AnlWinObjectSequence>(s, style_.width, style_.style,
                                                              style_.connect, style_.marker));
    // A curve the user gave a style of its own keeps it.
    if (!old[i]->IsAutomaticStyle()) {
      entries_.back()->AssignStyle(*old[i]);
      entries_.back()->SetAutomaticStyle(false);
      entries_.back()->SetHighlight(false);
    }
    if (s == selected) {
      selectedEntry_ = entries_.back().get();
      selectedEntry_->SetHighlight(true);
    }
  }
}

// Rebuilds the list for the kind's curve parameters. The selected curve is remembered by the
// sequences it joins, the selection is cleared before the old list is freed, and the matching
// curve is then selected in the new list.
void AnlWin::RebuildCurveList() {
  const std::optional<CurveParameters> p = CurveParametersOf(kind_);
  if (!p || !document_ || !document_->ObjectSequences()) return;
  ResObjectSequences& sequences = *document_->ObjectSequences();
  if (p->kind == CurveKind::kDistance) {
    const DistanzZeichnen* old = selectedDistance_;
    ResObjectSequence *a = old ? old->A() : nullptr, *b = old ? old->B() : nullptr;
    SetSelectedCurve(nullptr, nullptr, nullptr);
    distances_ = std::make_unique<Distanzen>();
    distances_->CreateEntries(sequences.Figure(), style_.width, style_.style, style_.connect);
    distances_->ComputeAll(p->order);
    if (old) SetSelectedCurve(distances_->Select(a, b), nullptr, nullptr);
  } else if (p->kind == CurveKind::kResultant) {
    const ResultierendeZeichnen* old = selectedResultant_;
    ResObjectSequence* s = old ? old->Sequence() : nullptr;
    SetSelectedCurve(nullptr, nullptr, nullptr);
    resultants_ = std::make_unique<ResultierendenListe>();
    resultants_->CreateEntries(sequences, info_.mask, style_.width, style_.style, style_.connect);
    resultants_->ComputeAll(p->order, p->mode);
    if (old) SetSelectedCurve(nullptr, resultants_->Select(s), nullptr);
  } else {
    const WinkelZeichnen* old = selectedAngle_;
    const AngleSequencePair* angle = old ? old->Angle() : nullptr;
    SetSelectedCurve(nullptr, nullptr, nullptr);
    angles_ = std::make_unique<WinkelListe>();
    angles_->CreateEntries(sequences.Figure(), style_.width, style_.style, style_.connect);
    angles_->ComputeAll(p->order, p->plane);
    if (old) SetSelectedCurve(nullptr, nullptr, angles_->Select(angle));
  }
}

// The crosshairs are anchored before anything changes, so ReplaceCrosshairs can put them back
// after the new layout. The order matters: entries, curve list, imports and statistics must exist
// before the value range, and the range before layout, scroll bars and crosshairs.
void AnlWin::BuildCurves(int frame) {
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kRebuild, *crosshairs_, axes_);
  units_.Set(kind_, g_UnitsOrigin, document_);
  axes_.originCorner = g_UnitsOrigin.origin;
  currentFrame_ = frame;
  RebuildEntries();
  // The frame pane reads the selected curve: after a change of kind, units or values it must
  // not keep the last reading.
  if (entries_.empty()) {
    anchor_.Clear();
    InvalidatePlot();
    UpdateMarkerPane();
    return;
  }
  RebuildCurveList();
  ComputeImports();
  statistics_ = GatherStatistics();
  SelectValueRange();
  axes_.ExtendRangeByImport();
  if (axes_.fitToWindow) {
    LayoutToWindow();
  } else {
    axes_.PlaceOrigin();
    axes_.LimitScales(0, 0);
    axes_.RescaleImport();
  }
  UpdateScrollBars();
  ReplaceCrosshairs(CrosshairAnchor::kRebuild);
  ReportNothingToDraw();
  InvalidatePlot();
  UpdateMarkerPane();
}

// Every entry computes its statistics for the kind, but only drawable ones are merged. The first
// drawable range seeds all, so the zeroed default never takes part; with none drawable the result
// stays zeroed.
AnalysisRange AnlWin::GatherStatistics(int kind) {
  if (kind < 0) kind = kind_;
  AnalysisRange all{};
  bool any = false;
  for (const auto& e : entries_) {
    const AnalysisRange r = e->GetStatistics(kind);
    if (!Drawable(*e, kind)) continue;
    if (!any) all = r;
    all.MergeMin(r);
    all.MergeMax(r);
    any = true;
  }
  return all;
}

// The curve list that exists sets the range for a non-series source; without one the axes stay as
// they were. kYOverX plots x range against y range. Other codes use frames against values, taken
// from the position range for order 0 or from the derivative slot. Only the y range is widened to
// the resolution.
void AnlWin::SelectValueRange() {
  const AnalysisRange& r = statistics_;
  auto set = [&](float x0, float x1, float y0, float y1) {
    axes_.xMin = x0, axes_.xMax = x1, axes_.yMin = y0, axes_.yMax = y1;
    AnlWinAxes::WidenToResolution(axes_.yMin, axes_.yMax);
  };
  std::optional<CurveRange> curves;
  if (distances_) curves = distances_->RangeOfAll();
  if (resultants_) curves = resultants_->RangeOfAll();
  if (angles_) curves = angles_->RangeOfAll();
  if (info_.source != CurveSource::kSeries) {
    if (curves) set(curves->first, curves->last, curves->min, curves->max);
    return;
  }
  if (kind_ == quantity::kYOverX) {
    set(r.position[0][0], r.position[0][1], r.position[1][0], r.position[1][1]);
    return;
  }
  const std::optional<SeriesSlot> slot = SeriesSlotOf(kind_);
  if (!slot) return;
  if (slot->order == 0) {
    set(static_cast<float>(r.frames[0]), static_cast<float>(r.frames[1]),
        r.position[slot->coordinate][0], r.position[slot->coordinate][1]);
  } else {
    const int d = AnalysisRange::DerivativeSlot(slot->coordinate, slot->order);
    set(static_cast<float>(r.derivativeFrames[d][0]), static_cast<float>(r.derivativeFrames[d][1]),
        r.derivative[d][0], r.derivative[d][1]);
  }
}

// Shown imports always count. Otherwise an existing curve list decides alone, and without one any
// drawable entry does.
bool AnlWin::HasSomethingToDraw() const {
  if (ImportShown()) return true;
  if (distances_) return distances_->AnyValid();
  if (resultants_) return resultants_->AnyValid();
  if (angles_) return angles_->AnyValid();
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return Drawable(*e, kind_); });
}

// Reports once until there is something to draw again. With imports the id moves by 4, e.g. 32028
// becomes 32032, except 32044, which becomes 32045.
void AnlWin::ReportNothingToDraw() {
  if (HasSomethingToDraw()) {
    reportedNothing_ = false;
    return;
  }
  if (reportedNothing_) return;
  reportedNothing_ = true;
  using quantity::kCenterOfMassX;
  int text = 32025;
  if (info_.source == CurveSource::kAngles)
    text = 32028;
  else if (info_.source == CurveSource::kResultants)
    text = 32026;
  else if (info_.source == CurveSource::kDistances)
    text = 32027;
  else if (kind_ >= kCenterOfMassX)
    text = 32044;
  // The same messages naming the imported data as well.
  if (imports_) text = text == 32044 ? 32045 : text + 4;
  ErrorMessage(32000, text, title_.c_str());
}

void AnlWin::LayoutToWindow() {
  // A hidden window has no size yet: it is laid out when it shows (its resize event).
  if (!isVisible()) return;
  // Text is measured on a one-pixel image in the analysis font. A line height of 20 gives tick
  // length 10 and gap 10; height 10 gives tick 7 (the minimum) and gap 5.
  QImage measure(1, 1, QImage::Format_RGB32);
  QPainter painter(&measure);
  painter.setFont(AnalysisFont());
  QtPlotCanvas canvas(painter);
  TextExtent line;
  canvas.MeasureText(" ", line);
  axes_.tickLength = std::max(7, line.height / 2);
  axes_.textGap = line.height / 2;
  const QSize size = viewport()->size();
  if (axes_.fitToWindow) {
    axes_.LayoutPlotArea(canvas, size.width(), size.height(), HasSomethingToDraw());
  } else {
    // New text sizes, old scales.
    const float sx = std::fabs(axes_.xScale), sy = std::fabs(axes_.yScale);
    axes_.LayoutPlotArea(canvas, size.width(), size.height(), false);
    axes_.xScale = sx;
    axes_.yScale = sy;
    axes_.PlaceOrigin();
  }
}

// Scaled value span plus both margins, each capped at 32760 pixels. Example: |xScale| 4, x 0 to
// 100 and margin 30 give a width of 460.
QSize AnlWin::PlotSize() const {
  const double w = std::fabs(axes_.xScale) * (axes_.xMax - axes_.xMin) + 2.0 * axes_.xMargin;
  const double h = std::fabs(axes_.yScale) * (axes_.yMax - axes_.yMin) + 2.0 * axes_.yMargin;
  return {static_cast<int>(std::min(w, 32760.0)), static_cast<int>(std::min(h, 32760.0))};
}

// A fitted plot has no scrolling. Otherwise each bar keeps its relative position. A bar with no
// range yet starts at 0, or at its far end where the origin mirrors that axis. Example: view 500
// and plot 1500 give range 1000, page min(400, 500) = 400 and step min(400, 100) = 100.
void AnlWin::UpdateScrollBars() {
  QScrollBar* bars[] = {horizontalScrollBar(), verticalScrollBar()};
  if (axes_.fitToWindow) {
    for (QScrollBar* b : bars) b->setRange(0, 0);
    return;
  }
  const QSize plot = PlotSize(), view = viewport()->size();
  const int extents[] = {plot.width(), plot.height()};
  const int views[] = {view.width(), view.height()};
  const bool atFar[] = {g_UnitsOrigin.MirrorsX(), g_UnitsOrigin.MirrorsY()};
  for (int i = 0; i < 2; ++i) {
    QScrollBar* b = bars[i];
    const double relative = b->maximum() > 0 ? double(b->value()) / b->maximum() : atFar[i];
    const int range = std::max(0, extents[i] - views[i]);
    const int page = std::max(1, std::min(views[i] - views[i] / 5, range / 2));
    b->setRange(0, range);
    b->setPageStep(page);
    b->setSingleStep(std::max(1, std::min(page, range / 10)));
    b->setValue(static_cast<int>(std::lround(relative * range)));
  }
}

QPoint AnlWin::ScrollOffset() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QPoint AnlWin::AddScrollOffset(QPoint p) const { return p + ScrollOffset(); }

// The fitted plot is as large as the viewport; a scaled one has its own full size.
QSize AnlWin::ScreenSize() const { return axes_.fitToWindow ? viewport()->size() : PlotSize(); }

// 0 when the window has no document.
unsigned AnlWin::PrintDocument() const { return document_ ? document_->Serial() : 0; }

void AnlWin::InvalidatePlot() {
  // Marks the cached plot image stale; the next paint rebuilds it, while Repaint paints at once
  // and only when visible.
  plotValid_ = false;
  viewport()->update();
}

void AnlWin::Repaint() {
  if (isVisible()) viewport()->repaint();
}

// The selected curve is drawn again after all the others so it lies on top.
void AnlWin::DrawCurves(PlotCanvas& canvas) {
  const PlotMapping map = axes_.Mapping();
  if (distances_) {
    distances_->DrawAll(canvas, map);
    if (selectedDistance_) selectedDistance_->Draw(canvas, map);
  } else if (resultants_) {
    resultants_->DrawAll(canvas, map);
    if (selectedResultant_) selectedResultant_->Draw(canvas, map);
  } else if (angles_) {
    angles_->DrawAll(canvas, map);
    if (selectedAngle_) selectedAngle_->Draw(canvas, map);
  } else {
    for (const auto& e : entries_) e->Draw(canvas, kind_, map);
    if (selectedEntry_) selectedEntry_->Draw(canvas, kind_, map);
  }
}

// Always clears to white; axes, imports and curves follow only when there are entries and
// something to draw. While printing, the selected entry is drawn without its highlight and then
// highlighted again.
void AnlWin::RenderPlot(QPainter& painter, QSize size, QPoint scroll, bool printing) {
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  if (entries_.empty() || !HasSomethingToDraw()) return;
  painter.save();
  painter.setFont(AnalysisFont());
  painter.translate(-scroll);
  QtPlotCanvas canvas(painter);
  AxisColors colors;
  colors.background = kWindow;
  axes_.DrawAxes(canvas, colors);
  axes_.DrawImport(canvas);
  if (printing && selectedEntry_) selectedEntry_->SetHighlight(false);
  DrawCurves(canvas);
  if (printing && selectedEntry_) selectedEntry_->SetHighlight(true);
  painter.restore();
}

// Over frames the marker stands at the current frame. For kYOverX it stands at the selected
// entry's x at that frame; with no selection MarkerAbscissaOverX decides. A selected entry with a
// missing x, or a position outside the x range, gives no marker.
std::optional<int> AnlWin::MarkerX() const {
  if (!showMarker_ || entries_.empty()) return std::nullopt;
  std::optional<float> x;
  if (kind_ == quantity::kYOverX) {
    const float* xs = selectedEntry_ ? selectedEntry_->SelectArray(quantity::kX) : nullptr;
    if (xs && currentFrame_ >= 1 && currentFrame_ <= selectedEntry_->FrameCount() &&
        xs[currentFrame_ - 1] != kMissingValue)
      x = xs[currentFrame_ - 1];
    else if (!selectedEntry_)
      x = MarkerAbscissaOverX(axes_.xMax, currentFrame_, statistics_.frames[1]);
  } else {
    x = static_cast<float>(currentFrame_);
  }
  if (!x || *x < axes_.xMin || *x > axes_.xMax) return std::nullopt;
  return static_cast<int>(axes_.ValueToPixelX(*x));
}

void AnlWin::DrawOverlay(QPainter& painter, QPoint scroll) {
  painter.save();
  painter.translate(-scroll);
  QtPlotCanvas canvas(painter);
  if (const std::optional<int> x = MarkerX()) {
    // The line reaches below the larger of viewport and plot, plus the scroll, so it spans the
    // visible part.
    const int height = std::max(viewport()->height(), PlotSize().height()) + scroll.y();
    canvas.Line(*x, 0, *x, height, Pen{kGreyText, 1, kPenSolid});
  }
  if (crosshairs_) {
    const PlotRect r = PlotRect::Of(axes_);
    crosshairs_->DrawLines(canvas, static_cast<int>(r.left), static_cast<int>(r.right),
                           static_cast<int>(r.top), static_cast<int>(r.bottom));
    crosshairs_->DrawMarkers(canvas);
  }
  painter.restore();
}

// Printing draws the plot straight into the target, scaled from the screen size, without the
// overlay. On screen the plot image is rebuilt only when it is stale, has another size or was
// drawn at another scroll offset. The marker and crosshairs are then drawn over it on every paint.
void AnlWin::PaintTo(QPainter& painter, const QRect& target, bool printing) {
  if (printing) {
    const QSize s = ScreenSize();
    if (s.isEmpty()) return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / s.width(), double(target.height()) / s.height());
    RenderPlot(painter, s, QPoint(0, 0), true);
    painter.restore();
    return;
  }
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = target.size() * ratio;
  if (!plotValid_ || plot_.size() != pixels || plotScroll_ != ScrollOffset()) {
    plot_ = QImage(pixels, QImage::Format_RGB32);
    plot_.setDevicePixelRatio(ratio);
    QPainter image(&plot_);
    RenderPlot(image, target.size(), ScrollOffset(), false);
    plotScroll_ = ScrollOffset();
    plotValid_ = true;
    ++plotBuilds_;
  }
  painter.drawImage(target.topLeft(), plot_);
  painter.save();
  painter.translate(target.topLeft());
  DrawOverlay(painter, ScrollOffset());
  painter.restore();
}

void AnlWin::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  // While painting is not allowed, the viewport is only cleared to white.
  if (!paintingAllowed_) {
    painter.fillRect(viewport()->rect(), Qt::white);
    return;
  }
  PaintTo(painter, viewport()->rect(), false);
}

void AnlWin::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The crosshairs are anchored before the layout changes and replaced after it.
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kSize, *crosshairs_, axes_);
  if (axes_.fitToWindow && !entries_.empty()) LayoutToWindow();
  UpdateScrollBars();
  ReplaceCrosshairs(CrosshairAnchor::kSize);
  InvalidatePlot();
}

// Scrolling only requests a paint: PaintTo sees the new offset and rebuilds the plot image.
void AnlWin::scrollContentsBy(int, int) { viewport()->update(); }

// Returns whether the frame changed; a repaint is needed only while the marker is shown.
bool AnlWin::SetCurrentFrame(int frame) {
  if (frame == currentFrame_) return false;
  currentFrame_ = frame;
  if (showMarker_) {
    UpdateMarkerPane();
    viewport()->update();
  }
  return true;
}

void AnlWin::SetMarkerShown(bool on) {
  showMarker_ = on;
  UpdateMarkerPane();
  viewport()->update();
}

// The combined and crosshair panes get the crosshairs; the frame pane only shows the marker
// reading.
void AnlWin::SetValueDialogs(ValuePane* combined, ValuePane* crosshairs, ValuePane* frame) {
  combinedPane_ = combined;
  crosshairPane_ = crosshairs;
  framePane_ = frame;
  for (ValuePane* p : {combined, crosshairs})
    if (p) p->SetCrosshairs(crosshairs_.get());
  RefreshPanes();
}

// Frames are 1-based. The entry's array is bounded by its frame count; imports are read from their
// start frame. With no selection the result is kMissingValue.
float AnlWin::SelectedValueAt(int frame) const {
  const float* values = nullptr;
  int count = 0;
  if (selectedEntry_) {
    values = selectedEntry_->SelectArray(kind_);
    count = selectedEntry_->FrameCount();
  } else if (selectedCurve_) {
    values = selectedCurve_->Values();
    count = frame;
  } else if (selectedImport_) {
    return selectedImport_->ValueAt(static_cast<float>(frame), ImportListe::kStartFrame);
  }
  if (!values || frame < 1 || frame > count) return kMissingValue;
  return values[frame - 1];
}

void AnlWin::UpdateMarkerPane() {
  // Skipped while an edit command runs with updatePanes_ false. Mode 1 means no value at the
  // frame, mode 2 a value.
  if (!updatePanes_) return;
  for (ValuePane* p : {combinedPane_, framePane_}) {
    if (!p || !p->HasReading()) continue;
    const float time = units_.FrameToTime(static_cast<float>(currentFrame_));
    const float value = HasSelection() ? SelectedValueAt(currentFrame_) : kMissingValue;
    p->ShowReading(time, ShownOrdinate(value));
    p->SetMode(value == kMissingValue ? 1 : 2);
  }
}

void AnlWin::ShowCrosshairValues() {
  if (!updatePanes_ || !crosshairs_) return;
  const PlotRect r = PlotRect::Of(axes_).Widened();
  // With a curve selected a crosshair reads the curve where it stands, to the curve's own
  // precision: the values it was set at, not its pixel, say where.
  auto values = [&](FloatPoint p, std::optional<FloatPoint> set, bool enabled) {
    // A disabled crosshair, or one outside the widened plot area, shows no values.
    if (!enabled || !r.Contains(p)) return std::pair{kMissingValue, kMissingValue};
    const FloatPoint at =
        set ? *set : FloatPoint{axes_.PixelToValueX(p.x), axes_.PixelToValueY(p.y)};
    if (!HasSelection()) return std::pair{units_.FrameToTime(at.x), OrdinateReadingAt(p.y)};
    const CurveReading reading = ReadSelected(at.x, at.y);
    return std::pair{units_.FrameToTime(reading.t), ShownOrdinate(reading.v)};
  };
  const auto [a1, b1] =
      values(crosshairs_->First(), crosshairs_->FirstValue(), crosshairs_->FirstEnabled());
  const auto [a2, b2] =
      values(crosshairs_->Second(), crosshairs_->SecondValue(), crosshairs_->SecondEnabled());
  for (ValuePane* p : {combinedPane_, crosshairPane_}) {
    if (!p || !p->HasCrosshairRows()) continue;
    p->SetCrosshairs(crosshairs_.get());
    p->ShowValues(a1, b1, a2, b2);
  }
}

// Without crosshairs both crosshair panes are detached and blanked; the marker pane is refreshed
// either way.
void AnlWin::RefreshPanes() {
  if (crosshairs_)
    ShowCrosshairValues();
  else
    for (ValuePane* p : {combinedPane_, crosshairPane_})
      if (p) {
        p->SetCrosshairs(nullptr);
        p->ShowValues(kMissingValue, kMissingValue, kMissingValue, kMissingValue);
      }
  UpdateMarkerPane();
}

void AnlWin::ReplaceCrosshairs(int code) {
  // With no crosshairs, an anchor taken for the same occasion is dropped so it cannot apply later.
  if (!crosshairs_) {
    if (anchor_.Code() == code) anchor_.Clear();
    return;
  }
  if (anchor_.Replace(code, *crosshairs_, axes_)) ShowCrosshairValues();
}

// Imports are rescaled and scroll bars resized before the crosshairs are replaced at the new
// scale.
void AnlWin::AfterScaleChange(int code) {
  axes_.RescaleImport();
  UpdateScrollBars();
  ReplaceCrosshairs(code);
  InvalidatePlot();
  Repaint();
}

// Zooming in is offered only on a scaled plot with entries, and only when LimitScales returns
// false for a copy with both scales doubled.
bool AnlWin::CanZoomIn() const {
  if (axes_.fitToWindow || entries_.empty()) return false;
  AnlWinAxes doubled = axes_;
  doubled.xScale *= 2;
  doubled.yScale *= 2;
  return !doubled.LimitScales(verticalScrollBar()->sizeHint().width(),
                              horizontalScrollBar()->sizeHint().height());
}

void AnlWin::OnZoom(int id) {
  if (id == anlcmd::kZoomIn && !CanZoomIn()) return;
  if (id == anlcmd::kZoomOut && axes_.fitToWindow) return;
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kZoom, *crosshairs_, axes_);
  // Zoom in doubles both scales and zoom out halves them; both are made positive first.
  const float f = id == anlcmd::kZoomIn ? 2.0f : 0.5f;
  axes_.xScale = std::fabs(axes_.xScale) * f;
  axes_.yScale = std::fabs(axes_.yScale) * f;
  axes_.PlaceOrigin();
  AfterScaleChange(CrosshairAnchor::kZoom);
}

void AnlWin::OnFit() {
  // Switching to fit lays the plot out anew; switching off keeps the fitted scales.
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kFit, *crosshairs_, axes_);
  axes_.fitToWindow = !axes_.fitToWindow;
  if (axes_.fitToWindow && !entries_.empty()) LayoutToWindow();
  AfterScaleChange(CrosshairAnchor::kFit);
}

void AnlWin::OnFontChanged() {
  if (!entries_.empty()) LayoutToWindow();
  UpdateScrollBars();
  InvalidatePlot();
}

// The curve lists are dropped so BuildCurves makes those of the new kind, at the document's
// current frame.
void AnlWin::SetKind(int kind) {
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kCoordinates, *crosshairs_, axes_);
  kind_ = kind;
  info_ = KindInfo(kind);
  SetSelectedCurve(nullptr, nullptr, nullptr);
  distances_.reset();
  resultants_.reset();
  angles_.reset();
  BuildCurves(document_ ? document_->CurrentFrame() : currentFrame_);
  if (!entries_.empty()) LayoutToWindow();
  AfterScaleChange(CrosshairAnchor::kCoordinates);
}

void AnlWin::OnAlterValues() {
  CoordinateTransfer transfer;
  transfer.Mark(kind_);
  // A cancelled dialog, or one with no kind chosen, changes nothing.
  if (!RunCoordinatesDialog(this, transfer)) return;
  if (const std::optional<int> kind = transfer.Chosen()) SetKind(*kind);
}

void AnlWin::OnDisplayStyle() {
  DisplayStyleTransfer t;
  t.ordinateDecimals = axes_.ordinateDecimals;
  t.abscissaDecimals = axes_.abscissaDecimals;
  const ScaleFactorText vertical = FormatScaleFactor(std::fabs(axes_.yScale));
  const ScaleFactorText horizontal = FormatScaleFactor(std::fabs(axes_.xScale));
  if (vertical.tooLarge) ErrorMessage(32000, 32022, title_.c_str());
  if (horizontal.tooLarge) ErrorMessage(32000, 32023, title_.c_str());
  t.verticalFactor = vertical.text;
  t.horizontalFactor = horizontal.text;
  t.fit = axes_.fitToWindow;
  t.grid = axes_.gridMode;
  t.style = {style_.width, style_.style, style_.connect, style_.marker};
  // before keeps the shown values, so only what the user changed is applied.
  const DisplayStyleTransfer before = t;
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kDisplay, *crosshairs_, axes_);
  if (!RunDisplayStyleDialog(this, t, kind_)) {
    // A cancelled dialog also drops the anchor it took.
    anchor_.Clear();
    return;
  }
  axes_.ordinateDecimals = t.ordinateDecimals;
  axes_.abscissaDecimals = t.abscissaDecimals;
  // An unchanged or unparsable factor text keeps the scale; a factor of zero is reported with the
  // current scale, which stays.
  auto takeFactor = [&](const std::string& text, const std::string& old, float& scale, int zeroId) {
    if (text == old) return;
    const std::optional<float> f = ParseScaleFactor(text);
    if (!f) return;
    if (*f == 0) {
      ErrorMessage(32000, zeroId, static_cast<double>(std::fabs(scale)));
      return;
    }
    scale = std::fabs(*f);
  };
  takeFactor(t.verticalFactor, before.verticalFactor, axes_.yScale, 32041);
  takeFactor(t.horizontalFactor, before.horizontalFactor, axes_.xScale, 32042);
  axes_.LimitScalesAndReport(0, 0);
  // A changed style is forced onto every curve, including those styled by hand.
  if (!(t.style == before.style)) {
    style_ = {t.style.width, t.style.penStyle, t.style.connect, t.style.marker};
    ApplyWindowStyle();
  }
  axes_.gridMode = t.grid;
  if (t.fit != axes_.fitToWindow) {
    axes_.fitToWindow = t.fit;
    if (t.fit && !entries_.empty()) LayoutToWindow();
  }
  axes_.PlaceOrigin();
  AfterScaleChange(CrosshairAnchor::kDisplay);
}

void AnlWin::ApplyWindowStyle() {
  // Every entry, list and import returns to the automatic style before the window style is
  // offered.
  for (const auto& e : entries_) e->SetAutomaticStyle(true);
  if (distances_) distances_->SetAutomaticStyle(true);
  if (resultants_) resultants_->SetAutomaticStyle(true);
  if (angles_) angles_->SetAutomaticStyle(true);
  if (imports_) imports_->SetAutomaticStyle(true);
  OfferWindowStyle();
}

// Passes the window style to entries and lists, with true as the last argument; imports get it
// without markers.
void AnlWin::OfferWindowStyle() {
  const WindowCurveStyle& w = style_;
  for (const auto& e : entries_) e->SetStyle(w.width, w.style, w.connect, w.marker, true);
  if (distances_) distances_->SetStyle(w.width, w.style, w.connect, w.marker, true);
  if (resultants_) resultants_->SetStyle(w.width, w.style, w.connect, w.marker, true);
  if (angles_) angles_->SetStyle(w.width, w.style, w.connect, w.marker, true);
  // Imported curves take the window's pen, without markers.
  if (imports_) imports_->SetStyle(w.width, w.style, w.connect, false, true);
  InvalidatePlot();
}

CurveLook* AnlWin::SelectedLook() const {
  // An entry comes first, then an import, then a curve from a list.
  if (selectedEntry_) return selectedEntry_;
  if (selectedImport_) return selectedImport_;
  return selectedCurve_;
}

void AnlWin::SetSelectedStyle(int id) {
  if (CurveLook* look = SelectedLook()) {
    if (id == anlcmd::kFollowWindowStyle) {
      look->SetAutomaticStyle(true);
      look->SetStyle(style_.width, style_.style, style_.connect, style_.marker, true);
    } else if (const LineStyleItem* s = LineStyleOf(id)) {
      look->SetStyle(s->width, s->penStyle, s->connect, s->marker, false);
    }
  }
  InvalidatePlot();
  Repaint();
}

// Switching off keeps the crosshairs in oldCrosshairs_, and kReticulesOld brings them back. New
// ones stand 21 pixels inside the visible upper right corner, the second 21 below the first.
// Example: plot right 600, no scroll and viewport width 500 give x 479. Each crosshair is enabled
// only while it lies in the widened plot area.
void AnlWin::ToggleCrosshairs(int id) {
  if (crosshairs_) {
    oldCrosshairs_ = std::move(crosshairs_);
    anchor_.Clear();
    RefreshPanes();
    Repaint();
    return;
  }
  if (id == anlcmd::kReticulesOld && oldCrosshairs_) {
    crosshairs_ = std::move(oldCrosshairs_);
  } else {
    crosshairs_ = std::make_unique<Fadenkreuze>();
    // Both start near the upper right corner of the visible part of the plot.
    const PlotRect r = PlotRect::Of(axes_);
    const QPoint s = ScrollOffset();
    const float x = std::min<float>(r.right, s.x() + viewport()->width()) - 21;
    const float y = std::max<float>(r.top, s.y()) + 21;
    crosshairs_->SetPositions(x, y, x, y + 21);
  }
  anchor_.Clear();
  const PlotRect r = PlotRect::Of(axes_).Widened();
  crosshairs_->EnableFirst(r.Contains(crosshairs_->First()));
  crosshairs_->EnableSecond(r.Contains(crosshairs_->Second()));
  RefreshPanes();
  Repaint();
}

void AnlWin::EnableCommand(platform::CommandEnabler& ce) const {
  AnlWinCommandState s;
  s.kind = kind_;
  s.crosshairsOn = crosshairs_ != nullptr;
  s.oldCrosshairsHeld = oldCrosshairs_ != nullptr;
  s.markerShown = showMarker_;
  s.fitToWindow = axes_.fitToWindow;
  s.canZoomIn = CanZoomIn();
  s.importedShown = ImportShown();
  EnableAnlWinCommand(s, ce);
}

bool AnlWin::HasSelection() const { return selectedEntry_ || selectedCurve_ || selectedImport_; }

void AnlWin::ClearSelection() {
  if (selectedEntry_) selectedEntry_->SetHighlight(false);
  if (selectedCurve_) selectedCurve_->SetHighlight(false);
  selectedEntry_ = nullptr;
  SetSelectedCurve(nullptr, nullptr, nullptr);
  DeselectImport();
}

// selectedCurve_ is the first non-null argument, cast to AnlWinKurve; with all three null it is
// null.
void AnlWin::SetSelectedCurve(DistanzZeichnen* d, ResultierendeZeichnen* r, WinkelZeichnen* a) {
  selectedDistance_ = d;
  selectedResultant_ = r;
  selectedAngle_ = a;
  selectedCurve_ = d   ? static_cast<AnlWinKurve*>(d)
                   : r ? static_cast<AnlWinKurve*>(r)
                       : static_cast<AnlWinKurve*>(a);
}

// Hits a curve list when one exists; otherwise the first entry hit, in entries_ order, wins.
// Imports are tried only when nothing else was hit. The pixel is shifted by the scroll offset
// before conversion.
bool AnlWin::SelectAt(QPoint windowPoint) {
  ClearSelection();
  const QPoint p = AddScrollOffset(windowPoint);
  const float t = axes_.PixelToValueX(p.x()), v = axes_.PixelToValueY(p.y());
  const float sx = axes_.xScale, sy = axes_.yScale;
  if (distances_)
    SetSelectedCurve(distances_->HitTest(t, v, sx, sy), nullptr, nullptr);
  else if (resultants_)
    SetSelectedCurve(nullptr, resultants_->HitTest(t, v, sx, sy), nullptr);
  else if (angles_)
    SetSelectedCurve(nullptr, nullptr, angles_->HitTest(t, v, sx, sy));
  else
    for (const auto& e : entries_)
      if (e->HitTest(kind_, t, v, sx, sy)) {
        selectedEntry_ = e.get();
        break;
      }
  if (selectedEntry_) selectedEntry_->SetHighlight(true);
  if (selectedCurve_) selectedCurve_->SetHighlight(true);
  if (!selectedEntry_ && !selectedCurve_) SelectImportAt(p);
  UpdateMarkerPane();
  InvalidatePlot();
  return HasSelection();
}

// Left button: a crosshair hit starts a crosshair drag. Otherwise a selection is tried, and a miss
// on a scaled plot starts panning. Right button: an armed style drag starts; without a selection
// the context menu opens, with one the style popup.
void AnlWin::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  reference_ = pos;
  if (event->button() == Qt::LeftButton) {
    leftDown_ = true;
    const QPoint p = AddScrollOffset(pos);
    if (crosshairs_ &&
        crosshairs_->HitTest(
            p.x(), p.y(), PlotRect::Of(axes_).Widened().Contains({float(p.x()), float(p.y())}))) {
      crosshairDrag_ = true;
      ShowCrosshairValues();
      viewport()->update();
      return;
    }
    crosshairDrag_ = false;
    if (!SelectAt(pos) && !axes_.fitToWindow) {
      panning_ = true;
      viewport()->setCursor(Qt::ClosedHandCursor);
    }
    Repaint();
  } else if (event->button() == Qt::RightButton) {
    if (styleDragArmed_ && !styleDrag_) {
      styleDrag_ = true;
      viewport()->setCursor(Qt::SizeVerCursor);
    } else if (!HasSelection()) {
      ShowContextMenu(event->globalPosition().toPoint());
    } else {
      ShowStylePopup(event->globalPosition().toPoint());
    }
  }
}

void AnlWin::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // A move that has not left the last reference point is ignored.
  if (pos == reference_) return;
  if (styleDrag_)
    StyleDragMove(pos);
  else if (panning_)
    PanMove(pos);
  else if (crosshairDrag_ && leftDown_)
    CrosshairDragMove(pos);
}

void AnlWin::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    leftDown_ = panning_ = crosshairDrag_ = false;
    viewport()->unsetCursor();
  } else if (event->button() == Qt::RightButton && styleDrag_) {
    styleDrag_ = styleDragArmed_ = false;
    viewport()->unsetCursor();
  }
}

// Each style step needs a move of more than 10 pixels from the last step, and the direction of y
// chooses the step's direction.
void AnlWin::StyleDragMove(QPoint p) {
  const QPoint d = p - reference_;
  if (std::hypot(d.x(), d.y()) <= 10) return;
  CurveStyleValues s{style_.width, style_.style, style_.connect, style_.marker};
  StyleDragStep(s, d.y() > 0);
  style_ = {s.width, s.penStyle, s.connect, s.marker};
  reference_ = p;
  OfferWindowStyle();
  Repaint();
}

// The plot follows the hand, so the bars move against the drag.
void AnlWin::PanMove(QPoint p) {
  const QPoint d = p - reference_;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
  reference_ = p;
}

void AnlWin::CrosshairDragMove(QPoint pos) {
  // Dragging past the edge scrolls the plot along.
  const QRect view = viewport()->rect();
  if (pos.x() < 0 || pos.x() >= view.width())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    (pos.x() < 0 ? -1 : 1) * horizontalScrollBar()->singleStep());
  if (pos.y() < 0 || pos.y() >= view.height())
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  (pos.y() < 0 ? -1 : 1) * verticalScrollBar()->singleStep());
  const QPoint p = AddScrollOffset(pos);
  // A line grab moves the crosshair along one axis: the other keeps its place.
  const FloatPoint now =
      crosshairs_->FirstSelected() ? crosshairs_->First() : crosshairs_->Second();
  const float x = crosshairs_->MovesVerticallyOnly() ? now.x : static_cast<float>(p.x());
  const float y = crosshairs_->MovesHorizontallyOnly() ? now.y : static_cast<float>(p.y());
  // With nothing selected the crosshair goes where the mouse is, kept inside the plot.
  if (!HasSelection()) {
    const FloatPoint clamped = ClampCrosshair({x, y}, axes_);
    crosshairs_->MoveSelected(clamped.x, clamped.y);
  } else {
    // The curve decides the ordinate at the cursor's abscissa; where it has no value there the
    // crosshair stands at that abscissa and its pane shows no number.
    const CurveReading r = ReadSelected(axes_.PixelToValueX(x), axes_.PixelToValueY(y));
    const bool onCurve = r.v != kMissingValue;
    const float v = onCurve ? SelectedToWindowOrdinate(r.v) : axes_.PixelToValueY(y);
    const FloatPoint at{axes_.ValueToPixelX(r.t), onCurve ? axes_.ValueToPixelY(v) : y};
    const FloatPoint clamped = ClampCrosshair(at, axes_);
    crosshairs_->SetSelectedPosition(
        clamped.x, clamped.y, clamped == at ? std::optional(FloatPoint{r.t, v}) : std::nullopt);
  }
  ShowCrosshairValues();
  viewport()->update();
}

CurveReading AnlWin::ReadSelected(float t, float v) const {
  if (selectedEntry_) return selectedEntry_->ReadCrosshair(kind_, t, v, axes_.xScale, axes_.yScale);
  if (selectedCurve_)
    return selectedCurve_->ReadCrosshair(t, v, axes_.xScale, axes_.yScale,
                                         std::numeric_limits<int>::max());
  if (selectedImport_) return selectedImport_->ReadCrosshair(t, ImportListe::kStartFrame);
  // With nothing selected the reading has index -1, the given t and no value.
  return {-1, t, kMissingValue};
}

// Each row asks the command enabler whether it is enabled and for an optional text replacing the
// string resource. Triggered items go to commandSink_ by id.
void AnlWin::ShowContextMenu(QPoint global) {
  QMenu menu(this);
  for (const MenuRow& row : kContextMenu) {
    if (row.id == 0) {
      menu.addSeparator();
      continue;
    }
    platform::CommandEnabler ce(row.id);
    if (commandEnabler_) commandEnabler_(ce);
    // The old-position and end-of-import items show only while they apply.
    if ((row.id == anlcmd::kReticulesOld || row.id == anlcmd::kEndImport) && !ce.enabled) continue;
    QString text = ce.text ? QString::fromStdString(*ce.text) : MenuText(row.text);
    QAction* action = menu.addAction(text);
    action->setEnabled(ce.enabled);
    const int id = row.id;
    connect(action, &QAction::triggered, this, [this, id] {
      if (commandSink_) commandSink_(id);
    });
  }
  menu.exec(global);
}

void AnlWin::ShowStylePopup(QPoint global) {
  QMenu menu(this);
  const CurveLook* look = SelectedLook();
  // Marker styles are offered only for entries and resultants; the style matching the selection's
  // look is checked.
  const bool markerAllowed = selectedEntry_ || selectedResultant_;
  const LineStyleItem* current =
      look ? MatchingLineStyle(look->PenWidth(), look->PenStyle(), look->Connect(), look->Markers())
           : nullptr;
  for (const LineStyleItem& item : LineStyleItems()) {
    if (!LineStyleOffered(item, markerAllowed)) continue;
    QAction* action = menu.addAction(LineStyleIcon(item), QString());
    action->setCheckable(true);
    action->setChecked(&item == current);
    const int id = item.command;
    connect(action, &QAction::triggered, this, [this, id] { SetSelectedStyle(id); });
  }
  menu.exec(global);
}

// Runs the edit for x, y and z in turn over every entry, index counting entries within a
// coordinate. A false answer stops all further edits. The document is updated even after a stop,
// and the panes stay frozen until then.
void AnlWin::EditSequences(
    const std::function<bool(AnlWinObjectSequence&, int code, int index)>& edit) {
  updatePanes_ = false;
  for (int code : {quantity::kX, quantity::kY, quantity::kZ}) {
    int index = 0;
    bool stop = false;
    for (const auto& e : entries_) {
      e->GetStatistics(code);
      if (!edit(*e, code, index++)) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  updatePanes_ = true;
  DocumentChanged();
}

// Written points are taken from every entry, which clears them, even without a document.
void AnlWin::DocumentChanged() {
  std::vector<WrittenWorldPoint> written;
  for (const auto& e : entries_) {
    std::vector<WrittenWorldPoint> points = e->TakeWrittenPoints();
    written.insert(written.end(), points.begin(), points.end());
  }
  if (!document_) return;
  // The world points the command changed: their image points follow them, then the object model.
  document_->RecalcAllFrames(written);
  document_->UpdateObjectModel(0);
  document_->UpdateDialogs();
  // The views and every analysis window of the document (this one too) are redrawn.
  document_->UpdateViews();
}

void AnlWin::OnLowPass() {
  if (entries_.empty()) return;
  EditSequences([&](AnlWinObjectSequence& e, int code, int) {
    // The series is written back even when smoothing failed and the error was reported.
    if (!e.LowPass(code)) ErrorMessage(32000, 32021, static_cast<int>(e.Sequence()->number));
    e.WerteZurueckschreiben(code);
    return true;
  });
}

void AnlWin::OnApproximate() {
  std::optional<int> order = RunOrderDialog(this, order_);
  if (!order) return;
  order_ = *order;
  Approximate(order_);
}

// Plans are pushed coordinate by coordinate over the entries, which is the order EditSequences
// visits them, so next picks each entry's own plan.
void AnlWin::Approximate(int order) {
  if (entries_.empty()) return;
  // Every entry and coordinate is fitted before any is changed: one that cannot be approximated
  // leaves all sequences as they were, never points with an approximated x and no y or z.
  std::vector<AnlWinObjectSequence::ApproximationPlan> plans;
  for (int code : {quantity::kX, quantity::kY, quantity::kZ}) {
    for (const auto& e : entries_) {
      plans.push_back(e->PlanApproximation(code, order));
      if (const int failure = plans.back().failure) {
        ErrorMessage(analysis_ids::kApproximationFailure, analysis_ids::kApproximationOf,
                     std::string(platform::LoadString(failure)), e->Sequence()->name,
                     std::string(platform::LoadString(analysis_ids::kFirstQuantityCaption + code)));
        return;
      }
    }
  }
  std::size_t next = 0;
  EditSequences([&](AnlWinObjectSequence& e, int code, int) {
    e.ApplyApproximation(code, plans[next++]);
    e.WerteZurueckschreiben(code);
    return true;
  });
}

// All series are computed before the first gap is filled, and written back only after every
// coordinate of every entry is done. first is true only for the first call, so the progress
// window's position is forgotten once per command.
void AnlWin::OnInterpolateGaps() {
  if (entries_.empty()) return;
  updatePanes_ = false;
  for (const auto& e : entries_)
    for (int code : {quantity::kX, quantity::kY, quantity::kZ}) e->GetStatistics(code);
  std::unique_ptr<GapProgress> progress = MakeGapProgress(this);
  bool first = true;
  for (int code : {quantity::kX, quantity::kY, quantity::kZ}) {
    const std::string name(platform::LoadString(analysis_ids::kFirstQuantityCaption + code));
    for (const auto& e : entries_) {
      e->InterpolateGaps(code, name, progress.get(), first);
      first = false;
    }
  }
  for (int code : {quantity::kX, quantity::kY, quantity::kZ})
    for (const auto& e : entries_) e->WerteZurueckschreiben(code);
  updatePanes_ = true;
  DocumentChanged();
}
