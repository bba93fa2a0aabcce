#include "objects/matchsample.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

namespace match {
namespace {

// One row alone: what the four rows side by side give each of their pixels.
void SampleRow(const Patch& img, int x0, int x1, float X, float Y, float dX, float dY, float* out,
               std::size_t plane) {
  for (int k = 0; k < img.planes; ++k) {
    const float* src = img.Plane(k);
    float* o = out + k * plane;
    float x = X, y = Y;
    for (int i = x0; i < x1; ++i, x += dX, y += dY) {
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      const float fx = x - ix, fy = y - iy;
      const float* r0 = src + static_cast<std::size_t>(iy) * img.width + ix;
      const float* r1 = r0 + img.width;
      o[i] = (1 - fy) * (r0[0] + fx * (r0[1] - r0[0])) + fy * (r1[0] + fx * (r1[1] - r1[0]));
    }
  }
}

// The two neighbours across at each lane's index, lane by lane: (r[0] of each, r[1] of each).
struct Neighbours {
  __m128 left, right;
};
Neighbours NeighboursAt(const float* src, const int (&at)[4]) {
  const auto pair = [&](int lane) { return reinterpret_cast<const __m64*>(src + at[lane]); };
  const __m128 low = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(0)), pair(1));
  const __m128 high = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(2)), pair(3));
  return {_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)),
          _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))};
}

// Rows y .. y + 3, lane j row y + j, step i the pixel i after each row's first. The lanes' points
// are carried along as each row's is; where the rows' spans differ (Ragged), a lane past its
// row's end reads the image's first pixels and writes nothing.
template <bool Ragged>
void SampleFourRows(const Patch& img, const Spans& spans, int y, const float* startX,
                    const float* startY, float dX, float dY, int tw, float* out,
                    std::size_t plane) {
  int first[4], length[4], longest = 0;
  for (int j = 0; j < 4; ++j) {
    first[j] = spans[y + j].first;
    length[j] = std::max(0, spans[y + j].second - first[j]);
    longest = std::max(longest, length[j]);
  }
  __m128 X = _mm_loadu_ps(startX + y), Y = _mm_loadu_ps(startY + y);
  const __m128 stepX = _mm_set1_ps(dX), stepY = _mm_set1_ps(dY);
  const __m128 one = _mm_set1_ps(1.0f), width = _mm_set1_ps(static_cast<float>(img.width));
  const __m128i lengths = _mm_loadu_si128(reinterpret_cast<const __m128i*>(length));
  for (int i = 0; i < longest; ++i, X = _mm_add_ps(X, stepX), Y = _mm_add_ps(Y, stepY)) {
    const __m128i ix = _mm_cvttps_epi32(X), iy = _mm_cvttps_epi32(Y);
    const __m128 fx = _mm_sub_ps(X, _mm_cvtepi32_ps(ix)), fy = _mm_sub_ps(Y, _mm_cvtepi32_ps(iy));
    // iy * width + ix, exact in floats below 2^24 (the caller's condition).
    const __m128 index = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(iy), width), _mm_cvtepi32_ps(ix));
    __m128i atLanes = _mm_cvttps_epi32(index);
    if (Ragged) atLanes = _mm_and_si128(atLanes, _mm_cmpgt_epi32(lengths, _mm_set1_epi32(i)));
    alignas(16) int at[4], below[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), atLanes);
    for (int j = 0; j < 4; ++j) below[j] = at[j] + img.width;
    const __m128 upper = _mm_sub_ps(one, fy);
    for (int k = 0; k < img.planes; ++k) {
      const float* src = img.Plane(k);
      const Neighbours r0 = NeighboursAt(src, at), r1 = NeighboursAt(src, below);
      const __m128 top = _mm_add_ps(r0.left, _mm_mul_ps(fx, _mm_sub_ps(r0.right, r0.left)));
      const __m128 bottom = _mm_add_ps(r1.left, _mm_mul_ps(fx, _mm_sub_ps(r1.right, r1.left)));
      alignas(16) float sample[4];
      _mm_store_ps(sample, _mm_add_ps(_mm_mul_ps(upper, top), _mm_mul_ps(fy, bottom)));
      float* o = out + k * plane + static_cast<std::size_t>(y) * tw;
      for (int j = 0; j < 4; ++j)
        if (!Ragged || i < length[j])
          o[static_cast<std::size_t>(j) * tw + first[j] + i] = sample[j];
    }
  }
}

}  // namespace

void SampleTurned(const Patch& img, const Spans& spans, const float* startX, const float* startY,
                  float dX, float dY, int tw, float* out) {
  const int th = static_cast<int>(spans.size());
  const std::size_t plane = static_cast<std::size_t>(tw) * th;
  // Side by side the pixel's index is taken in floats: exact below 2^24 pixels.
  const bool fourAtOnce = static_cast<double>(img.width) * img.height < (1 << 24);
  int y = 0;
  if (fourAtOnce)
    for (; y + 4 <= th; y += 4) {
      const bool ragged = std::any_of(spans.begin() + y + 1, spans.begin() + y + 4,
                                      [&](const auto& s) { return s != spans[y]; });
      (ragged ? SampleFourRows<true> : SampleFourRows<false>)(img, spans, y, startX, startY, dX, dY,
                                                              tw, out, plane);
    }
  for (; y < th; ++y)
    SampleRow(img, spans[y].first, spans[y].second, startX[y], startY[y], dX, dY,
              out + static_cast<std::size_t>(y) * tw, plane);
}

}  // namespace match
