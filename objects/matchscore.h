#pragma once

// The whole-pixel scores of the matching search, several positions of one row at a time.
//
// Each position's sums are taken in one fixed order, the order the tracked points have always
// been computed in: per template row, four float lanes over the row's whole groups of four pixels
// (lane j the pixels 4 i + j), the lanes added as (0 + 2) + (1 + 3), then the rest of the row one
// pixel at a time (for SSD, with two or three left, the first two go onto the two lane sums
// before those are added); the rows' sums are added in doubles, row after row, plane after
// plane. The positions of a row are summed side by side: their sums do not wait for one another.
// This file is compiled without reordering float arithmetic, so the order written is the order
// taken.

#include "objects/match.h"
#include "objects/matchalign.h"

namespace match {

// The template as the scores read it; centred (the template less each plane's mean over the
// mask) and centredSquares are for the correlation methods only.
struct ScoredTemplate {
  const Patch* pixels = nullptr;
  const Spans* spans = nullptr;
  const float* centred = nullptr;
  double centredSquares = 0;
  int count = 0;  // pixels of the mask
};

// Minus the sum of squared differences of the template with its top left corner at
// (ox + i, oy), for i < count, into out[i].
void SsdScores(const ScoredTemplate& t, const Patch& image, int ox, int oy, int count, double* out);
// The zero-mean normalised cross-correlation (-1 where the image is flat) at the same positions.
void CrossScores(const ScoredTemplate& t, const Patch& image, int ox, int oy, int count,
                 double* out);

// The same at count positions of each of rows rows from (ox, oy), row after row into
// out[row * count + i]: the values CrossScores gives them, found in less time for a small block
// (the search around a candidate).
void CrossScoresBlock(const ScoredTemplate& t, const Patch& image, int ox, int oy, int count,
                      int rows, double* out);

}  // namespace match
