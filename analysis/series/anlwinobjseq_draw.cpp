// Drawing, hit testing and crosshair snapping of an entry's series.

#include <cstdlib>

#include "analysis/analysis_ids.h"
#include "analysis/series/anlwinobjseq.h"
#include "analysis/quantity.h"
#include "base/unitsorigin.h"
#include "objects/resobjseq.h"

SeriesView AnlWinObjectSequence::View(int code) const {
  SeriesView view;
  view.values = SelectArray(code);
  // For kYOverX the x array becomes the abscissa; if it is missing, the values are dropped as
  // well, so every caller sees an undrawable view.
  if (code == quantity::kYOverX) view.abscissa = SelectArray(quantity::kX);
  if (code == quantity::kYOverX && !view.abscissa) view.values = nullptr;
  view.last = FrameCount();
  return view;
}

void AnlWinObjectSequence::Draw(PlotCanvas& canvas, int code, const PlotMapping& map) {
  if (sequence_->IsHidden()) return;
  SeriesView view = View(code);
  const auto slot = SeriesSlotOf(code);
  if (!view.values || !slot) return;
  const int last =
      slot->order == 0
          ? range_.frames[1]
          : range_
                .derivativeFrames[AnalysisRange::DerivativeSlot(slot->coordinate, slot->order)][1];
  view.last = std::min(last, FrameCount());
  // A summary is only built for a plot over frames (no abscissa) and only when the mapping asks
  // for one.
  if (!view.abscissa && UsesSummary(map)) view.summary = summary_.Get(view.values, FrameCount());
  // Only the highlight colour is kept as it is; any other colour is replaced by the sequence's
  // nearest colour in the canvas palette.
  const ColorValue color = drawingColor_ == kHighlightColor
                               ? drawingColor_
                               : sequence_->NearestPaletteColor(canvas.Palette());
  SeriesStyle style;
  style.pen = Pen{color, static_cast<int>(penWidth_), static_cast<int>(penStyle_)};
  style.connect = connect_;
  style.markers = markers_;
  style.marker = sequence_;
  // Draws nothing for a hidden sequence or a missing array. The last frame drawn is capped by the
  // range kept for the code: the position frames for order 0, or the frames of the derivative slot
  // for the code's coordinate and order.
  DrawSeries(canvas, view, map, style);
}

bool AnlWinObjectSequence::HitTest(int code, float t, float v, float sx, float sy) const {
  const SeriesView view = View(code);
  // Tests frames 0 to last-1; the final flag makes the test treat the curve as y over x.
  return HitSeries(view, 0, view.last - 1, t, v, sx, sy, connect_, code == quantity::kYOverX);
}

CurveReading AnlWinObjectSequence::ReadCrosshair(int code, float t, float v, float sx,
                                                 float sy) const {
  return ReadSeriesAt(View(code), t, v, sx, sy);
}

// A nonzero sx, or no frame remembered yet, snaps afresh to the value nearest the cursor and
// remembers its frame. Otherwise the crosshair keeps its ordinate and moves to a frame near the
// remembered one.
void AnlWinObjectSequence::SnapCrosshair(int code, float& t, float& v, float sx, float sy) {
  const SeriesView view = View(code);
  if (!view.values) return;
  if (sx != 0.0f || crosshairIndex_ < 0) {
    const int i = NearestValue(view, t, v, sx, sy);
    if (i < 0) return;
    crosshairIndex_ = i;
    t = view.T(i);
    v = view.values[i];
    return;
  }
  // Follow the level: frames at it, and both frames of every step across it; the one nearest in
  // frames to the crosshair wins, the earlier on a tie.
  int best = -1;
  auto consider = [&](int i) {
    // Strict < keeps the earlier candidate on a tie: with crosshairIndex_ 5 and candidates 3 and
    // 7, both 2 away, 3 stays best.
    if (best < 0 || std::abs(i - crosshairIndex_) < std::abs(best - crosshairIndex_)) best = i;
  };
  for (int i = 0; i < view.last; ++i) {
    if (!view.HasValue(i)) continue;
    const float a = view.values[i];
    if (a == v) consider(i);
    if (i + 1 < view.last && view.HasValue(i + 1)) {
      const float b = view.values[i + 1];
      if ((a < v && v < b) || (b < v && v < a)) {
        consider(i);
        consider(i + 1);
      }
    }
  }
  if (best >= 0) crosshairIndex_ = best;
  // The remembered frame may lie past last for this view, so it is checked before it is read. With
  // no candidate found, t and v are then reset to the remembered frame's value.
  if (crosshairIndex_ < view.last && view.HasValue(crosshairIndex_)) {
    t = view.T(crosshairIndex_);
    v = view.values[crosshairIndex_];
  }
}
