/*
 * Implements the grab, movement and drawing of the crosshair pair, the reading of a series at an
 * abscissa, the anchoring of the crosshairs across a change of scale, and the pane number format.
 * A press goes through HitTest, which sets the grab flags and the axis lock; MoveSelected obeys
 * that lock, and DrawLines and DrawMarkers read the same flags. CrosshairAnchor::Take records both
 * crosshairs against the widened plot rectangle before a rescale. Replace, called after it with
 * the same code, restores them, clamps them and enables or disables each.
 */
#include "analysis/plot/fadenkreuze.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/plot/axes.h"
#include "analysis/plot/seriesdraw.h"
#include "base/unitsorigin.h"

namespace {

constexpr ColorValue kGreyText = Rgb(128, 128, 128);

bool InBox(int x, int y, FloatPoint c) {
  const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
  // The box is 14 pixels wide and half-open: a centre at 100 covers 93 to 106.
  return x >= cx - Fadenkreuze::kHalfBox && x < cx + Fadenkreuze::kHalfBox &&
         y >= cy - Fadenkreuze::kHalfBox && y < cy + Fadenkreuze::kHalfBox;
}

int WantedDecimals(float v) {
  // A missing or zero value asks for the full 4 decimals, so it never lowers the shared count in
  // PaneDecimals.
  if (v == 0 || v == kMissingValue) return 4;
  const double l = std::log10(std::fabs(static_cast<double>(v)));
  if (l <= 3) return 4;
  // Above 1000 in magnitude, fewer decimals are asked for: 2.5e6 has log10 of about 6.4, giving 8
  // - 6 = 2; 1e9 gives 0.
  return std::max(0, 8 - static_cast<int>(l));
}

}  // namespace

PlotRect PlotRect::Of(const AnlWinAxes& a) {
  const float x1 = a.ValueToPixelX(a.xMin), x2 = a.ValueToPixelX(a.xMax);
  const float y1 = a.ValueToPixelY(a.yMin), y2 = a.ValueToPixelY(a.yMax);
  // Min and max keep the rectangle ordered however an axis maps its values to pixels, for example
  // larger values upward.
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool Fadenkreuze::HitTest(int x, int y, bool allowLineGrab) {
  // The axis locks are cleared on every press, even on a miss, while the grab flags change only on
  // a hit.
  horizontalOnly_ = verticalOnly_ = false;
  bool first = InBox(x, y, first_), second = InBox(x, y, second_);
  // Where both squares contain the press, the second crosshair wins.
  if (second) first = false;
  auto lineGrab = [&](FloatPoint c) {
    // A press near the vertical line locks the crosshair to horizontal moves. The x test comes
    // first, so a press near both lines locks to horizontal.
    if (std::abs(x - static_cast<int>(c.x)) < kHalfBox) {
      horizontalOnly_ = true;
      return true;
    }
    if (std::abs(y - static_cast<int>(c.y)) < kHalfBox) {
      verticalOnly_ = true;
      return true;
    }
    return false;
  };
  if (!first && !second && allowLineGrab) {
    // Only a crosshair that is already grabbed can be taken by its lines; the first is tried
    // before the second.
    if (firstSelected_) first = lineGrab(first_);
    if (!first && secondSelected_) second = lineGrab(second_);
  }
  if (!first && !second) return false;
  firstSelected_ = first;
  secondSelected_ = second;
  return true;
}

CurveReading ReadSeriesAt(const SeriesView& s, float t, float v, float sx, float sy) {
  if (!s.values || t == kMissingValue) return {-1, t, kMissingValue};
  if (s.abscissa) {
    const int i = NearestValue(s, t, v, sx, sy);
    if (i < 0) return {-1, t, kMissingValue};
    return {i, s.T(i), s.values[i]};
  }
  // In double and compared before any conversion: far beyond the series there is no index.
  const double index = std::floor(static_cast<double>(t) + 0.5) - 1.0;
  if (!(index >= 0.0 && index < static_cast<double>(s.last))) return {-1, t, kMissingValue};
  const int i = static_cast<int>(index);
  return {i, s.T(i), s.HasValue(i) ? s.values[i] : kMissingValue};
}

void Fadenkreuze::MoveSelected(float x, float y) {
  // When both flags are set, the first crosshair is the one moved.
  FloatPoint* p = firstSelected_ ? &first_ : secondSelected_ ? &second_ : nullptr;
  if (!p) return;
  if (!verticalOnly_) p->x = x;
  if (!horizontalOnly_) p->y = y;
  (firstSelected_ ? firstValue_ : secondValue_) = std::nullopt;
}

void Fadenkreuze::SetSelectedPosition(float x, float y, std::optional<FloatPoint> value) {
  if (firstSelected_) {
    first_ = {x, y};
    firstValue_ = value;
  } else if (secondSelected_) {
    second_ = {x, y};
    secondValue_ = value;
  }
}

void Fadenkreuze::EnableFirst(bool on) {
  // Disabling the grabbed, enabled crosshair drops its axis lock; the grab flag itself stays.
  if (!on && firstSelected_ && firstEnabled_) horizontalOnly_ = verticalOnly_ = false;
  firstEnabled_ = on;
}

void Fadenkreuze::EnableSecond(bool on) {
  if (!on && secondSelected_ && secondEnabled_) horizontalOnly_ = verticalOnly_ = false;
  secondEnabled_ = on;
}

void Fadenkreuze::DrawLines(PlotCanvas& canvas, int left, int right, int top, int bottom) const {
  const Pen pen{kBlack, 1, kPenSolid};
  auto lines = [&](FloatPoint c) {
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    // Each line stops at the edge of the centre square and is drawn only where there is room
    // between the bound and the square.
    if (left < cx - kHalfBox) canvas.Line(left, cy, cx - kHalfBox, cy, pen);
    if (cx + kHalfBox + 1 < right) canvas.Line(cx + kHalfBox + 1, cy, right, cy, pen);
    if (top < cy - kHalfBox) canvas.Line(cx, top, cx, cy - kHalfBox, pen);
    if (cy + kHalfBox + 1 < bottom) canvas.Line(cx, cy + kHalfBox + 1, cx, bottom, pen);
  };
  if (firstSelected_ && firstEnabled_) lines(first_);
  if (secondSelected_ && secondEnabled_) lines(second_);
}

void Fadenkreuze::DrawMarkers(PlotCanvas& canvas) const {
  auto cross = [&](FloatPoint c, const Pen& pen) {
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    canvas.Line(cx - 6, cy, cx + 7, cy, pen);
    canvas.Line(cx, cy - 6, cx, cy + 7, pen);
  };
  const Pen one{firstSelected_ ? kBlack : kGreyText, 1, kPenSolid};
  const Pen two{secondSelected_ ? kBlack : kGreyText, 1, kPenSolid};
  if (firstEnabled_) {
    const int cx = static_cast<int>(first_.x), cy = static_cast<int>(first_.y);
    canvas.Ellipse(cx - kHalfBox, cy - kHalfBox, cx + kHalfBox + 1, cy + kHalfBox + 1, one,
                   std::nullopt);
    cross(first_, one);
  }
  if (secondEnabled_) {
    const int cx = static_cast<int>(second_.x), cy = static_cast<int>(second_.y);
    canvas.FrameRect(cx - kHalfBox, cy - kHalfBox, cx + kHalfBox, cy + kHalfBox, two.color);
    cross(second_, two);
  }
}

FloatPoint ClampCrosshair(FloatPoint p, const AnlWinAxes& axes) {
  const PlotRect r = PlotRect::Of(axes);
  // The upper bounds never drop below 8, so std::clamp never gets a low bound above its high
  // bound, even for a tiny plot.
  const float maxX = std::max(8.0f, r.right + axes.xMargin - 7);
  const float maxY = std::max(8.0f, r.bottom + axes.yMargin - 7);
  return {std::clamp(p.x, 8.0f, maxX), std::clamp(p.y, 8.0f, maxY)};
}

CrosshairAnchor::Place CrosshairAnchor::Record(FloatPoint p, std::optional<FloatPoint> value,
                                               const PlotRect& r, const AnlWinAxes& axes) {
  Place place;
  place.pixel = p;
  // r is the widened rectangle passed by Take, so a crosshair on the plot's own edge still counts
  // as inside.
  place.outside = !r.Contains(p);
  place.exact = value.has_value();
  place.value = value ? *value : FloatPoint{axes.PixelToValueX(p.x), axes.PixelToValueY(p.y)};
  // The bits combine: a crosshair beyond a corner sets two of them, and Restore then keeps both of
  // its distances.
  if (p.y <= r.top) place.sides |= 1;
  if (p.x >= r.right) place.sides |= 2;
  if (p.x <= r.left) place.sides |= 4;
  if (p.y >= r.bottom) place.sides |= 8;
  place.farDistance = {p.x - r.right, p.y - r.bottom};
  place.nearDistance = {r.left - p.x, r.top - p.y};
  const float w = r.right - r.left, h = r.bottom - r.top;
  // The fraction along each side locates an outside crosshair on a side it was not beyond; a zero
  // extent gives 0.
  place.relative = {w != 0 ? (p.x - r.left) / w : 0.0f, h != 0 ? (p.y - r.top) / h : 0.0f};
  return place;
}

FloatPoint CrosshairAnchor::Restore(const Place& place, const PlotRect& r,
                                    const AnlWinAxes& axes) {
  // A crosshair that lay inside goes back to the pixel of its values under the new scale.
  if (!place.outside) return {axes.ValueToPixelX(place.value.x), axes.ValueToPixelY(place.value.y)};
  FloatPoint p{r.left + place.relative.x * (r.right - r.left),
               r.top + place.relative.y * (r.bottom - r.top)};
  // Beyond an edge, the crosshair keeps its distance to that edge: 30 pixels right of the old
  // right edge becomes 30 pixels right of the new one.
  if (place.sides & 2) p.x = r.right + place.farDistance.x;
  if (place.sides & 4) p.x = r.left - place.nearDistance.x;
  if (place.sides & 8) p.y = r.bottom + place.farDistance.y;
  if (place.sides & 1) p.y = r.top - place.nearDistance.y;
  return p;
}

bool CrosshairAnchor::Take(int code, const Fadenkreuze& crosshairs, const AnlWinAxes& axes) {
  // A nested operation finds a record pending and leaves the outer operation's record alone.
  if (Pending()) return false;
  const PlotRect r = PlotRect::Of(axes).Widened();
  code_ = code;
  first_ = Record(crosshairs.First(), crosshairs.FirstValue(), r, axes);
  second_ = Record(crosshairs.Second(), crosshairs.SecondValue(), r, axes);
  return true;
}

std::optional<FloatPoint> CrosshairAnchor::KeptValue(const Place& place, FloatPoint restored,
                                                     FloatPoint clamped) {
  // The set values survive only when the crosshair was set at exact values, lay inside, and
  // clamping did not move its restored pixel.
  if (!place.exact || place.outside || !(restored == clamped)) return std::nullopt;
  return place.value;
}

bool CrosshairAnchor::Replace(int code, Fadenkreuze& crosshairs, const AnlWinAxes& axes) {
  if (code_ != code) return false;
  code_ = kNone;
  const PlotRect r = PlotRect::Of(axes).Widened();
  const FloatPoint ra = Restore(first_, r, axes), rb = Restore(second_, r, axes);
  const FloatPoint a = ClampCrosshair(ra, axes), b = ClampCrosshair(rb, axes);
  crosshairs.SetPositions(a.x, a.y, b.x, b.y);
  crosshairs.SetValues(KeptValue(first_, ra, a), KeptValue(second_, rb, b));
  // Contains is strict, so a crosshair clamped onto or beyond the widened rectangle's border is
  // disabled.
  crosshairs.EnableFirst(r.Contains(a));
  crosshairs.EnableSecond(r.Contains(b));
  return true;
}

int PaneDecimals(std::initializer_list<float> values) {
  if (values.size() == 0) return 4;
  int decimals = WantedDecimals(*values.begin());
  // The smallest over all values wins: {12.5f, 2.5e6f} gives min(4, 2) = 2 decimals for both.
  for (float v : values) decimals = std::min(decimals, WantedDecimals(v));
  return decimals;
}

std::string FormatPaneValue(float value, int decimals) {
  char buffer[64];
  // The precision is passed as an int argument before the value. Text beyond the 64-byte buffer is
  // cut off.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  return buffer;
}
