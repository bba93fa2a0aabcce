#pragma once

// A decoded picture converted only where it is read. Tracking reads a few windows of each frame:
// converting the whole frame to 24 bits would cost more processor time than the windows' own
// work. The picture is cut into tiles of 32 x 8 pixels; a tile is converted by the first thread
// that reads it, in runs of neighbouring tiles, by scalers of a few fixed sizes.
//
// A tile converted so is the very bytes of the picture converted whole: only kinds of picture
// whose conversion takes each pixel from its own samples (planar 4:2:0, 8 bits, rows a whole
// number of tiles wide) are cut, and each kind is checked once on a picture of random samples,
// every tile size against the whole picture's conversion, before any of its pictures is.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/pending_rows.h"
#include "platform/tile_claims.h"
#include "platform/video/picture_scaler.h"

struct AVFrame;
struct SwsContext;

namespace platform {

// The tile sizes of one kind of picture, checked against its whole conversion.
class TileConversion {
 public:
  static constexpr int kTileWidth = 32;
  static constexpr int kTileHeight = 8;

  // Converts a whole picture into rows starting at `top`, `stride` bytes apart; false on failure.
  using WholeConversion = std::function<bool(const AVFrame&, std::uint8_t*, int)>;
  // The tiles of pictures like `like` (setup's kind), when each tile size gives on a picture of
  // random samples the very bytes `whole` gives; null otherwise.
  static std::shared_ptr<const TileConversion> Checked(const ScalerSetup& setup,
                                                       const AVFrame& like,
                                                       const WholeConversion& whole);

  int Width() const { return setup_.width; }
  int Height() const { return setup_.height; }
  // Converts the rectangle of `frame` (x, width whole tiles; y a tile's top, height 8 or the last
  // row of tiles' height) into the rows from `top`, `stride` bytes apart. Throws std::bad_alloc
  // when no scaler can be made.
  void Convert(const AVFrame& frame, int x, int y, int width, int height, std::uint8_t* top,
               int stride) const;

  explicit TileConversion(const ScalerSetup& setup);

 private:
  // The calling thread's scaler for pieces of width x height.
  SwsContext* Scaler(int width, int height) const;
  // Converts one piece with scaler; false on failure.
  static bool ConvertPiece(SwsContext* scaler, const AVFrame& frame, int x, int y, int height,
                           std::uint8_t* top, int stride);

  ScalerSetup setup_;  // one thread
  std::uint64_t serial_;
};

// One picture whose conversion waits for its reads (see PendingRows).
class DeferredConversion final : public PendingRows {
 public:
  // Holds a reference to `frame`'s samples; the picture goes to the rows from `top`, `stride`
  // bytes apart (negative for a bottom-up bitmap), which must outlive it.
  DeferredConversion(std::shared_ptr<const TileConversion> tiles, const AVFrame& frame,
                     std::uint8_t* top, int stride);
  ~DeferredConversion() override;
  DeferredConversion(const DeferredConversion&) = delete;
  DeferredConversion& operator=(const DeferredConversion&) = delete;

  // Whether the frame's samples could be held (else nothing can be made).
  bool Holds() const { return frame_ != nullptr; }
  void Make(int x0, int y0, int width, int height) override;
  void MakeAll() override;

 private:
  // Converts tiles tx0 .. tx1 - 1 of tile row ty, which the caller has claimed.
  void MakeRun(int tx0, int tx1, int ty);

  std::shared_ptr<const TileConversion> tiles_;
  AVFrame* frame_ = nullptr;
  std::uint8_t* top_;
  int stride_;
  int tilesX_, tilesY_;
  TileClaims made_;
  std::atomic<int> missing_;
};

}  // namespace platform
