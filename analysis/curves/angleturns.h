#pragma once

// Angle series run from 0 to 2 pi radians (a full turn), so an angle passing 0/360 degrees jumps
// by a whole turn from one frame to the next although it moved a few degrees. Between two
// neighbouring values a step of more than half a turn is taken as such a wrap: the angle moved
// the short way round. Its rate is taken of the continuous angle, and its drawn curve is not
// joined across the wrap.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "base/unitsorigin.h"

inline constexpr double kFullTurn = 2.0 * std::numbers::pi;
inline constexpr double kHalfTurn = std::numbers::pi;

// The step from one angle to the next is a wrap.
inline bool IsAngleWrap(double from, double to) { return std::fabs(to - from) > kHalfTurn; }

// Adds or takes off whole turns from the values for which defined(i) holds, so that no step
// between one defined value and the next exceeds half a turn; the first defined value stays as it
// is, and a series without a wrap is not changed at all. The running count of turns is exact; the
// values are stored as floats.
template <class Defined>
void UnwrapAngles(float* values, int n, Defined defined) {
  double turns = 0.0;
  bool havePrevious = false;
  float previous = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (!defined(i)) continue;
    const float raw = values[i];
    if (havePrevious && IsAngleWrap(previous, raw)) turns += raw > previous ? -1.0 : 1.0;
    havePrevious = true;
    previous = raw;
    if (turns != 0.0) values[i] = static_cast<float>(raw + turns * kFullTurn);
  }
}

// The indices i in 1..n-1, ascending, at which values i - 1 and i both hold a value (not the
// missing value) and wrap: the drawn curve breaks between them.
inline std::vector<std::int32_t> AngleWraps(const float* values, int n) {
  std::vector<std::int32_t> wraps;
  for (int i = 1; i < n; ++i)
    if (values[i - 1] != kMissingValue && values[i] != kMissingValue &&
        IsAngleWrap(values[i - 1], values[i]))
      wraps.push_back(i);
  return wraps;
}
