#pragma once

// A clip's index as the reader's opening pass leaves it for its parts: every packet of the video
// stream, and where the count and the run find the file.

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/background_count.h"
#include "platform/video/decoder_open.h"
#include "platform/video/video_index.h"

namespace videotest {

struct ClipPackets {
  platform::StreamFile file;  // read to its end
  int stream = -1;
  platform::BackgroundCount::Source source;
};

// Adds every packet of `path`'s video stream to `index` and finishes them; false when the file
// cannot be read.
inline bool IndexPackets(const std::string& path, platform::VideoIndex& index, ClipPackets& clip) {
  av_log_set_level(AV_LOG_QUIET);  // as the reader: a cut file's pictures are patched, not news
  if (clip.file.Open(path) < 0 || avformat_find_stream_info(clip.file.Format(), nullptr) < 0)
    return false;
  clip.stream = av_find_best_stream(clip.file.Format(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (clip.stream < 0) return false;
  AVPacket* packet = av_packet_alloc();
  int tailStart = 0;
  while (clip.file.ReadPacket(clip.stream, packet)) {
    const int serial = index.AddPacket(platform::EntryOf(*packet));
    if (packet->flags & AV_PKT_FLAG_KEY) tailStart = serial;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  index.FinishPackets();
  const AVCodecParameters* par = clip.file.Format()->streams[clip.stream]->codecpar;
  clip.source = {path, clip.stream, avcodec_find_decoder(par->codec_id), tailStart};
  return index.Packets() > 0 && clip.source.codec;
}

// A clip's packets indexed, and a count over them not started yet (null when the clip cannot be
// read).
struct ClipCount {
  explicit ClipCount(const std::string& path) {
    if (!IndexPackets(path, index, packets)) return;
    count = std::make_unique<platform::BackgroundCount>(index);
    count->SetSource(packets.source);
  }

  platform::VideoIndex index;
  ClipPackets packets;
  std::unique_ptr<platform::BackgroundCount> count;
};

}  // namespace videotest
