// The parser's reading of each packet's headers: a slice header of a picture others refer to,
// overwritten with eight bytes of 0xFF as a byte error in a recording leaves it, is found in the
// packet it hit and in no other, and the decoder indeed shows no picture for that packet.

#include "platform/video/header_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "video_clips.h"
#include "video_reference.h"

namespace {

struct Packet {
  std::int64_t pos;
  int size;
  bool key;
};

// The video packets of `path` in file order, and the serials whose headers the check does not
// read.
struct Scan {
  std::vector<Packet> packets;
  std::vector<int> unread;
};

Scan ScanPackets(const std::string& path) {
  Scan scan;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return scan;
  AVPacket* packet = av_packet_alloc();
  const int stream = avformat_find_stream_info(format, nullptr) >= 0
                         ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                         : -1;
  if (stream >= 0) {
    platform::HeaderCheck check(*format->streams[stream]->codecpar);
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        if (!check.Reads(*packet)) scan.unread.push_back(static_cast<int>(scan.packets.size()));
        scan.packets.push_back({packet->pos, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0});
      }
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return scan;
}

TEST(HeaderCheckTest, AnOverwrittenSliceHeaderIsFoundInItsPacketAlone) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  struct Case {
    const char* file;
    const char* options;
    int unitHeaderBytes;  // after the unit's length
  };
  const Case cases[] = {
      {"h264.mp4", "-c:v libx264 -bf 3 -g 30", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string clip =
        videotest::MakeClip(dir, c.file, c.options, 60, "testsrc2=size=160x120:rate=25");
    ASSERT_FALSE(clip.empty());
    const Scan whole = ScanPackets(clip);
    ASSERT_EQ(whole.packets.size(), 60u);
    EXPECT_TRUE(whole.unread.empty()) << "a clean clip's headers all read";

    std::string bytes = videotest::ReadBytes(clip);
    // A B picture in the middle that other pictures refer to.
    int hit = 40;
    const auto referred = [&](int serial) {
      return (bytes[static_cast<std::size_t>(whole.packets[serial].pos) + 4] & 0x60) != 0;
    };
    while (whole.packets[hit].key || whole.packets[hit].size < 16 || !referred(hit)) ++hit;
    const std::size_t at = static_cast<std::size_t>(whole.packets[hit].pos) + 4 + c.unitHeaderBytes;
    bytes.replace(at, 8, std::string(8, '\xff'));
    const std::string damaged = dir.Write(std::string("damaged-") + c.file, bytes);

    EXPECT_EQ(ScanPackets(damaged).unread, std::vector<int>{hit});
    EXPECT_EQ(videotest::SequentialHashes(damaged).size(), 59u)
        << "the decoder shows a picture for the packet, so the fixture shows nothing";
  }
}

}  // namespace
