#pragma once

// WorkFrame: one frame of a tracking run as the matching step reads it (planes of width x height
// bytes, top row first: one grey or palette-index plane, or red, green and blue), made from the
// shown bitmap only where the step reads it. The step reads a few windows of a frame (each
// object's search area and template): converting, splitting and turning to grey the whole
// frame would cost more than the matching.
//
// A frame is attached to the bitmap that holds it; its pixels are made on first read, the
// colour correction and the grey value computed as the shown image and the grey conversion of
// the whole frame compute them. Once the bitmap moves on to another frame, Detach keeps what
// was made; the rectangles still needed must be made (Need) before.

#include <cstdint>
#include <memory>

#include "objects/match.h"
#include "platform/tile_claims.h"

class CDIB;
struct GammaSettings;

class WorkFrame final : public match::PixelSource {
 public:
  // Makes room for frames of up to width x height; false when memory runs out.
  bool Allocate(int width, int height);
  // Takes the bitmap (8 or 24 bits, bottom-up) as the frame, converting nothing yet. 24-bit
  // pixels are corrected with gamma (nothing when null or all factors are 1) and become one grey
  // plane when grey is set.
  void Attach(const CDIB& bitmap, int number, bool grey, const GammaSettings* gamma);
  // The bitmap no longer holds the frame: only the pixels made so far can be read.
  void Detach() { bitmap_ = nullptr; }
  bool Attached() const { return bitmap_ != nullptr; }

  void Need(int x0, int y0, int width, int height) const override;

  // The frame for the matching step; its depth is 8 (grey or palette indices) or 24.
  match::Image Image() const;
  int Depth() const { return planes_ == 3 ? 24 : 8; }
  // The frame held, 0 none.
  int Number() const { return number_; }

  // Tiles of the frame, made as a whole.
  static constexpr int kTileWidth = 32;
  static constexpr int kTileHeight = 8;

 private:
  // Makes a tile from the bitmap's rows, `bits`, whose pixels of the tile are made.
  void MakeTile(int tx, int ty, const std::uint8_t* bits) const;

  std::unique_ptr<std::uint8_t[]> pixels_;
  std::size_t capacity_ = 0;
  int width_ = 0, height_ = 0, planes_ = 1;
  int number_ = 0;
  const CDIB* bitmap_ = nullptr;
  bool grey_ = false;
  bool corrected_ = false;
  std::uint8_t tables_[3][256] = {};  // red, green, blue
  int tilesX_ = 0, tilesY_ = 0;
  mutable platform::TileClaims made_;
};
