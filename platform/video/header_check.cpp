#include "platform/video/header_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
}

#include "platform/video/decoder_open.h"
#include "platform/video/library_log.h"

namespace platform {

namespace {

// The bytes of a slice handed to the syntax reader: its header with room to spare (the longest,
// an HEVC slice with an entry point for every row of a 4K picture, takes a few hundred).
constexpr int kSliceHeadBytes = 1024;

// What a unit is, from its type.
struct UnitKind {
  bool slice = false;        // holds a picture's slice
  bool parameters = false;   // a parameter set
  bool refresh = false;      // a slice of an instantaneous refresh: the order count starts anew
  bool endsSequence = false; // the next picture's order count starts anew
};

UnitKind KindOf(bool hevc, std::uint8_t header) {
  UnitKind kind;
  if (hevc) {
    const int type = (header >> 1) & 0x3f;
    kind.slice = type < 32;
    kind.parameters = type >= 32 && type <= 34;
    kind.refresh = type >= 16 && type <= 20;  // broken link or instantaneous refresh
    kind.endsSequence = type == 36 || type == 37;
  } else {
    const int type = header & 0x1f;
    kind.slice = type >= 1 && type <= 5;
    kind.parameters = type == 7 || type == 8;
    kind.refresh = type == 5;
    kind.endsSequence = type == 10 || type == 11;
  }
  return kind;
}

void PutLength(std::uint8_t* at, int lengthBytes, std::uint32_t length) {
  for (int i = lengthBytes - 1; i >= 0; --i, length >>= 8) at[i] = static_cast<std::uint8_t>(length);
}

}  // namespace

HeaderCheck::HeaderCheck(const AVCodecParameters& par, int lengthBytes)
    : hevc_(par.codec_id == AV_CODEC_ID_HEVC), lengthBytes_(lengthBytes) {
  if ((par.codec_id != AV_CODEC_ID_H264 && !hevc_) || lengthBytes <= 0) return;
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

  const AVBitStreamFilter* reader = av_bsf_get_by_name(hevc_ ? "hevc_metadata" : "h264_metadata");
  heads_ = av_packet_alloc();
  out_ = av_packet_alloc();
  if (!reader || !heads_ || !out_ || av_bsf_alloc(reader, &syntax_) < 0 ||
      avcodec_parameters_copy(syntax_->par_in, &par) < 0 || av_bsf_init(syntax_) < 0)
    av_bsf_free(&syntax_);
}

HeaderCheck::~HeaderCheck() {
  av_bsf_free(&syntax_);
  av_packet_free(&heads_);
  av_packet_free(&out_);
  av_parser_close(parser_);
  avcodec_free_context(&context_);
}

bool HeaderCheck::Reads(const AVPacket& packet) {
  if (!parser_ || !syntax_ || packet.size <= 0) return false;
  const bool parsed = ParserReads(packet);
  return SyntaxReads(packet) && parsed;
}

bool HeaderCheck::ParserReads(const AVPacket& packet) {
  errors_->Take();
  std::uint8_t* out = nullptr;
  int outSize = 0;
  av_parser_parse2(parser_, context_, &out, &outSize, packet.data, packet.size, packet.pts,
                   packet.dts, packet.pos);
  return !errors_->Take();
}

// Hands the reader the packet's parameter sets whole and its slices' first bytes; records the
// picture's place for the order check. False when a unit does not read or no slice is there.
bool HeaderCheck::SyntaxReads(const AVPacket& packet) {
  if (av_new_packet(heads_, packet.size) < 0) return false;
  int used = 0;
  bool slice = false;
  bool anew = anewNext_;
  anewNext_ = false;
  const bool whole = ForEachUnit(packet, lengthBytes_, [&](const std::uint8_t* unit, int size) {
    const UnitKind kind = KindOf(hevc_, unit[0]);
    if (kind.slice && !slice) anew = anew || kind.refresh;
    slice = slice || kind.slice;
    anewNext_ = anewNext_ || kind.endsSequence;
    if (!kind.slice && !kind.parameters) return;
    const int kept = kind.slice ? std::min(size, kSliceHeadBytes) : size;
    PutLength(heads_->data + used, lengthBytes_, static_cast<std::uint32_t>(kept));
    std::memcpy(heads_->data + used + lengthBytes_, unit, static_cast<std::size_t>(kept));
    used += lengthBytes_ + kept;
  });
  if (!whole || !slice) {
    av_packet_unref(heads_);
    return false;
  }
  order_.Add(packet.pts, parser_->output_picture_number, anew);
  av_shrink_packet(heads_, used);
  if (av_packet_copy_props(heads_, &packet) < 0 || av_bsf_send_packet(syntax_, heads_) < 0) {
    av_packet_unref(heads_);
    return false;
  }
  int got = 0;
  while ((got = av_bsf_receive_packet(syntax_, out_)) == 0) av_packet_unref(out_);
  return got == AVERROR(EAGAIN);
}

}  // namespace platform
