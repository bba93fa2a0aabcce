#include "platform/video/cleared_pictures.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform {

namespace {

// Called on the decoder's own threads too: it touches only the picture it is handed.
int ClearedBuffer(AVCodecContext* decoder, AVFrame* picture, int flags) {
  const int ret = avcodec_default_get_buffer2(decoder, picture, flags);
  if (ret < 0) return ret;
  for (AVBufferRef* buffer : picture->buf)
    if (buffer) std::memset(buffer->data, 0, buffer->size);
  return ret;
}

}  // namespace

bool ClearNewPictures(AVCodecContext& decoder) {
  const AVCodecDescriptor* desc = avcodec_descriptor_get(decoder.codec_id);
  const bool alone = desc && (desc->props & AV_CODEC_PROP_INTRA_ONLY);
  if (!alone && decoder.codec_id != AV_CODEC_ID_FFV1) return false;
  decoder.get_buffer2 = ClearedBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
  // Versions that still ask: the frame threads may call it themselves (else each picture waits
  // for the thread that sends the packets).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  decoder.thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
  return true;
}

}  // namespace platform
