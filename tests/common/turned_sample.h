#pragma once

// The turned template's samples as a row taken alone gives them: its point carried along in
// floats, one addition per pixel. What the alignment's sampling is compared with, in the tests
// and in the benchmark that times it.

#include <cstddef>

#include "objects/match.h"
#include "objects/matchalign.h"

namespace testutil {

// Writes the spans' pixels of out (tw x spans.size() floats per plane).
inline void SampleRowByRow(const match::Patch& img, const match::Spans& spans, const float* startX,
                           const float* startY, float dX, float dY, int tw, float* out) {
  const std::size_t plane = static_cast<std::size_t>(tw) * spans.size();
  for (int k = 0; k < img.planes; ++k)
    for (std::size_t y = 0; y < spans.size(); ++y) {
      float X = startX[y], Y = startY[y];
      for (int x = spans[y].first; x < spans[y].second; ++x, X += dX, Y += dY) {
        const int ix = static_cast<int>(X), iy = static_cast<int>(Y);
        const float fx = X - ix, fy = Y - iy;
        const float* r0 = img.Plane(k) + static_cast<std::size_t>(iy) * img.width + ix;
        const float* r1 = r0 + img.width;
        out[k * plane + y * tw + x] =
            (1 - fy) * (r0[0] + fx * (r0[1] - r0[0])) + fy * (r1[0] + fx * (r1[1] - r1[0]));
      }
    }
}

}  // namespace testutil
