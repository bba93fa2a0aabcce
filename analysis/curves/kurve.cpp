/*
 * Implements the curve base: computing derivatives of its series, and drawing, hit-testing and
 * crosshair reading over it. DeriveSeries is the shared derivative path. It zeroes undefined
 * inputs, lets a caller adjust the defined ones (angle unwrapping), runs the Savitzky-Golay
 * filter, masks the outputs that undefined frames spoil, and writes the result back with min, max
 * and the valid flag. Drawing, HitTest, ReadCrosshair and SnapCrosshair all read through View,
 * which clips to n frames and carries any angle-wrap breaks. SnapCrosshair remembers its position
 * in crosshairIndex_, and SetHighlight clears it.
 */
#include "analysis/curves/kurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/analysis_ids.h"
#include "analysis/curves/angleturns.h"
#include "analysis/series/anlwinobjseq.h"
#include "analysis/series/sgfilter.h"
#include "base/unitsorigin.h"

namespace {

// An angle at or below this is undefined as input of a derivative; below kAngleSpoils it spoils
// its neighbours' derivatives.
constexpr float kAngleUndefined = -0.001f;
// Lies below kAngleUndefined, so an angle between -0.01 and -0.001 is fed to the filter as 0 and
// loses its own value, but does not spoil its neighbours' derivatives.
constexpr float kAngleSpoils = -0.01f;
// The searched stretch of a hit test: 10 frames or a tenth of the curve on either side.
constexpr double kHitReachFrames = 10.0;
// For a curve of 300 frames the reach is max(10, 0.1 * 300) = 30 frames either side of t.
constexpr double kHitReachShare = 0.1;

}  // namespace

AnlWinKurve::AnlWinKurve(unsigned penWidth, unsigned penStyle, bool connect, bool markers)
    : CurveLook(0, penWidth, penStyle, connect, markers) {}

// series_, breaks_ and the summary cache start empty, so Values() of the copy is null until it
// computes its own series.
AnlWinKurve::AnlWinKurve(const AnlWinKurve& o)
    : CurveLook(o), valid_(o.valid_), crosshairIndex_(o.crosshairIndex_) {}

void AnlWinKurve::SetHighlight(bool on) {
  SetHighlightColor(on);
  // With a negative index the next SnapCrosshair falls back to the nearest value instead of
  // following a level from a stale position.
  crosshairIndex_ = -1;
}

bool AnlWinKurve::HasTwoValues(int n) const {
  n = std::min<int>(n, series_.size());
  int count = 0;
  // Counting stops at two, and n is clipped to the series, so an n past its end reads nothing
  // beyond it.
  for (int i = 0; i < n && count < 2; ++i) count += series_[i] != kMissingValue;
  return count >= 2;
}

void AnlWinKurve::Differentiate(const float* input, int n, int w, int order, float* output) {
  SavitzkyGolayFilter(input, n, w, order, output);
}

void AnlWinKurve::MarkUndefined(float* output, int order, int n) const {
  MarkUndefinedDerivatives(output, order, n, [&](int i) { return series_[i] == kMissingValue; });
}

void AnlWinKurve::MarkUndefinedAngles(float* output, int order, int n) const {
  MarkUndefinedDerivatives(output, order, n, [&](int i) { return series_[i] < kAngleSpoils; });
}

template <class Undefined, class Prepare, class Marks, class Keeps>
void AnlWinKurve::DeriveSeries(int order, int last, Undefined undefinedInput, Prepare prepare,
                               Marks marks, Keeps keepsValue, float& min, float& max) {
  // Reset before anything else, so a `last` of 0 or less (or an empty series) leaves the curve
  // invalid, min and max missing and no breaks.
  valid_ = false;
  summary_.Drop();
  breaks_.clear();
  min = max = kMissingValue;
  last = std::min<int>(last, series_.size());
  if (last <= 0) return;
  std::vector<float> input, output;
  AllocateSeries(input, last, 0.0f);
  AllocateSeries(output, last, 0.0f);
  // Undefined inputs become 0 so the filter only sees numbers; the marks step later masks the
  // outputs those zeros reach.
  for (int i = 0; i < last; ++i) input[i] = undefinedInput(series_[i]) ? 0.0f : series_[i];
  // series_ is not overwritten until the final loop, so the defined predicate here, the marks step
  // and keepsValue all test the original values.
  prepare(input.data(), last, [&](int i) { return !undefinedInput(series_[i]); });
  Differentiate(input.data(), last, order, order, output.data());
  marks(output.data(), order, last);
  for (int i = 0; i < last; ++i) {
    // keepsValue tests the original value, so a frame undefined on input gets no derivative even
    // where the filter output has one.
    if (output[i] == kMissingValue || !keepsValue(series_[i])) {
      series_[i] = kMissingValue;
      continue;
    }
    series_[i] = output[i];
    // The first kept value seeds both min and max, because valid_ is still false until it is
    // stored.
    min = valid_ ? std::min(min, output[i]) : output[i];
    max = valid_ ? std::max(max, output[i]) : output[i];
    valid_ = true;
  }
}

void AnlWinKurve::Derive(int order, int last, float& min, float& max) {
  auto missing = [](float v) { return v == kMissingValue; };
  DeriveSeries(
      order, last, missing, [](float*, int, auto) {},
      [&](float* out, int o, int n) { MarkUndefined(out, o, n); },
      [&](float v) { return !missing(v); }, min, max);
}

void AnlWinKurve::DeriveAngles(int order, int last, float& min, float& max) {
  // The rate of an angle passing 0/360 degrees is that of its real motion, not a whole turn.
  auto unwrap = [order](float* input, int n, auto defined) {
    // At order 0 the series is not unwrapped, so the angle keeps its 0 to 2 pi range and its wraps
    // become breaks instead.
    if (order > 0) UnwrapAngles(input, n, defined);
  };
  DeriveSeries(
      order, last, [](float v) { return v <= kAngleUndefined; }, unwrap,
      [&](float* out, int o, int n) { MarkUndefinedAngles(out, o, n); },
      [](float v) { return v > kAngleUndefined; }, min, max);
  // Only order 0 gets breaks; for a derivative the breaks_ cleared by DeriveSeries stay empty
  // because the rate is already continuous.
  if (order == 0) breaks_ = AngleWraps(series_.data(), std::min<int>(last, series_.size()));
}

SeriesView AnlWinKurve::View(int n) const {
  SeriesView view;
  view.values = Values();
  view.last = std::min<int>(n, series_.size());
  // A curve without wraps hands out a null breaks pointer, not an empty list.
  if (!breaks_.empty()) view.breaks = &breaks_;
  return view;
}

void AnlWinKurve::DrawPolyline(PlotCanvas& canvas, const PlotMapping& map, int last,
                               const ColorDescr* marker) const {
  SeriesStyle style;
  style.pen = Pen{drawingColor_, static_cast<int>(penWidth_), static_cast<int>(penStyle_)};
  style.connect = connect_;
  style.markers = markers_;
  style.marker = marker;
  SeriesView view = View(last);
  // The summary is cached in the mutable member and rebuilt only after Drop, which DeriveSeries
  // and MutableSeries call.
  if (UsesSummary(map)) view.summary = summary_.Get(Values(), static_cast<int>(series_.size()));
  DrawSeries(canvas, view, map, style);
}

bool AnlWinKurve::HitTest(float t, float v, float sx, float sy, int n) const {
  const SeriesView view = View(n);
  if (!view.values || sx == 0.0f || sy == 0.0f || t == kMissingValue || v == kMissingValue)
    return false;
  // With n = 50 and t = 30, reach is 10, so fromFrame is 20 and toFrame is min(49, 40) = 40;
  // indices 19..39 are searched as a polyline.
  const double reach = std::max(kHitReachFrames, kHitReachShare * n);
  const int fromFrame = static_cast<int>(std::max(1.0, t - reach));
  const int toFrame =
      std::min(n - 1, static_cast<int>(t + std::max(static_cast<int>(kHitReachFrames), n / 10)));
  // Frames are 1-based and the series is indexed by frame - 1, hence the shift on both ends.
  if (HitSeries(view, fromFrame - 1, toFrame - 1, t, v, sx, sy, connect_, true)) return true;
  // The value that ends the searched stretch.
  const int end = std::max(toFrame, 0);
  return end < view.last && view.HasValue(end) &&
         PointDistance(end + 1, view.values[end], t, v, sx, sy) < kHitPixels;
}

namespace {

// The index nearest to i at which the series meets the level v, searching in direction step
// (-1 down to 0, +1 up to n - 1); a step across the level gives whichever of its two ends lies
// closer to it, unless the series breaks there. -1 when there is none.
int Crossing(const SeriesView& s, int i, int step, float v) {
  // From i the search walks by step; a value exactly on the level wins at once.
  for (int j = i; j >= 0 && j < s.last; j += step) {
    if (!s.HasValue(j)) continue;
    if (s.values[j] == v) return j;
    const int k = j + step;
    // A neighbour outside the view, without a value or across a wrap break makes no crossing, and
    // the search moves on to the next index.
    if (k < 0 || k >= s.last || !s.HasValue(k) || s.BreaksBefore(std::max(j, k))) continue;
    const float a = s.values[j], b = s.values[k];
    // With a = 2, b = 5 and v = 3, |2 - 3| = 1 is not above |5 - 3| = 2, so j is returned; ties go
    // to j.
    if ((a < v && v < b) || (b < v && v < a)) return std::fabs(a - v) <= std::fabs(b - v) ? j : k;
  }
  return -1;
}

// +1 at a local maximum, -1 at a local minimum, 0 otherwise; an end, a neighbour without value or
// one beyond a break leaves the comparison with the other neighbour alone.
int Extremum(const SeriesView& s, int i) {
  const bool hasLeft = i > 0 && s.HasValue(i - 1) && !s.BreaksBefore(i);
  const bool hasRight = i + 1 < s.last && s.HasValue(i + 1) && !s.BreaksBefore(i + 1);
  if (!hasLeft && !hasRight) return 0;
  const float v = s.values[i];
  // Comparisons are strict: for 1, 3, 2 at i = 1 the result is +1, but an equal neighbour gives 0.
  const bool above = (!hasLeft || v > s.values[i - 1]) && (!hasRight || v > s.values[i + 1]);
  const bool below = (!hasLeft || v < s.values[i - 1]) && (!hasRight || v < s.values[i + 1]);
  return above ? 1 : below ? -1 : 0;
}

}  // namespace

CurveReading AnlWinKurve::ReadCrosshair(float t, float v, float sx, float sy, int n) const {
  return ReadSeriesAt(View(n), t, v, sx, sy);
}

void AnlWinKurve::SnapCrosshair(float& t, float& v, float sx, float sy, int n) {
  const SeriesView view = View(n);
  if (!view.values) return;
  // The level is followed only when sx is 0 and the stored index still holds a value; otherwise
  // the crosshair jumps to the nearest value.
  if (sx != 0.0f || crosshairIndex_ < 0 || crosshairIndex_ >= view.last ||
      !view.HasValue(crosshairIndex_)) {
    const int i = NearestValue(view, t, v, sx, sy);
    if (i < 0) return;
    crosshairIndex_ = i;
    t = view.T(i);
    v = view.values[i];
    return;
  }
  const int i = crosshairIndex_;
  const float here = view.values[i];
  const int extremum = Extremum(view, i);
  // A level above a maximum or below a minimum has no crossing near it, so the index stays on the
  // extremum.
  const bool beyond = (extremum > 0 && v > here) || (extremum < 0 && v < here);
  if (!beyond) {
    // before starts at i itself, after at i + 1, so the two searches never meet on one index; a
    // tie in distance to v keeps before.
    const int before = Crossing(view, i, -1, v);
    const int after = Crossing(view, i + 1, +1, v);
    int pick = before >= 0 ? before : after;
    if (before >= 0 && after >= 0 &&
        std::fabs(view.values[after] - v) < std::fabs(view.values[before] - v))
      pick = after;
    // Without a crossing on either side the crosshair stays where it was and is only re-read.
    if (pick >= 0) crosshairIndex_ = pick;
  }
  t = view.T(crosshairIndex_);
  v = view.values[crosshairIndex_];
}
