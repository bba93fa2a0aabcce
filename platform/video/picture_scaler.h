#pragma once

// The scaler a picture is converted with, and what it is made for: the picture's size, pixel
// format, colour (read from the frame without trusting its codes) and threads. A picture is
// converted whole by the converter (see picture_convert.h) or tile by tile where it is read (see
// deferred_picture.h); both make their scalers here, so both convert alike.

struct AVFrame;
struct SwsContext;

namespace platform {

// How a frame's colour is described, read from the frame without trusting its codes: an
// out-of-range code in a damaged file never reaches an enumeration.
struct ColourDescription {
  static constexpr int kUnknown = -1;
  // The colour matrix as FFmpeg's scaler numbers it (SWS_CS_*); unknown matrices are BT.601, as
  // FFmpeg takes them.
  int matrix = 0;
  // Full range (0-255), where limited (16-235) is the default.
  bool fullRange = false;
  // Where the chroma samples lie across and down, in the scaler's units (1/256 of a luma sample,
  // for the frame's own subsampling); kUnknown where the frame does not say (FFmpeg's default
  // then: centred on the luma samples they cover).
  int chromaX = kUnknown;
  int chromaY = kUnknown;

  static ColourDescription Of(const AVFrame& frame);
  bool operator==(const ColourDescription&) const = default;
};

// What a scaler is made for: the picture's size and pixel format, its colour, and the threads the
// conversion is split over. Pictures alike in all of these are converted alike.
struct ScalerSetup {
  int width = 0;
  int height = 0;
  int format = -1;
  ColourDescription colour;
  int threads = 1;
  bool operator==(const ScalerSetup&) const = default;
};
// A scaler from setup's pictures into 24-bit pictures (blue, green, red) of the same size; null
// when the scaler cannot make one.
SwsContext* NewScaler(const ScalerSetup& setup);

}  // namespace platform
