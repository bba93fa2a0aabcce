#include "platform/video/deferred_picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// Runs of tiles are converted in pieces of these widths, widest first, or as a whole row of the
// picture (a reader of the whole picture): a few scalers per thread serve every run.
constexpr int kPieceWidths[] = {256, 128, 64, 32};
static_assert(kPieceWidths[3] == TileConversion::kTileWidth);

// The widths of pieces a picture `width` wide is converted in.
std::vector<int> PieceWidths(int width) {
  std::vector<int> widths{width};
  for (const int w : kPieceWidths)
    if (w < width) widths.push_back(w);
  return widths;
}

// Scalers a thread keeps; those of another kind of picture go first.
constexpr std::size_t kMostScalers = 16;

std::atomic<std::uint64_t> g_serial{0};

// The widest piece that fits `width` columns of a picture `rowWidth` wide: the whole row when
// that is asked for.
int PieceWidth(int width, int rowWidth) {
  if (width == rowWidth) return width;
  for (const int w : kPieceWidths)
    if (w <= width) return w;
  return 0;
}

// The height of tile row `ty` of a picture `height` rows high.
int BandHeight(int ty, int height) {
  return std::min(TileConversion::kTileHeight, height - ty * TileConversion::kTileHeight);
}

// The kinds of picture whose every pixel is converted from its own luma and chroma samples.
bool Cuttable(const ScalerSetup& setup) {
  const bool planar420 = setup.format == AV_PIX_FMT_YUV420P || setup.format == AV_PIX_FMT_YUVJ420P;
  return planar420 && setup.width >= TileConversion::kTileWidth &&
         setup.width % TileConversion::kTileWidth == 0 && setup.height >= 2 &&
         setup.height % 2 == 0;
}

struct CachedScaler {
  std::uint64_t serial;
  int width, height;
  SwsContext* scaler;
};

struct ScalerCache {
  std::vector<CachedScaler> entries;
  ~ScalerCache() {
    for (const CachedScaler& e : entries) sws_freeContext(e.scaler);
  }
};

// A picture of random samples shaped as `like`; null when there is no room.
AVFrame* NoisePicture(const AVFrame& like, int width, int height) {
  AVFrame* noise = av_frame_alloc();
  if (!noise) return nullptr;
  noise->format = like.format;
  noise->width = width;
  noise->height = height;
  if (av_frame_copy_props(noise, &like) < 0 || av_frame_get_buffer(noise, 0) < 0) {
    av_frame_free(&noise);
    return nullptr;
  }
  std::uint32_t state = 0x2545F491u;
  for (int p = 0; p < 3; ++p) {
    const int rows = p == 0 ? height : height / 2, columns = p == 0 ? width : width / 2;
    for (int y = 0; y < rows; ++y) {
      std::uint8_t* row = noise->data[p] + static_cast<std::ptrdiff_t>(y) * noise->linesize[p];
      for (int x = 0; x < columns; ++x) {
        state = state * 1664525u + 1013904223u;
        row[x] = static_cast<std::uint8_t>(state >> 24);
      }
    }
  }
  return noise;
}

}  // namespace

TileConversion::TileConversion(const ScalerSetup& setup)
    : setup_{setup.width, setup.height, setup.format, setup.colour, 1}, serial_(++g_serial) {}

std::shared_ptr<const TileConversion> TileConversion::Checked(const ScalerSetup& setup,
                                                              const AVFrame& like,
                                                              const WholeConversion& whole) {
  if (!Cuttable(setup) || like.width != setup.width || like.height != setup.height ||
      like.format != setup.format)
    return nullptr;
  const int width = setup.width, height = setup.height;
  AVFrame* noise = NoisePicture(like, width, height);
  if (!noise) return nullptr;
  auto tiles = std::make_shared<TileConversion>(setup);
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  std::vector<std::uint8_t> wholePicture(bytes), tiled(bytes);
  bool same = whole(*noise, wholePicture.data(), stride);
  // Every piece size at both ends of the picture, into bottom-up rows as the bitmaps have them.
  const int lastBand = (height - 1) / kTileHeight;
  std::uint8_t* tiledTop = tiled.data() + static_cast<std::size_t>(height - 1) * stride;
  for (const int w : PieceWidths(width)) {
    for (const int ty : {0, lastBand}) {
      const int y = ty * kTileHeight, h = BandHeight(ty, height);
      SwsContext* scaler = NewScaler({w, h, setup.format, setup.colour, 1});
      for (const int x : {0, width - w}) {
        same = same && scaler && ConvertPiece(scaler, *noise, x, y, h, tiledTop, -stride);
        for (int row = y; same && row < y + h; ++row)
          same = std::memcmp(
                     wholePicture.data() + static_cast<std::size_t>(row) * stride + 3 * x,
                     tiled.data() + static_cast<std::size_t>(height - 1 - row) * stride + 3 * x,
                     static_cast<std::size_t>(w) * 3) == 0;
      }
      sws_freeContext(scaler);
    }
  }
  av_frame_free(&noise);
  return same ? tiles : nullptr;
}

SwsContext* TileConversion::Scaler(int width, int height) const {
  thread_local ScalerCache cache;
  std::vector<CachedScaler>& entries = cache.entries;
  for (const CachedScaler& e : entries)
    if (e.serial == serial_ && e.width == width && e.height == height) return e.scaler;
  if (entries.size() >= kMostScalers) {
    const auto other = std::find_if(entries.begin(), entries.end(),
                                    [&](const CachedScaler& e) { return e.serial != serial_; });
    const auto gone = other != entries.end() ? other : entries.begin();
    sws_freeContext(gone->scaler);
    entries.erase(gone);
  }
  SwsContext* scaler = NewScaler({width, height, setup_.format, setup_.colour, 1});
  if (scaler) entries.push_back({serial_, width, height, scaler});
  return scaler;
}

bool TileConversion::ConvertPiece(SwsContext* scaler, const AVFrame& frame, int x, int y,
                                  int height, std::uint8_t* top, int stride) {
  // 4:2:0: the chroma of rows y, y + 1 is row y / 2 (y is even), of columns x, x + 1 column x / 2.
  const std::uint8_t* source[4] = {
      frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0] + x,
      frame.data[1] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[1] + x / 2,
      frame.data[2] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[2] + x / 2, nullptr};
  const int sourceStrides[4] = {frame.linesize[0], frame.linesize[1], frame.linesize[2], 0};
  std::uint8_t* target[4] = {top + static_cast<std::ptrdiff_t>(y) * stride + 3 * x, nullptr,
                             nullptr, nullptr};
  const int targetStrides[4] = {stride, 0, 0, 0};
  return sws_scale(scaler, source, sourceStrides, 0, height, target, targetStrides) == height;
}

void TileConversion::Convert(const AVFrame& frame, int x, int y, int width, int height,
                             std::uint8_t* top, int stride) const {
  while (width > 0) {
    const int w = PieceWidth(width, setup_.width);
    SwsContext* scaler = Scaler(w, height);
    if (!scaler || !ConvertPiece(scaler, frame, x, y, height, top, stride)) throw std::bad_alloc();
    x += w;
    width -= w;
  }
}

DeferredConversion::DeferredConversion(std::shared_ptr<const TileConversion> tiles,
                                       const AVFrame& frame, std::uint8_t* top, int stride)
    : tiles_(std::move(tiles)),
      top_(top),
      stride_(stride),
      tilesX_(tiles_->Width() / TileConversion::kTileWidth),
      tilesY_((tiles_->Height() + TileConversion::kTileHeight - 1) / TileConversion::kTileHeight),
      missing_(tilesX_ * tilesY_) {
  const std::size_t count = static_cast<std::size_t>(tilesX_) * tilesY_;
  const bool room = made_.Allocate(count);
  AVFrame* held = room && frame.width == tiles_->Width() && frame.height == tiles_->Height()
                      ? av_frame_alloc()
                      : nullptr;
  if (held && av_frame_ref(held, &frame) < 0) av_frame_free(&held);
  frame_ = held;
  if (room) made_.Reset(count);
}

DeferredConversion::~DeferredConversion() { av_frame_free(&frame_); }

void DeferredConversion::MakeRun(int tx0, int tx1, int ty) {
  const int y = ty * TileConversion::kTileHeight;
  const std::size_t first = static_cast<std::size_t>(ty) * tilesX_;
  try {
    tiles_->Convert(*frame_, tx0 * TileConversion::kTileWidth, y,
                    (tx1 - tx0) * TileConversion::kTileWidth, BandHeight(ty, tiles_->Height()),
                    top_, stride_);
  } catch (...) {
    // No room for a scaler: the tiles are left to the next reader instead of held for ever.
    for (int tx = tx0; tx < tx1; ++tx) made_.GiveUp(first + tx);
    throw;
  }
  for (int tx = tx0; tx < tx1; ++tx) made_.Made(first + tx);
  missing_.fetch_sub(tx1 - tx0, std::memory_order_release);
}

void DeferredConversion::Make(int x0, int y0, int width, int height) {
  if (!frame_ || missing_.load(std::memory_order_acquire) == 0) return;
  const int x1 = std::min(tiles_->Width(), x0 + width) - 1;
  const int y1 = std::min(tiles_->Height(), y0 + height) - 1;
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  if (x1 < x0 || y1 < y0) return;
  const int tx0 = x0 / TileConversion::kTileWidth, tx1 = x1 / TileConversion::kTileWidth;
  const int ty0 = y0 / TileConversion::kTileHeight, ty1 = y1 / TileConversion::kTileHeight;
  // Tiles are claimed as TileClaims tells; the tiles a thread claims next to one another are
  // converted together.
  bool othersMaking = false;
  for (int ty = ty0; ty <= ty1; ++ty) {
    int run = -1;
    for (int tx = tx0; tx <= tx1 + 1; ++tx) {
      const bool claimed =
          tx <= tx1 && made_.Claim(static_cast<std::size_t>(ty) * tilesX_ + tx, othersMaking);
      if (claimed) {
        if (run < 0) run = tx;
      } else if (run >= 0) {
        MakeRun(run, tx, ty);
        run = -1;
      }
    }
  }
  if (!othersMaking) return;
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx)
      // A tile whose maker gave up (no room for a scaler) is made here.
      if (!made_.Await(static_cast<std::size_t>(ty) * tilesX_ + tx))
        return Make(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void DeferredConversion::MakeAll() { Make(0, 0, tiles_->Width(), tiles_->Height()); }

}  // namespace platform
