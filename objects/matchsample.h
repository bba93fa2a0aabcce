#pragma once

// Bilinear sampling of an image under a turned or scaled template, the alignment's inner loop.
//
// Along a template row the sampled point moves by (dX, dY) per pixel; it is carried along in
// floats from the row's start, one addition per pixel, and every sample is
//   (1 - fy) * (r0[0] + fx * (r0[1] - r0[0])) + fy * (r1[0] + fx * (r1[1] - r1[0]))
// with the point's whole part truncated and fx, fy what is left. Rows are sampled four at a time
// side by side; each sample is the same float as the row taken alone gives. This file is
// compiled without reordering float arithmetic, so the order written is the order taken.

#include "objects/match.h"
#include "objects/matchalign.h"

namespace match {

// Samples every plane of img under the rows of spans (a template tw pixels wide): row y's first
// pixel at (startX[y], startY[y]), the next (dX, dY) further. out holds tw x spans.size() floats
// per plane; only the spans' pixels are written. The caller has checked that every row's points
// lie inside the image, one pixel short of its right and bottom edges.
void SampleTurned(const Patch& img, const Spans& spans, const float* startX, const float* startY,
                  float dX, float dY, int tw, float* out);

}  // namespace match
