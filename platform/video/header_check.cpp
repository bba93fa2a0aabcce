#include "platform/video/header_check.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace platform {

namespace {

// The parser whose messages this thread listens for, and whether it complained.
thread_local const void* listening = nullptr;
thread_local bool complained = false;

void Listen(void* from, int level, const char* format, va_list arguments) {
  if (from && from == listening) {
    if (level <= AV_LOG_ERROR) complained = true;
    return;
  }
  av_log_default_callback(from, level, format, arguments);
}

void InstallListener() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(Listen); });
}

}  // namespace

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
  InstallListener();
}

HeaderCheck::~HeaderCheck() {
  av_parser_close(parser_);
  avcodec_free_context(&context_);
}

bool HeaderCheck::Reads(const AVPacket& packet) {
  if (!parser_ || packet.size <= 0) return true;
  listening = context_;
  complained = false;
  std::uint8_t* out = nullptr;
  int outSize = 0;
  av_parser_parse2(parser_, context_, &out, &outSize, packet.data, packet.size, packet.pts,
                   packet.dts, packet.pos);
  listening = nullptr;
  return !complained;
}

}  // namespace platform
