#pragma once

// How far a read of a frame under way has come: the pictures decoded so far on the way to the
// frame, of those the run from its key frame (or from where the decoder stood) has to decode.

#include <algorithm>

namespace platform {

struct ReadingProgress {
  int done = 0;
  int total = 0;  // 0: no read under way, or its distance is not known yet

  bool Known() const { return total > 0; }
  // 0 to 100; 0 while unknown.
  int Percent() const {
    return Known() ? static_cast<int>(std::clamp(100LL * done / total, 0LL, 100LL)) : 0;
  }
  // How far as a fraction, for comparing reads of different lengths.
  double Fraction() const { return Known() ? static_cast<double>(done) / total : 0.0; }
};

}  // namespace platform
