#include "platform/video/header_check.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/video/library_log.h"

namespace platform {

HeaderCheck::HeaderCheck(const AVCodecParameters& par) {
  if (par.codec_id != AV_CODEC_ID_H264 && par.codec_id != AV_CODEC_ID_HEVC) return;
  context_ = avcodec_alloc_context3(nullptr);
  parser_ = av_parser_init(par.codec_id);
  if (!context_ || !parser_ || avcodec_parameters_to_context(context_, &par) < 0) {
    av_parser_close(parser_);
    parser_ = nullptr;
    return;
  }
  // Each packet is one picture's units: the parser need not look for where pictures end.
  parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  errors_ = std::make_unique<LogErrors>(*context_);
}

HeaderCheck::~HeaderCheck() {
  av_parser_close(parser_);
  avcodec_free_context(&context_);
}

bool HeaderCheck::Reads(const AVPacket& packet) {
  if (!parser_ || packet.size <= 0) return true;
  errors_->Take();
  std::uint8_t* out = nullptr;
  int outSize = 0;
  av_parser_parse2(parser_, context_, &out, &outSize, packet.data, packet.size, packet.pts,
                   packet.dts, packet.pos);
  return !errors_->Take();
}

}  // namespace platform
