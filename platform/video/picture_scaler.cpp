#include "platform/video/picture_scaler.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// The scaler's limit for a chroma position.
constexpr int kLargestChromaPosition = 512;
// The scaler's own default siting ("as the format suggests").
constexpr int kScalerDefaultSiting = -513;

// The code a colour field of the frame holds, read as the plain integer it is stored as: a code
// outside the enumeration is no value of it.
template <typename Field>
int CodeOf(const Field& field) {
  static_assert(sizeof(Field) == sizeof(int));
  int code;
  std::memcpy(&code, &field, sizeof code);
  return code;
}

// The matrices FFmpeg's scaler has coefficients for (it numbers them as files do); every other
// code is BT.601, its default.
int ScalerMatrix(int code) {
  switch (code) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return code;
    default:
      return SWS_CS_DEFAULT;
  }
}

bool FullRange(int rangeCode, int format) {
  if (rangeCode == AVCOL_RANGE_JPEG) return true;
  // The "j" formats are full range whatever the frame says.
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

// A chroma position along one axis in the scaler's units. `sited` is the location's position for
// chroma halved along the axis (0 on the first luma sample, 128 between two, 256 on the second);
// `shift` how many times the format halves chroma along it. Unsubsampled chroma sits on its luma
// sample whatever the file says.
int ScalerPosition(int sited, int shift) {
  if (shift == 0) return 0;
  const int centre = (128 << shift) - 128;  // the middle of the luma samples one chroma covers
  return std::min(sited * centre / 128, kLargestChromaPosition);
}

}  // namespace

ColourDescription ColourDescription::Of(const AVFrame& f) {
  ColourDescription d;
  d.matrix = ScalerMatrix(CodeOf(f.colorspace));
  d.fullRange = FullRange(CodeOf(f.color_range), f.format);
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  const int location = CodeOf(f.chroma_location);
  int x = 0, y = 0;
  if (format && location > AVCHROMA_LOC_UNSPECIFIED && location < AVCHROMA_LOC_NB &&
      avcodec_enum_to_chroma_pos(&x, &y, static_cast<AVChromaLocation>(location)) == 0) {
    d.chromaX = ScalerPosition(x, format->log2_chroma_w);
    d.chromaY = ScalerPosition(y, format->log2_chroma_h);
  }
  return d;
}

SwsContext* NewScaler(const ScalerSetup& setup) {
  SwsContext* scaler = sws_alloc_context();
  if (!scaler) return nullptr;
  const ColourDescription& colour = setup.colour;
  const auto siting = [](int position) {
    return position == ColourDescription::kUnknown ? kScalerDefaultSiting : position;
  };
  bool ok = av_opt_set_int(scaler, "srcw", setup.width, 0) >= 0 &&
            av_opt_set_int(scaler, "srch", setup.height, 0) >= 0 &&
            av_opt_set_int(scaler, "src_format", setup.format, 0) >= 0 &&
            av_opt_set_int(scaler, "dstw", setup.width, 0) >= 0 &&
            av_opt_set_int(scaler, "dsth", setup.height, 0) >= 0 &&
            av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGR24, 0) >= 0 &&
            av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0) >= 0 &&
            av_opt_set_int(scaler, "src_h_chr_pos", siting(colour.chromaX), 0) >= 0 &&
            av_opt_set_int(scaler, "src_v_chr_pos", siting(colour.chromaY), 0) >= 0 &&
            av_opt_set_int(scaler, "threads", setup.threads, 0) >= 0 &&
            sws_init_context(scaler, nullptr, nullptr) >= 0;
  if (ok && !(av_pix_fmt_desc_get(static_cast<AVPixelFormat>(setup.format))->flags &
              AV_PIX_FMT_FLAG_RGB)) {
    // The matrix and range of the frame; the output is full-range RGB.
    const int* coefficients = sws_getCoefficients(colour.matrix);
    const int* rgb = sws_getCoefficients(SWS_CS_DEFAULT);
    constexpr int kUnit = 1 << 16;  // brightness 0, contrast and saturation 1
    sws_setColorspaceDetails(scaler, coefficients, colour.fullRange ? 1 : 0, rgb, 1, 0, kUnit,
                             kUnit);
  }
  if (!ok) {
    sws_freeContext(scaler);
    return nullptr;
  }
  return scaler;
}

}  // namespace platform
