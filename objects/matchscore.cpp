/*
 * Scores a template against an image at a run of whole-pixel positions along one row. The score is
 * either minus the sum of squared differences or the zero-mean normalised cross-correlation. Each
 * public entry cuts the run into chunks of up to five positions and hands each chunk to a kernel
 * instantiated for that many positions. Every position then keeps its float sums in its own SSE
 * registers, built in the same lane order whatever the chunk size. The block entry scores up to
 * five rows of such a run at once. Where template rows share a span, it reuses each image row's
 * template-independent sums across the template rows that read it.
 */
#include "objects/matchscore.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace match {
namespace {

// Positions summed side by side: the five of a row of the fine levels' search at once.
constexpr int kSideBySide = 5;

// The lanes of a row's sum: (0 + 2) and (1 + 3).
struct Pairs {
  float even, odd;
};
// Adds the high half of v onto the low half, so lane 0 becomes v0 + v2 and lane 1 becomes v1 + v3:
// the two pair sums the row order needs before the final addition.
Pairs PairsOf(__m128 v) {
  float lanes[4];
  _mm_storeu_ps(lanes, _mm_add_ps(v, _mm_movehl_ps(v, v)));
  return {lanes[0], lanes[1]};
}
// Reduces the four lanes as the two pair sums added together. Ssd's tail splits this step so that
// it can slip its first leftover pixels into the pairs.
float RowSum(__m128 v) {
  const Pairs p = PairsOf(v);
  return p.odd + p.even;
}

// Scores P neighbouring positions, (ox + q, oy) for q < P, and each load of four template pixels
// serves all of them. Only pixels inside a row's span count. Sums are float per row and double
// across rows and planes, and they are negated at the end so a better match scores higher.
template <int P>
void Ssd(const ScoredTemplate& t, const Patch& image, int ox, int oy, double* out) {
  const Patch& tmpl = *t.pixels;
  const int tw = tmpl.width, th = tmpl.height;
  double acc[P] = {};
  for (int k = 0; k < tmpl.planes; ++k) {
    const float* tp = tmpl.Plane(k);
    const float* ip = image.Plane(k) + static_cast<std::size_t>(oy) * image.width + ox;
    for (int y = 0; y < th; ++y) {
      const int x0 = (*t.spans)[y].first, x1 = (*t.spans)[y].second;
      if (x0 >= x1) continue;
      const float* a = ip + static_cast<std::size_t>(y) * image.width;
      const float* b = tp + static_cast<std::size_t>(y) * tw;
      __m128 v[P];
      for (int q = 0; q < P; ++q) v[q] = _mm_setzero_ps();
      int x = x0;
      // Takes whole groups of four from the span's start, with lane j of v[q] gathering pixels x0
      // + 4 i + j. For a span of 0..7 this covers pixels 0..3 and leaves three.
      for (; x + 4 <= x1; x += 4) {
        const __m128 bt = _mm_loadu_ps(b + x);
        for (int q = 0; q < P; ++q) {
          const __m128 d = _mm_sub_ps(_mm_loadu_ps(a + q + x), bt);
          v[q] = _mm_add_ps(v[q], _mm_mul_ps(d, d));
        }
      }
      const int rest = x1 - x;
      for (int q = 0; q < P; ++q) {
        auto square = [&](int i) {
          const float d = a[q + i] - b[i];
          return d * d;
        };
        float row;
        // With two or three pixels left, the first goes onto the even pair and the second onto the
        // odd pair before the pairs are added. For a span of 0..7: even = (l0 + l2) + sq(4), odd =
        // (l1 + l3) + sq(5), row = odd + even + sq(6).
        if (rest >= 2) {
          const Pairs p = PairsOf(v[q]);
          const float even = p.even + square(x), odd = p.odd + square(x + 1);
          row = odd + even;
          if (rest == 3) row += square(x + 2);
        } else {
          row = RowSum(v[q]);
          if (rest == 1) row += square(x);
        }
        acc[q] += row;
      }
    }
  }
  for (int q = 0; q < P; ++q) out[q] = -acc[q];
}

// Zero-mean normalised cross-correlation at P neighbouring positions. The template side is already
// centred, so the product sum needs no image mean. The image's variance over the mask comes from
// its sum and sum of squares per plane, as squares - sum * sum / count. The score is cross /
// sqrt(centredSquares * variance), or -1 when that root is at most 1e-9, as over a flat patch.
template <int P>
void Cross(const ScoredTemplate& t, const Patch& image, int ox, int oy, double* out) {
  const Patch& tmpl = *t.pixels;
  const int tw = tmpl.width, th = tmpl.height;
  double cross[P] = {}, variance[P] = {};
  for (int k = 0; k < tmpl.planes; ++k) {
    const float* tp = t.centred + static_cast<std::size_t>(k) * tw * th;
    const float* ip = image.Plane(k) + static_cast<std::size_t>(oy) * image.width + ox;
    // Sum and squares restart for each plane, since each plane has its own mean; cross and
    // variance run on across all planes.
    double sum[P] = {}, squares[P] = {};
    for (int y = 0; y < th; ++y) {
      const int x0 = (*t.spans)[y].first, x1 = (*t.spans)[y].second;
      if (x0 >= x1) continue;
      const float* a = ip + static_cast<std::size_t>(y) * image.width;
      const float* b = tp + static_cast<std::size_t>(y) * tw;
      __m128 vc[P], vs[P], vq[P];
      for (int q = 0; q < P; ++q) vc[q] = vs[q] = vq[q] = _mm_setzero_ps();
      int x = x0;
      for (; x + 4 <= x1; x += 4) {
        const __m128 bt = _mm_loadu_ps(b + x);
        for (int q = 0; q < P; ++q) {
          const __m128 at = _mm_loadu_ps(a + q + x);
          vc[q] = _mm_add_ps(vc[q], _mm_mul_ps(at, bt));
          vs[q] = _mm_add_ps(vs[q], at);
          vq[q] = _mm_add_ps(vq[q], _mm_mul_ps(at, at));
        }
      }
      for (int q = 0; q < P; ++q) {
        float rc = RowSum(vc[q]), rs = RowSum(vs[q]), rq = RowSum(vq[q]);
        for (int i = x; i < x1; ++i) {
          const float av = a[q + i];
          rc += av * b[i];
          rs += av;
          rq += av * av;
        }
        cross[q] += rc;
        sum[q] += rs;
        squares[q] += rq;
      }
    }
    // max(count, 1) keeps an empty mask from dividing by zero.
    for (int q = 0; q < P; ++q) variance[q] += squares[q] - sum[q] * sum[q] / std::max(t.count, 1);
  }
  for (int q = 0; q < P; ++q) {
    const double denominator = std::sqrt(t.centredSquares * variance[q]);
    out[q] = denominator > 1e-9 ? cross[q] / denominator : -1.0;
  }
}

// The sum and the sum of squares of a row's pixels under one span of the template, at P
// positions side by side, in the order Cross takes them.
template <int P>
struct WindowSums {
  // A row of -1 matches no image row, so the first use of a slot always takes the sums.
  int row = -1, x0 = 0, x1 = 0;  // the row and the span they were taken over
  float sum[P], squares[P];

  // Records which row and span the sums belong to, then sums the row at P positions in Cross's
  // order: four lanes over the whole groups, RowSum, then the leftover pixels one by one.
  void Take(int at, const float* a, int first, int last) {
    row = at;
    x0 = first;
    x1 = last;
    __m128 vs[P], vq[P];
    for (int q = 0; q < P; ++q) vs[q] = vq[q] = _mm_setzero_ps();
    int x = first;
    for (; x + 4 <= last; x += 4)
      for (int q = 0; q < P; ++q) {
        const __m128 at = _mm_loadu_ps(a + q + x);
        vs[q] = _mm_add_ps(vs[q], at);
        vq[q] = _mm_add_ps(vq[q], _mm_mul_ps(at, at));
      }
    for (int q = 0; q < P; ++q) {
      float rs = RowSum(vs[q]), rq = RowSum(vq[q]);
      for (int i = x; i < last; ++i) {
        const float av = a[q + i];
        rs += av;
        rq += av * av;
      }
      sum[q] = rs;
      squares[q] = rq;
    }
  }
};

// Cross at P positions of each of `rows` rows. An image row lies under `rows` template rows of
// the block's positions: its window sums, which do not depend on the template, are taken once
// for all of them where the template rows share their span (every row of a rectangle does).
// Every position's sums are the ones Cross takes, in its order.
template <int P>
void CrossBlock(const ScoredTemplate& t, const Patch& image, int ox, int oy, int rows,
                double* out) {
  const Patch& tmpl = *t.pixels;
  const int tw = tmpl.width, th = tmpl.height;
  // The arrays are sized for kSideBySide block rows; CrossScoresBlock passes rows only up to that.
  double cross[kSideBySide][P] = {}, variance[kSideBySide][P] = {};
  for (int k = 0; k < tmpl.planes; ++k) {
    const float* tp = t.centred + static_cast<std::size_t>(k) * tw * th;
    const float* ip = image.Plane(k) + static_cast<std::size_t>(oy) * image.width + ox;
    double sum[kSideBySide][P] = {}, squares[kSideBySide][P] = {};
    // Image row d (from the block's top) is read by template rows d - rows + 1 .. d: the last
    // `rows` image rows' sums are kept, row d in slot d % rows.
    WindowSums<P> kept[kSideBySide];
    for (int y = 0; y < th; ++y) {
      const int x0 = (*t.spans)[y].first, x1 = (*t.spans)[y].second;
      if (x0 >= x1) continue;
      const float* b = tp + static_cast<std::size_t>(y) * tw;
      // Block row j places template row y over image row y + j. The product sum is taken anew for
      // each j, because only the image side's sums can be shared.
      for (int j = 0; j < rows; ++j) {
        const float* a = ip + static_cast<std::size_t>(y + j) * image.width;
        __m128 vc[P];
        for (int q = 0; q < P; ++q) vc[q] = _mm_setzero_ps();
        int x = x0;
        for (; x + 4 <= x1; x += 4) {
          const __m128 bt = _mm_loadu_ps(b + x);
          for (int q = 0; q < P; ++q)
            vc[q] = _mm_add_ps(vc[q], _mm_mul_ps(_mm_loadu_ps(a + q + x), bt));
        }
        // Uses slot (y + j) % rows. With rows = 3 and y = 4, image rows 4, 5 and 6 sit in slots 1,
        // 2 and 0; at y = 5, rows 5 and 6 are found again if the span matches, and row 7 replaces
        // row 4 in slot 1. A skipped template row or a changed span only forces a fresh Take.
        WindowSums<P>& w = kept[(y + j) % rows];
        if (w.row != y + j || w.x0 != x0 || w.x1 != x1) w.Take(y + j, a, x0, x1);
        for (int q = 0; q < P; ++q) {
          float rc = RowSum(vc[q]);
          for (int i = x; i < x1; ++i) rc += a[q + i] * b[i];
          cross[j][q] += rc;
          sum[j][q] += w.sum[q];
          squares[j][q] += w.squares[q];
        }
      }
    }
    for (int j = 0; j < rows; ++j)
      for (int q = 0; q < P; ++q)
        variance[j][q] += squares[j][q] - sum[j][q] * sum[j][q] / std::max(t.count, 1);
  }
  for (int j = 0; j < rows; ++j)
    for (int q = 0; q < P; ++q) {
      const double denominator = std::sqrt(t.centredSquares * variance[j][q]);
      out[j * P + q] = denominator > 1e-9 ? cross[j][q] / denominator : -1.0;
    }
}

using Kernel = void (*)(const ScoredTemplate&, const Patch&, int, int, double*);

// Cuts count positions into chunks of five plus a tail. With count = 12 it runs kernels[4] at ox
// and at ox + 5, then kernels[1] at ox + 10 for the last two. A count of zero or less runs
// nothing.
void Run(const Kernel (&kernels)[kSideBySide], const ScoredTemplate& t, const Patch& image, int ox,
         int oy, int count, double* out) {
  for (int i = 0; i < count; i += kSideBySide) {
    const int n = std::min(kSideBySide, count - i);
    kernels[n - 1](t, image, ox + i, oy, out + i);
  }
}

}  // namespace

void SsdScores(const ScoredTemplate& t, const Patch& image, int ox, int oy, int count,
               double* out) {
  static constexpr Kernel kernels[kSideBySide] = {&Ssd<1>, &Ssd<2>, &Ssd<3>, &Ssd<4>, &Ssd<5>};
  Run(kernels, t, image, ox, oy, count, out);
}

void CrossScores(const ScoredTemplate& t, const Patch& image, int ox, int oy, int count,
                 double* out) {
  static constexpr Kernel kernels[kSideBySide] = {&Cross<1>, &Cross<2>, &Cross<3>, &Cross<4>,
                                                  &Cross<5>};
  Run(kernels, t, image, ox, oy, count, out);
}

void CrossScoresBlock(const ScoredTemplate& t, const Patch& image, int ox, int oy, int count,
                      int rows, double* out) {
  using Block = void (*)(const ScoredTemplate&, const Patch&, int, int, int, double*);
  static constexpr Block blocks[kSideBySide] = {&CrossBlock<1>, &CrossBlock<2>, &CrossBlock<3>,
                                                &CrossBlock<4>, &CrossBlock<5>};
  if (count < 1 || rows < 1) return;
  // Larger blocks fall back to one CrossScores call per row, which gives the same values.
  if (count > kSideBySide || rows > kSideBySide) {
    for (int j = 0; j < rows; ++j) CrossScores(t, image, ox, oy + j, count, out + j * count);
    return;
  }
  blocks[count - 1](t, image, ox, oy, rows, out);
}

}  // namespace match
