#pragma once

// A decoded picture turned into the rows the program works with: 24-bit blue-green-red, or 8-bit
// indices with a 256-entry colour table for palette and grey pictures. Every other format (8 to 16
// bits, 4:2:0 to 4:4:4, with alpha, RGB) is converted by FFmpeg's scaler, bilinear, with the
// frame's own colour matrix (BT.601, BT.709 ...), range (limited or full) and chroma siting: the
// picture FFmpeg itself shows. Codes the file declares that the converter does not know fall back
// to FFmpeg's defaults (see ColourDescription).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pending_rows.h"
#include "platform/video/picture_scaler.h"

struct AVFrame;
struct SwsContext;

namespace platform {

// One decoded frame: rows top line first, each `stride` bytes (a multiple of 4).
struct VideoPicture {
  int width = 0;
  int height = 0;
  int bitCount = 0;  // 24 (blue, green, red) or 8 (indices into colorTable)
  int stride = 0;
  std::vector<std::uint8_t> pixels;
  // 8-bit pictures: 256 entries of blue, green, red, 0.
  std::array<std::uint8_t, 1024> colorTable{};

  // Optional: where a 24-bit picture of exactly directWidth x directHeight is written instead of
  // `pixels`: the top line at directBits, the next at directBits + directStride (negative for a
  // bottom-up bitmap). `direct` tells whether the last picture went there. Saves a copy of
  // every frame when the caller's bitmap is the final place.
  std::uint8_t* directBits = nullptr;
  int directStride = 0;
  int directWidth = 0;
  int directHeight = 0;
  bool direct = false;
  // Optional, with directBits: the caller reads only a few windows of the picture, so its rows
  // may be converted where they are first read. When they are, `pending` makes them (see
  // deferred_picture.h) and nothing is written yet; the caller keeps `pending` with the rows.
  bool mayDefer = false;
  std::shared_ptr<PendingRows> pending;
};

class TileConversion;

class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // Converts `frame` into `picture`; false when its pixel format cannot be converted.
  bool Convert(const AVFrame& frame, VideoPicture& picture);

  // Threads a large picture's conversion is split over (1: on the calling thread). The pictures
  // are the same for every number.
  void SetThreads(int threads) { threads_ = threads; }

 private:
  using Setup = ScalerSetup;
  bool PrepareScaler(const Setup& setup);
  bool Scale(const AVFrame& frame, std::uint8_t* top, int stride);
  bool ScaleInto(const AVFrame& frame, std::uint8_t* top, int stride);
  // Leaves the picture's conversion to where its rows are first read, when tiles of this kind of
  // picture are the picture converted whole; false when they are not (it is converted now).
  bool Defer(const AVFrame& frame, VideoPicture& picture);

  SwsContext* scaler_ = nullptr;
  Setup setup_;
  int threads_ = 0;  // 0: as many as the machine has, up to two
  std::vector<std::uint8_t> scratch_;
  // The tiles a picture of the scaler's setup may be converted in, once asked for (null: none).
  std::shared_ptr<const TileConversion> tiles_;
  bool tilesChecked_ = false;
};

}  // namespace platform
