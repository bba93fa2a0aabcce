#include "platform/video/cleared_pictures.h"

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform {

namespace {

// Called on the decoder's own threads too: it touches only the picture it is handed.
int ClearedBuffer(AVCodecContext* decoder, AVFrame* picture, int flags) {
  const int ret = avcodec_default_get_buffer2(decoder, picture, flags);
  if (ret >= 0) ClearBuffers(*picture);
  return ret;
}

// Decoders that conceal what they cannot decode with the library's error resilience.
constexpr AVCodecID kConcealing[] = {
    AV_CODEC_ID_H264,      AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4,
    AV_CODEC_ID_H263,      AV_CODEC_ID_H263P,      AV_CODEC_ID_H263I,      AV_CODEC_ID_FLV1,
    AV_CODEC_ID_MSMPEG4V1, AV_CODEC_ID_MSMPEG4V2,  AV_CODEC_ID_MSMPEG4V3,  AV_CODEC_ID_WMV1,
    AV_CODEC_ID_WMV2,      AV_CODEC_ID_WMV3,       AV_CODEC_ID_VC1,        AV_CODEC_ID_RV10,
    AV_CODEC_ID_RV20,
};

}  // namespace

bool MayLeaveAreasUnwritten(int codecId) {
  return std::find(std::begin(kConcealing), std::end(kConcealing), codecId) ==
         std::end(kConcealing);
}

bool DecodesAlone(int codecId) {
  const AVCodecDescriptor* desc = avcodec_descriptor_get(static_cast<AVCodecID>(codecId));
  return (desc && (desc->props & AV_CODEC_PROP_INTRA_ONLY)) || codecId == AV_CODEC_ID_FFV1;
}

void ClearBuffers(AVFrame& picture) {
  for (AVBufferRef* buffer : picture.buf)
    if (buffer) std::memset(buffer->data, 0, buffer->size);
}

void ClearNewPictures(AVCodecContext& decoder) {
  decoder.get_buffer2 = ClearedBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
  // Versions that still ask: the frame threads may call it themselves (else each picture waits
  // for the thread that sends the packets).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  decoder.thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

}  // namespace platform
