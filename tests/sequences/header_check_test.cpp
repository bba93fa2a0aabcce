// The reading of each packet's headers: a slice header of a picture others refer to,
// overwritten with eight bytes of 0xFF as a byte error in a recording leaves it, is found in the
// packet it hit and in no other, and the decoder indeed shows no picture for that packet; of
// random byte errors in slice headers that make the decoder drop a picture, the check finds
// nearly all (the parser alone found about half); the order check alone on made-up streams.

#include "platform/video/header_check.h"
#include "platform/video/picture_order.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/video/decoder_open.h"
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
  bool ordered = false;  // the pictures' own order agrees with the timestamps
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
    const AVCodecParameters& par = *format->streams[stream]->codecpar;
    platform::HeaderCheck check(par, platform::UnitLengthBytes(par));
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        if (!check.Reads(*packet)) scan.unread.push_back(static_cast<int>(scan.packets.size()));
        scan.packets.push_back({packet->pos, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0});
      }
      av_packet_unref(packet);
    }
    scan.ordered = check.OrderAgrees();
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
    EXPECT_TRUE(whole.ordered);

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

TEST(HeaderCheckTest, FindsNearlyEveryRandomSliceHeaderErrorThatDropsAPicture) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  struct Case {
    const char* file;
    const char* options;
    int unitHeaderBytes;
  };
  const Case cases[] = {
      {"h264.mp4", "-c:v libx264 -bf 3 -g 30", 1},
      {"hevc.mp4", "-c:v libx265 -x265-params log-level=none:bframes=3:keyint=30", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string clip =
        videotest::MakeClip(dir, c.file, c.options, 60, "testsrc2=size=160x120:rate=25");
    if (clip.empty()) GTEST_SKIP() << "no " << c.options;
    const Scan whole = ScanPackets(clip);
    ASSERT_EQ(whole.packets.size(), 60u);
    ASSERT_TRUE(whole.unread.empty() && whole.ordered);
    const std::string bytes = videotest::ReadBytes(clip);
    std::mt19937 random(7);
    int dropping = 0;
    int found = 0;
    for (int trial = 0; trial < 60; ++trial) {
      // One to three bytes changed among the first twelve of a slice header, past its unit
      // header, in a packet that is no key frame.
      std::string damaged = bytes;
      int hit = 0;
      do hit = static_cast<int>(random() % whole.packets.size());
      while (whole.packets[hit].key || whole.packets[hit].size < 40);
      const std::size_t at =
          static_cast<std::size_t>(whole.packets[hit].pos) + 4 + c.unitHeaderBytes;
      for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
        damaged[at + random() % 12] ^= static_cast<char>(1 + random() % 255);
      const std::string path = dir.Write(std::string("damaged-") + c.file, damaged);
      if (videotest::SequentialHashes(path).size() == 60u) continue;
      ++dropping;
      const Scan scan = ScanPackets(path);
      if (!scan.unread.empty() || !scan.ordered) ++found;
    }
    EXPECT_GE(dropping, 15) << "the damages make the decoder drop pictures";
    EXPECT_GE(found * 20, dropping * 19) << found << " of " << dropping << " found";
  }
}

TEST(PictureOrderTest, AgreesOnlyWhereTheCountsRiseWithTheTimestamps) {
  struct Picture {
    std::int64_t time;
    int count;
    bool anew;
  };
  struct Case {
    const char* what;
    std::vector<Picture> pictures;  // in decoding order
    bool agrees;
  };
  const Case cases[] = {
      {"I P B b, two refreshes", {{0, 0, true}, {3, 6, false}, {1, 2, false}, {2, 4, false},
                                  {4, 0, true}, {6, 4, false}, {5, 2, false}}, true},
      {"a count reused", {{0, 0, true}, {3, 6, false}, {1, 2, false}, {2, 2, false}}, false},
      {"a count behind its time", {{0, 0, true}, {3, 6, false}, {1, 4, false}, {2, 2, false}},
       false},
      {"after a refresh, a time before it", {{0, 0, true}, {2, 4, false}, {1, 0, true}}, false},
      {"the count starting anew without a refresh", {{0, 0, true}, {1, 2, false}, {2, 0, false}},
       false},
  };
  for (const Case& c : cases) {
    platform::PictureOrder order;
    for (const Picture& p : c.pictures) order.Add(p.time, p.count, p.anew);
    EXPECT_EQ(order.Agrees(), c.agrees) << c.what;
  }
}

}  // namespace
