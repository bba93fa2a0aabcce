/*
 * Turns an imported acquisition channel into a drawable curve. The constructor picks the data file
 * and reads its description, and Compute reads the samples into the base curve's series and
 * derives them. Every drawing, hit test and crosshair call converts between frames and samples
 * through framesPerSample_ before handing over to AnlWinKurve, which works in samples. last_ stays
 * -1 until the first Compute, which counts the file's samples once.
 */
#include "analysis/import/importzeichnen.h"

#include <algorithm>
#include <cmath>

#include "analysis/series/anlwinobjseq.h"
#include "base/defaults.h"

int PredefinedObjectColorCount() {
  return g_Defaults ? std::clamp(g_Defaults->colorCount, 1, kMaxMapColors) : kBuiltInColors;
}

ColorValue PredefinedObjectColor(int index) {
  const int count = PredefinedObjectColorCount();
  // Keeps the index in [0, count) for negative input too: with count 8, index -3 gives ((-3 % 8) +
  // 8) % 8 = 5.
  const int i = ((index % count) + count) % count;
  const MapColor c = g_Defaults ? g_Defaults->colors[i] : BuiltInColor(i);
  return Rgb(c.red, c.green, c.blue);
}

ImportZeichnen::ImportZeichnen(unsigned penWidth, unsigned penStyle, bool connect, int colorIndex,
                               DaqFileDialogs& dialogs)
    : AnlWinKurve(penWidth, penStyle, connect, false), colorIndex_(colorIndex) {
  ChooseDataFile(dialogs);
  if (!IsImported()) return;
  // The description gives samples per frame, and the curve keeps its inverse: 10 samples per frame
  // gives 0.1 frames per sample. A failed description gives 1.0, so samples and frames then
  // coincide.
  framesPerSample_ = static_cast<float>(1.0 / ReadDescription(dialogs));
}

void ImportZeichnen::SetColorIndex(int index) {
  colorIndex_ = index;
  SetColor(PredefinedObjectColor(index));
}

void ImportZeichnen::Compute(int order) {
  valid_ = false;
  if (last_ < 0) {
    first_ = 1;
    // The count is taken only while last_ is still -1. A failed count leaves last_ at 0, so later
    // calls neither count again nor read.
    last_ = IsImported() ? CountValues() : 0;
  }
  std::vector<float>& series = MutableSeries();
  series.clear();
  min_ = max_ = kMissingValue;
  if (last_ < 1) return;
  AllocateSeries(series, static_cast<std::size_t>(last_), kMissingValue);
  ReadValues(series.data(), last_);
  Derive(order, last_, min_, max_);
  const auto firstValue =
      std::find_if(series.begin(), series.end(), [](float v) { return v != kMissingValue; });
  // first_ becomes the 1-based number of the first sample Derive left with a value, or 1 when none
  // has one.
  first_ = firstValue == series.end() ? 1 : static_cast<int>(firstValue - series.begin()) + 1;
}

float ImportZeichnen::SampleToFrame(float sample, float start) const {
  // With 0.1 frames per sample and start 1, sample 11 lies at (11 - 1) * 0.1 + 1 = frame 2, and
  // FrameToSample maps 2 back to 11.
  return (sample - 1.0f) * framesPerSample_ + start;
}

float ImportZeichnen::FrameToSample(float abscissa, float start) const {
  return (abscissa - start) / framesPerSample_ + 1.0f;
}

float ImportZeichnen::ValueAt(float abscissa, float start) const {
  const float* values = Values();
  if (!values || abscissa == kMissingValue) return kMissingValue;
  // In double, and compared before any conversion: an abscissa far beyond the samples has no
  // integer index.
  const double index = std::floor(static_cast<double>(FrameToSample(abscissa, start)) + 0.5) - 1.0;
  // The negated form also refuses a NaN index, which fails every comparison.
  if (!(index >= 0.0 && index < static_cast<double>(std::max(last_, 0)))) return kMissingValue;
  return values[static_cast<std::size_t>(index)];
}

CurveRange ImportZeichnen::GetRange() const {
  return {static_cast<float>(first_), min_, static_cast<float>(last_), max_};
}

PlotMapping ImportZeichnen::SampleMapping(const PlotMapping& frameMap, float start) const {
  // pixel = x0 + (frame - ts) * sx with frame = (sample - 1) * fps + start.
  PlotMapping map = frameMap;
  map.sx = frameMap.sx * framesPerSample_;
  // Putting frame = (sample - 1) * fps + start into the frame mapping gives these terms. For
  // example, fps 0.1, start 1 and ts 2 give sx' = 0.1 * sx and ts' = 11.
  map.ts = 1.0f + (frameMap.ts - start) / framesPerSample_;
  return map;
}

void ImportZeichnen::Draw(PlotCanvas& canvas, const PlotMapping& frameMap, float start) const {
  DrawPolyline(canvas, SampleMapping(frameMap, start), last_, nullptr);
}

bool ImportZeichnen::HitTest(float t, float v, float sx, float sy, float start) const {
  const float sample = FrameToSample(t, start);
  // Far beyond the samples nothing is hit, and the search counts samples in int.
  constexpr float kFarAway = 1.0e9f;
  if (!(std::fabs(sample) < kFarAway)) return false;
  // The base test measures in samples, so the horizontal scale is multiplied by frames per sample,
  // as in SampleMapping.
  return AnlWinKurve::HitTest(sample, v, sx * framesPerSample_, sy, last_);
}

CurveReading ImportZeichnen::ReadCrosshair(float t, float start) const {
  if (t == kMissingValue) return {-1, t, kMissingValue};
  CurveReading r = AnlWinKurve::ReadCrosshair(FrameToSample(t, start), 0, 1, 1, last_);
  // The reading's t is the frame of the sample read (index + 1 is its 1-based number). Beyond the
  // curve, the frame asked for is kept.
  r.t = r.index < 0 ? t : SampleToFrame(static_cast<float>(r.index + 1), start);
  return r;
}

void ImportZeichnen::SnapCrosshair(float& t, float& v, float sx, float sy, float start) {
  float sample = FrameToSample(t, start);
  // Snapping works in sample units, and the snapped sample is turned back into a frame for the
  // caller.
  AnlWinKurve::SnapCrosshair(sample, v, sx * framesPerSample_, sy, last_);
  t = SampleToFrame(sample, start);
}
