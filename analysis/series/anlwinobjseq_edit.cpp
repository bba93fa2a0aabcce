// Smoothing, approximation and gap filling of an entry's position series, and writing it back
// into the sequence's points.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "analysis/analysis_ids.h"
#include "analysis/quantity.h"
#include "analysis/series/anlwinobjseq.h"
#include "analysis/series/approximation.h"
#include "analysis/series/gapnetwork.h"
#include "base/messages.h"
#include "base/unitsorigin.h"
#include "objects/resobjseq.h"
#include "platform/strings.h"

namespace {

constexpr int kLowPassWindow = 5;
// 0.2 is 1/5, so the window sum times it is the plain mean of the five values.
constexpr long double kLowPassWeight = 0.2L;

// Gap filling.
constexpr int kMinValuesToInterpolate = 4;
constexpr int kNeighboursBelow = 13;
constexpr int kMaxNeighbours = 26;
// Neighbours whose value span is at most this are not trained on; the gap is filled from the
// network as it stands.
constexpr double kFlatSpan = 0.001;
// Targets are scaled into [0.25, 0.75]: vmin maps to 0.25 and vmax to 0.75.
constexpr double kTargetSpan = 0.5;
constexpr double kTargetOffset = 0.25;
// Training stops after this many epochs; progress is reported once every kEpochsPerStep epochs.
constexpr int kMaxEpochs = 75000;
constexpr int kEpochsPerStep = 750;
// Training ends early only when the error has stopped changing by more than kErrorSettled and is
// at most kErrorGoal.
constexpr double kErrorSettled = 5e-9;
constexpr double kErrorGoal = 0.01;
// Filled values closer to zero than this are written as exactly 0.
constexpr double kZeroValue = 1e-6;

// What a write-back did to the point of a frame; a later pass only raises it.
constexpr std::uint8_t kNotWritten = 0, kAltered = 1, kCreated = 2;

// Where the last abort window of gap filling stood; -1 when none did.
int g_gapWindowX = -1;
int g_gapWindowY = -1;

// The coordinate of a position code (9 counts as y), or -1.
int PositionCoordinate(int code) {
  switch (code) {
    case quantity::kX:
      return 0;
    case quantity::kY:
    case quantity::kYOverX:
      return 1;
    case quantity::kZ:
      return 2;
    default:
      return -1;
  }
}

// Any coordinate other than 0 or 1 selects z.
float& CoordinateOf(ObjectBase& p, int coordinate) {
  return coordinate == 0 ? p.x : coordinate == 1 ? p.y : p.z;
}

// Indexes of the known values used for one gap, their smallest and largest index (t0, t1) and
// their value range.
struct Neighbours {
  std::vector<int> index;
  int t0 = 0, t1 = 0;
  float vmin = 0, vmax = 0;
};

// Up to 13 values below the gap at k (nearest first), then values above it up to L, 26 in all.
Neighbours CollectNeighbours(const float* a, int k, int last) {
  // The loop above reaches the value at last unless 26 values come first, so the index list is
  // never empty. Because the list starts nearest-first below the gap, t0 and t1 come from minmax
  // rather than from its ends.
  Neighbours n;
  for (int i = k - 1; i >= std::max(0, k - kNeighboursBelow); --i)
    if (a[i] != kMissingValue) n.index.push_back(i);
  for (int i = k + 1; i <= last && static_cast<int>(n.index.size()) < kMaxNeighbours; ++i)
    if (a[i] != kMissingValue) n.index.push_back(i);
  const auto [lo, hi] = std::minmax_element(n.index.begin(), n.index.end());
  n.t0 = *lo;
  n.t1 = *hi;
  n.vmin = n.vmax = a[n.index.front()];
  for (int i : n.index) {
    n.vmin = std::min(n.vmin, a[i]);
    n.vmax = std::max(n.vmax, a[i]);
  }
  return n;
}

// Frames are scaled to [0,1] by t0 and t1, values into the target band. Example: t0 10, t1 30, i
// 20 gives x 0.5; vmin 2, vmax 6, a[i] 4 gives y (2 × 0.5 / 4) + 0.25 = 0.5. It is only called
// when the span exceeds kFlatSpan, so there are two distinct values and t1 > t0.
void TrainOnNeighbours(const float* a, const Neighbours& n, GapProgress* progress) {
  std::vector<double> x, y;
  const double span = static_cast<double>(n.vmax) - n.vmin;
  for (int i : n.index) {
    x.push_back(static_cast<double>(i - n.t0) / (n.t1 - n.t0));
    y.push_back((a[i] - static_cast<double>(n.vmin)) * kTargetSpan / span + kTargetOffset);
  }
  const int count = static_cast<int>(x.size());
  double error = 1.0;
  for (int epoch = 1;; ++epoch) {
    const double previous = error;
    error = 2.0 * GapNetwork::Train(x.data(), y.data(), count, false);
    // Progress is reported at epochs 1, 751, 1501 and so on; a false answer from Step ends
    // training at once.
    if ((epoch - 1) % kEpochsPerStep == 0 && progress && !progress->Step(epoch, kMaxEpochs)) break;
    if (epoch > kMaxEpochs) break;
    if (std::fabs(previous - error) <= kErrorSettled && error <= kErrorGoal) break;
  }
}

// Fills from k up to the next known value, or to n. If all neighbours are equal, every frame gets
// their value. Otherwise the network's output, given twice the span, is shifted back up by vmin.
void FillGap(float* a, int k, int n, const Neighbours& nb) {
  const double span = static_cast<double>(nb.vmax) - nb.vmin;
  for (int i = k; i < n && a[i] == kMissingValue; ++i) {
    if (nb.vmax == nb.vmin) {
      a[i] = (nb.vmax + nb.vmin) * 0.5f;
      continue;
    }
    double value = GapNetwork::Evaluate(i, nb.t0, nb.t1, 2.0 * span) + nb.vmin;
    if (std::fabs(value) < kZeroValue) value = 0.0;
    a[i] = static_cast<float>(value);
  }
}

}  // namespace

// Smooths the code's array in place with a five-frame mean centred on frame j+2; any window
// containing a missing value is skipped. Example: 0,0,10,0,0,0 gives a[2] = 2, then a[3] =
// (0+2+0+0+0)/5 = 0.4. Returns false for fewer than five frames or when no window was complete.
bool AnlWinObjectSequence::LowPass(int code) {
  summary_.Drop();
  const auto slot = SeriesSlotOf(code);
  if (!slot) return false;
  // A series not computed yet is computed first; the const_cast then writes into the entry's own
  // array.
  if (!SelectArray(code)) GetStatistics(code);
  float* a = const_cast<float*>(SelectArray(code));
  const int n = FrameCount();
  if (!a || n < kLowPassWindow) return false;
  bool smoothed = false;
  // In place: each window already sees the smoothed values before its centre.
  for (int j = 0; j + kLowPassWindow <= n; ++j) {
    if (std::any_of(a + j, a + j + kLowPassWindow, [](float v) { return v == kMissingValue; }))
      continue;
    long double sum = 0.0L;
    for (int i = j; i < j + kLowPassWindow; ++i) sum += a[i];
    a[j + 2] = static_cast<float>(sum * kLowPassWeight);
    smoothed = true;
  }
  return smoothed;
}

// Fits to the sequence's points rather than to the series array, taking frame i+1's coordinate at
// t = i and skipping frames without a point or value. It reports kNoValuesToApproximate for a
// non-position code or no values, and kReducePolynomialOrder when FitPolynomial returns no fit.
// first and last bound the frames that had a value.
AnlWinObjectSequence::ApproximationPlan AnlWinObjectSequence::PlanApproximation(int code,
                                                                                int degree) const {
  ApproximationPlan plan;
  const int coordinate = PositionCoordinate(code);
  if (coordinate < 0) {
    plan.failure = analysis_ids::kNoValuesToApproximate;
    return plan;
  }
  const int n = FrameCount();
  std::vector<double> t, v;
  for (int i = 0; i < n; ++i) {
    bool hasPoint = false;
    const float value = PointCoordinate(i + 1, coordinate, hasPoint);
    if (!hasPoint || value == kMissingValue) continue;
    t.push_back(i);
    v.push_back(value);
  }
  if (t.empty()) {
    plan.failure = analysis_ids::kNoValuesToApproximate;
    return plan;
  }
  plan.fit = FitPolynomial(t, v, degree, n);
  if (!plan.fit) {
    plan.failure = analysis_ids::kReducePolynomialOrder;
    return plan;
  }
  plan.first = static_cast<int>(t.front());
  plan.last = static_cast<int>(t.back());
  return plan;
}

// Overwrites every frame from plan.first to plan.last with the fit, gaps included. Each fitted
// value is capped at the coordinate's largest position value; there is no lower cap.
void AnlWinObjectSequence::ApplyApproximation(int code, const ApproximationPlan& plan) {
  summary_.Drop();
  const int coordinate = PositionCoordinate(code);
  if (coordinate < 0 || !plan.fit) return;
  if (!positionRequested_[coordinate]) GetStatistics(coordinate * 3);
  float* a = Position(coordinate).data();
  const double max = range_.position[coordinate][1];
  for (int i = plan.first; i <= plan.last; ++i)
    a[i] = static_cast<float>(std::min(plan.fit->Evaluate(i), max));
}

// Plans first and applies only on success, so a failed fit reports the error and leaves the series
// untouched.
bool AnlWinObjectSequence::Approximate(int code, int degree) {
  summary_.Drop();
  if (PositionCoordinate(code) < 0) return false;
  const ApproximationPlan plan = PlanApproximation(code, degree);
  if (plan.failure) {
    ErrorMessage(analysis_ids::kApproximationFailure, plan.failure);
    return false;
  }
  ApplyApproximation(code, plan);
  return true;
}

// Always returns true. Fewer than four values, or no gap before the last value, leaves the array
// as it is. Gaps before the first value and after the last value are never filled.
bool AnlWinObjectSequence::InterpolateGaps(int code, const std::string& coordinateName,
                                           GapProgress* progress, bool resetPosition) {
  summary_.Drop();
  // resetPosition forgets where the last progress window stood.
  if (resetPosition) g_gapWindowX = g_gapWindowY = -1;
  const int coordinate = PositionCoordinate(code);
  if (coordinate < 0) return true;
  if (!positionRequested_[coordinate]) GetStatistics(coordinate * 3);
  float* a = Position(coordinate).data();
  const int n = FrameCount();
  int count = 0, last = -1;
  for (int i = 0; i < n; ++i)
    if (a[i] != kMissingValue) ++count, last = i;
  if (count < kMinValuesToInterpolate) return true;

  int k = 0;
  while (k < n && a[k] == kMissingValue) ++k;
  while (k < n && a[k] != kMissingValue) ++k;
  if (k > last) return true;  // no gap before the last value
  // k first skips leading gaps, then the first run of values, and then steps back onto that run's
  // last value. Example: M,1,2,M,M,5 (last 5) gives k 3, then 2. Index 2 is skipped as a value;
  // index 3 starts gap 1 and FillGap fills 3 and 4. Index 4 is then a value, so each gap is
  // counted once.
  --k;

  int gap = 0;
  for (; k <= last; ++k) {
    // Every index visited draws fresh weights, whether a gap starts there or not.
    GapNetwork::Train(nullptr, nullptr, 0, true);
    if (a[k] != kMissingValue) continue;
    ++gap;
    if (progress)
      progress->Open(
          platform::FormatString(analysis_ids::kGapCaption, coordinateName, gap, sequence_->name),
          g_gapWindowX, g_gapWindowY);
    const Neighbours nb = CollectNeighbours(a, k, last);
    if (std::fabs(static_cast<double>(nb.vmax) - nb.vmin) > kFlatSpan)
      TrainOnNeighbours(a, nb, progress);
    FillGap(a, k, n, nb);
    if (progress) std::tie(g_gapWindowX, g_gapWindowY) = progress->Close();
  }
  return true;
}

// Ends the program for a code that is not a position. Otherwise it writes the coordinate's array
// into the points from the first to the last value, recording in written_ what happened to each
// frame.
void AnlWinObjectSequence::WerteZurueckschreiben(int code) {
  const int coordinate = PositionCoordinate(code);
  if (coordinate < 0) {
    ErrorMessage(analysis_ids::kDisplayFailure, analysis_ids::kUndefinedCondition,
                 "WerteZurueckschreiben");
    std::exit(1);
  }
  GetStatistics(coordinate * 3);
  const float* a = Position(coordinate).data();
  const int n = FrameCount();
  int first = 0, last = n - 1;
  while (first < n && a[first] == kMissingValue) ++first;
  while (last >= first && a[last] == kMissingValue) --last;
  if (written_.size() < static_cast<std::size_t>(n)) AllocateSeries(written_, n, kNotWritten);
  // Every frame from the first to the last value: values after a gap that stayed open must reach
  // the points too. Only a changed value counts: the views keep the points of every other one.
  for (int i = first; i <= last; ++i) {
    if (ObjectBase* p = sequence_->ItemAt(i + 1)) {
      float& value = CoordinateOf(*p, coordinate);
      // Compares bit patterns, so only a value whose bits changed is written; an existing point
      // also takes a kMissingValue from the array.
      if (std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(a[i])) continue;
      value = a[i];
      written_[i] = std::max(written_[i], kAltered);
    } else if (a[i] != kMissingValue) {
      // A frame without a point gets a new point whose other two coordinates are missing; it is
      // marked in hasPoint_ and written_ only when AddObject accepts it.
      auto point = std::make_unique<ObjectBase>(i + 1, kMissingValue, kMissingValue, kMissingValue);
      CoordinateOf(*point, coordinate) = a[i];
      if (sequence_->AddObject(std::move(point))) {
        hasPoint_[i] = 1;
        written_[i] = kCreated;
      }
    }
  }
}

// Lists every frame touched since the last call, with frame number i+1 and whether its point was
// created. It then clears written_, so the next call reports only later writes.
std::vector<WrittenWorldPoint> AnlWinObjectSequence::TakeWrittenPoints() {
  std::vector<WrittenWorldPoint> points;
  for (std::size_t i = 0; i < written_.size(); ++i)
    if (written_[i] != kNotWritten)
      points.push_back({sequence_, static_cast<int>(i) + 1, written_[i] == kCreated});
  written_.clear();
  return points;
}
