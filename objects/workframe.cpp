#include "objects/workframe.h"

#include <tmmintrin.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <new>

#include "sequences/dib.h"

namespace {

// The grey value of a pixel, 0.3 R + 0.59 G + 0.11 B + 0.4 truncated, with the products looked
// up: the same sums as computed one by one.
const std::array<std::array<double, 256>, 3>& Weighted() {
  static const auto weighted = [] {
    std::array<std::array<double, 256>, 3> w{};
    for (int v = 0; v < 256; ++v) w[0][v] = 0.3 * v, w[1][v] = 0.59 * v, w[2][v] = 0.11 * v;
    return w;
  }();
  return weighted;
}

// The grey level of a pixel whose exact sum in hundredths of a level, 30 R + 59 G + 11 B + 40,
// is a whole multiple of 100: the doubles' sum of Weighted may lie just below that level.
std::uint8_t GreyOnLevel(const std::uint8_t* bgr) {
  const auto& weighted = Weighted();
  return static_cast<std::uint8_t>(weighted[0][bgr[2]] + weighted[1][bgr[1]] + weighted[2][bgr[0]] +
                                   0.4);
}

// Wherever that sum is no whole multiple of 100, the doubles' sum lies within 1e-12 of it, and the
// grey level is the sum divided by 100, truncated: integers give it, many pixels at a time. The
// division of a sum up to 25540 by 100 is a multiplication by 5243 / 2^19.
constexpr int kDivisor = 5243, kDivisorShift = 19;

#define ZORVAT_SSSE3 __attribute__((target("ssse3")))

// Bytes of three loads picked by three shuffles (0x80: none).
ZORVAT_SSSE3 inline __m128i Gather(__m128i a, __m128i b, __m128i c, __m128i fromA, __m128i fromB,
                                   __m128i fromC) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, fromA), _mm_shuffle_epi8(b, fromB)),
                      _mm_shuffle_epi8(c, fromC));
}

// The grey levels of eight pixels' 16-bit channels; onLevel marks the sums that are multiples
// of 100.
ZORVAT_SSSE3 inline __m128i LevelsOf(__m128i red, __m128i green, __m128i blue, __m128i& onLevel) {
  const __m128i sum =
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(red, _mm_set1_epi16(30)),
                                  _mm_mullo_epi16(green, _mm_set1_epi16(59))),
                    _mm_add_epi16(_mm_mullo_epi16(blue, _mm_set1_epi16(11)), _mm_set1_epi16(40)));
  const __m128i level =
      _mm_srli_epi16(_mm_mulhi_epu16(sum, _mm_set1_epi16(kDivisor)), kDivisorShift - 16);
  onLevel = _mm_cmpeq_epi16(sum, _mm_mullo_epi16(level, _mm_set1_epi16(100)));
  return level;
}

// Sixteen pixels: their grey levels, and a bit for each pixel whose sum is a multiple of 100.
ZORVAT_SSSE3 int GreySixteen(const std::uint8_t* bgr, std::uint8_t* out) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 32));
  // Channel k of pixel i is byte 3 i + k of the 48.
  constexpr char z = static_cast<char>(0x80);
  const __m128i blue =
      Gather(a, b, c, _mm_setr_epi8(0, 3, 6, 9, 12, 15, z, z, z, z, z, z, z, z, z, z),
             _mm_setr_epi8(z, z, z, z, z, z, 2, 5, 8, 11, 14, z, z, z, z, z),
             _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 1, 4, 7, 10, 13));
  const __m128i green =
      Gather(a, b, c, _mm_setr_epi8(1, 4, 7, 10, 13, z, z, z, z, z, z, z, z, z, z, z),
             _mm_setr_epi8(z, z, z, z, z, 0, 3, 6, 9, 12, 15, z, z, z, z, z),
             _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 2, 5, 8, 11, 14));
  const __m128i red =
      Gather(a, b, c, _mm_setr_epi8(2, 5, 8, 11, 14, z, z, z, z, z, z, z, z, z, z, z),
             _mm_setr_epi8(z, z, z, z, z, 1, 4, 7, 10, 13, z, z, z, z, z, z),
             _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 3, 6, 9, 12, 15));
  const __m128i zero = _mm_setzero_si128();
  __m128i onLow, onHigh;
  const __m128i low = LevelsOf(_mm_unpacklo_epi8(red, zero), _mm_unpacklo_epi8(green, zero),
                               _mm_unpacklo_epi8(blue, zero), onLow);
  const __m128i high = LevelsOf(_mm_unpackhi_epi8(red, zero), _mm_unpackhi_epi8(green, zero),
                                _mm_unpackhi_epi8(blue, zero), onHigh);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
  return _mm_movemask_epi8(_mm_packs_epi16(onLow, onHigh));
}

// Grey levels of a row of n blue-green-red pixels, the very values of the sums of Weighted.
void GreyRow(const std::uint8_t* bgr, std::uint8_t* out, int n) {
  static const bool sixteen = __builtin_cpu_supports("ssse3");
  int x = 0;
  if (sixteen) {
    for (; x + 16 <= n; x += 16)
      for (int onLevel = GreySixteen(bgr + 3 * x, out + x); onLevel; onLevel &= onLevel - 1) {
        const int i = x + __builtin_ctz(static_cast<unsigned>(onLevel));
        out[i] = GreyOnLevel(bgr + 3 * i);
      }
  }
  for (; x < n; ++x) {
    const std::uint8_t* p = bgr + 3 * x;
    const int sum = 30 * p[2] + 59 * p[1] + 11 * p[0] + 40;
    const int level = (sum * kDivisor) >> kDivisorShift;
    out[x] = sum == 100 * level ? GreyOnLevel(p) : static_cast<std::uint8_t>(level);
  }
}

}  // namespace

bool WorkFrame::Allocate(int width, int height) {
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  const std::size_t tiles = static_cast<std::size_t>((width + kTileWidth - 1) / kTileWidth) *
                            ((height + kTileHeight - 1) / kTileHeight);
  pixels_.reset(new (std::nothrow) std::uint8_t[size]);
  const bool claims = made_.Allocate(tiles);
  capacity_ = pixels_ ? size : 0;
  number_ = 0;
  bitmap_ = nullptr;
  return pixels_ && claims;
}

void WorkFrame::Attach(const CDIB& bitmap, int number, bool grey, const GammaSettings* gamma) {
  const int bits = bitmap.BitCount();
  assert((bits == 8 || bits == 24) && "BitCount == 8 || BitCount == 24");
  width_ = bitmap.Width();
  height_ = bitmap.Height();
  grey_ = bits == 24 && grey;
  planes_ = bits == 24 && !grey ? 3 : 1;
  // The shown image corrects every colour through its tables unless all factors are 1.
  corrected_ =
      bits == 24 && gamma && !(gamma->red == 1.0 && gamma->green == 1.0 && gamma->blue == 1.0);
  if (corrected_) {
    const double f[3] = {gamma->red, gamma->green, gamma->blue};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 256; ++c) tables_[k][c] = CorrectComponent(c, f[k], gamma->linear);
  }
  tilesX_ = (width_ + kTileWidth - 1) / kTileWidth;
  tilesY_ = (height_ + kTileHeight - 1) / kTileHeight;
  const std::size_t tiles = static_cast<std::size_t>(tilesX_) * tilesY_;
  if (static_cast<std::size_t>(width_) * height_ * 3 > capacity_ || tiles > made_.Capacity()) {
    // A frame larger than the room made: nothing can be read.
    bitmap_ = nullptr;
    number_ = 0;
    return;
  }
  made_.Reset(tiles);
  bitmap_ = &bitmap;
  number_ = number;
}

match::Image WorkFrame::Image() const {
  match::Image image;
  image.count = planes_;
  image.width = width_;
  image.height = height_;
  const std::size_t plane = static_cast<std::size_t>(width_) * height_;
  for (int k = 0; k < planes_; ++k) image.planes[k] = pixels_.get() + k * plane;
  image.source = this;
  return image;
}

void WorkFrame::Need(int x0, int y0, int width, int height) const {
  const int tx0 = std::max(0, x0) / kTileWidth, ty0 = std::max(0, y0) / kTileHeight;
  const int x1 = std::min(width_, x0 + width) - 1, y1 = std::min(height_, y0 + height) - 1;
  if (x1 < 0 || y1 < 0) return;
  // Different tiles are made side by side (see TileClaims).
  auto visit = [&](auto&& each) {
    for (int ty = ty0; ty <= y1 / kTileHeight; ++ty)
      for (int tx = tx0; tx <= x1 / kTileWidth; ++tx)
        each(tx, ty, static_cast<std::size_t>(ty) * tilesX_ + tx);
  };
  bool othersMaking = false;
  // The bitmap's rows are asked for once for the whole rectangle: a picture whose rows are made
  // where they are read then makes them together.
  const std::uint8_t* bits = nullptr;
  visit([&](int tx, int ty, std::size_t tile) {
    if (!made_.Claim(tile, othersMaking)) return;
    // The bitmap's rows may fail to be made (no memory to convert them): the tile is then left
    // to the next reader.
    platform::TileClaims::Held claim(made_, tile);
    // Every pixel a step reads is made while the bitmap still holds the frame.
    if (!bitmap_) std::abort();
    if (!bits) bits = bitmap_->BitsOf(x0, y0, width, height);
    MakeTile(tx, ty, bits);
    claim.Made();
  });
  if (!othersMaking) return;
  // A tile whose maker gave up is claimed again, here or by another reader.
  bool givenUp = false;
  visit([&](int, int, std::size_t tile) { givenUp = givenUp || !made_.Await(tile); });
  if (givenUp) Need(x0, y0, width, height);
}

void WorkFrame::MakeTile(int tx, int ty, const std::uint8_t* bits) const {
  const int x0 = tx * kTileWidth, x1 = std::min(width_, x0 + kTileWidth);
  const int y0 = ty * kTileHeight, y1 = std::min(height_, y0 + kTileHeight);
  const std::size_t plane = static_cast<std::size_t>(width_) * height_;
  const std::size_t rowBytes = bitmap_->RowBytes();
  const auto& weighted = Weighted();
  std::uint8_t* out = pixels_.get();
  // Kept in locals: the byte stores below could otherwise change them for the compiler, which
  // would read them anew for every pixel.
  const bool eightBits = bitmap_->BitCount() == 8, grey = grey_, corrected = corrected_;
  const std::uint8_t(&tables)[3][256] = tables_;
  for (int y = y0; y < y1; ++y) {
    // Image rows count from the top, the bitmap's from the bottom.
    const std::uint8_t* row = bits + static_cast<std::size_t>(height_ - 1 - y) * rowBytes;
    const std::size_t at = static_cast<std::size_t>(y) * width_;
    if (eightBits) {
      std::copy(row + x0, row + x1, out + at + x0);
      continue;
    }
    if (grey && !corrected) {
      GreyRow(row + 3 * x0, out + at + x0, x1 - x0);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = row + 3 * x;
      std::uint8_t b = p[0], g = p[1], r = p[2];
      if (corrected) b = tables[2][b], g = tables[1][g], r = tables[0][r];
      if (grey) {
        out[at + x] =
            static_cast<std::uint8_t>(weighted[0][r] + weighted[1][g] + weighted[2][b] + 0.4);
      } else {
        out[at + x] = r;
        out[plane + at + x] = g;
        out[2 * plane + at + x] = b;
      }
    }
  }
}
