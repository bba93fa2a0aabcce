// Frames read by the container's promise right after opening are the plain decode's, or the
// promise is dropped and the count decides: a packet whose units stand but whose picture the
// decoder refuses, a key frame the container names that the decoder does not call one. Each
// fixture is a small clip made by the test and edited in its bytes as a byte error or a careless
// muxer leaves it; each frame is read on a fresh opening, with the count held or free, and again
// after the count, against a plain decode from the start.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "h264_units.h"
#include "mp4_boxes.h"
#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

namespace {

using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

struct Sample {
  std::int64_t pos;
  int size;
  bool key;
  std::int64_t pts;
};

// The video packets of `path` in file order.
std::vector<Sample> VideoPackets(const std::string& path) {
  std::vector<Sample> packets;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return packets;
  AVPacket* packet = av_packet_alloc();
  const int stream = avformat_find_stream_info(format, nullptr) >= 0
                         ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                         : -1;
  while (stream >= 0 && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream)
      packets.push_back({packet->pos, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                         packet->pts});
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return packets;
}

// The frame the container promises for packet `serial`: its place in timestamp order.
int PromisedFrame(const std::vector<Sample>& packets, int serial) {
  int frame = 0;
  for (const Sample& p : packets) frame += p.pts < packets[serial].pts;
  return frame;
}

// Whether packet `serial` is shown before a packet decoded before it: a B picture.
bool ShownEarlier(const std::vector<Sample>& packets, int serial) {
  for (int before = 0; before < serial; ++before)
    if (packets[before].pts > packets[serial].pts) return true;
  return false;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Waits for the count and its end's work, and takes the count.
void WaitForCount(VideoFile& video) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!video.BackgroundDone()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the count did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  video.TakeFinishedIndex();
}

// Reads each frame of `jumps` as the first read after a fresh opening, the count held before
// packet `hold` (-1: free; a held count is let go from another thread a little later, so that a
// read waiting for it goes on), then the frame and the one before it again after the count:
// every picture the plain decode's.
void ExpectJumpsExact(const std::string& clip, int hold, const std::vector<int>& jumps,
                      const std::vector<std::uint64_t>& plain) {
  for (const int n : jumps) {
    SCOPED_TRACE("frame " + std::to_string(n) + ", count held at " + std::to_string(hold));
    VideoFile video;
    video.HoldCountAt(hold);
    ASSERT_EQ(video.Open(clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
    std::thread release;
    if (hold >= 0)
      release = std::thread([&video] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        video.HoldCountAt(-1);
      });
    VideoPicture picture;
    const bool read = video.ReadFrame(n, picture);
    if (release.joinable()) release.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(videotest::HashPicture(picture), plain[n]) << "right after opening";
    WaitForCount(video);
    ASSERT_EQ(video.Info().frames, static_cast<int>(plain.size()));
    for (const int again : {n, n - 1}) {
      ASSERT_TRUE(video.ReadFrame(again, picture));
      EXPECT_EQ(videotest::HashPicture(picture), plain[again]) << "frame " << again << " counted";
    }
  }
}

// A B picture in the first packet from the middle on whose picture others refer to or not, as
// `referred` says, made one the decoder refuses (`overwrite`: its slice header overwritten with
// eight bytes of 0xFF after the unit's length and its one byte of header, which the headers'
// check finds; else RefuseByQuantiser, which it cannot).
struct Hit {
  std::string clip;
  int serial = -1;
  int frame = -1;  // promised
};

Hit RefuseBPicture(const seqtest::TempDir& dir, const std::string& clip, bool referred,
                   bool overwrite, const std::string& name) {
  const std::vector<Sample> packets = VideoPackets(clip);
  std::string bytes = ReadAll(clip);
  const auto refersTo = [&](int serial) {
    return (bytes[static_cast<std::size_t>(packets[serial].pos) + 4] & 0x60) != 0;
  };
  Hit hit;
  for (int serial = static_cast<int>(packets.size()) / 2; serial < static_cast<int>(packets.size());
       ++serial) {
    if (packets[serial].key || packets[serial].size < 64 || !ShownEarlier(packets, serial) ||
        refersTo(serial) != referred)
      continue;
    hit.serial = serial;
    break;
  }
  if (hit.serial < 0) return hit;
  const Sample& p = packets[hit.serial];
  if (overwrite) bytes.replace(static_cast<std::size_t>(p.pos) + 5, 8, std::string(8, '\xff'));
  hit.clip = dir.Write(name, bytes);
  if (!overwrite && !videotest::RefuseByQuantiser(hit.clip, p.pos, p.size)) hit.serial = -1;
  hit.frame = PromisedFrame(packets, hit.serial);
  return hit;
}

// A clip of 60 frames (groups of `group`) with one B picture refused as RefuseBPicture leaves
// it, its plain decode, and whether its frames are promised right after opening with the count
// held before that packet.
struct Refused {
  Hit hit;
  std::vector<std::uint64_t> plain;
  bool promised = false;
};

void MakeRefused(const seqtest::TempDir& dir, int group, bool referred, bool overwrite,
                 Refused& out) {
  // A constant quantiser, so that a B picture raises it over the parameter set's.
  const std::string made = videotest::MakeClip(
      dir, "b.mp4", "-c:v libx264 -bf 3 -qp 30 -g " + std::to_string(group), 60,
      "testsrc2=size=160x120:rate=25");
  ASSERT_FALSE(made.empty());
  out.hit = RefuseBPicture(dir, made, referred, overwrite, "refused.mp4");
  ASSERT_GE(out.hit.serial, 0) << "no such B picture";
  out.plain = videotest::SequentialHashes(out.hit.clip);
  ASSERT_EQ(out.plain.size(), 59u) << "the decoder shows a picture for the packet";
  VideoFile opened;
  opened.HoldCountAt(out.hit.serial);
  ASSERT_EQ(opened.Open(out.hit.clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
  out.promised = opened.FramesPromised();
  opened.HoldCountAt(-1);
}

// A referenced B picture the decoder refuses: its header does not read, so the
// container is not taken at its word, and every frame after it (in its group and the later ones)
// is the plain decode's.
TEST(PromisedFramesTest, APacketWhoseHeaderDoesNotReadLeavesTheFramesToTheCount) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  Refused r;
  ASSERT_NO_FATAL_FAILURE(MakeRefused(dir, 20, true, true, r));
  EXPECT_FALSE(r.promised);
  std::vector<int> jumps;
  for (int n = r.hit.frame; n < 59; n += 4) jumps.push_back(n);
  jumps.push_back(58);
  ExpectJumpsExact(r.hit.clip, r.hit.serial, jumps, r.plain);
  ExpectJumpsExact(r.hit.clip, -1, jumps, r.plain);
}

// A disposable B picture the decoder refuses while every header reads: the promise stands until
// a run passes over the frame, and the frames after it in its group are the plain decode's (read
// once the count has come).
TEST(PromisedFramesTest, ARunThatPassesOverAPromisedFrameDropsThePromise) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  Refused r;
  ASSERT_NO_FATAL_FAILURE(MakeRefused(dir, 30, false, false, r));
  ASSERT_TRUE(r.promised) << "the headers' check found the picture: no run is checked";
  const std::vector<int> jumps = {r.hit.frame, r.hit.frame + 1, r.hit.frame + 2};
  ExpectJumpsExact(r.hit.clip, r.hit.serial, jumps, r.plain);
}

// An HEVC clip whose sample table lies about key frames: without a sync-sample table (every
// sample a key frame), and with one P picture listed in it. A jump right after opening starts at
// a picture the decoder does not call a key frame: the promise goes, and the frame is the plain
// decode's.
TEST(PromisedFramesTest, KeyFramesTheContainerAloneNamesAreConfirmed) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string made =
      videotest::MakeClip(dir, "h.mp4",
                          "-c:v libx265 -bf 2 -g 10 -keyint_min 6 -x265-params log-level=none", 30);
  ASSERT_FALSE(made.empty());
  const std::string bytes = ReadAll(made);
  const std::size_t stss = videotest::SampleTableBox(bytes, "stss");
  ASSERT_NE(stss, std::string::npos);

  std::string unlisted = bytes;
  unlisted.replace(stss + 4, 4, "free");

  // The first picture after the second key frame shown after every picture decoded before it.
  const std::vector<Sample> packets = VideoPackets(made);
  int keys = 0;
  int p = -1;
  for (int serial = 0; serial < static_cast<int>(packets.size()) && p < 0; ++serial) {
    keys += packets[serial].key;
    if (keys == 2 && !packets[serial].key && !ShownEarlier(packets, serial)) p = serial;
  }
  ASSERT_GE(p, 0);
  std::string listed = bytes;
  const std::uint32_t entries = videotest::Get32(listed, stss + 12);
  std::size_t at = stss + 16;
  while (at < stss + 16 + 4 * entries && videotest::Get32(listed, at) < static_cast<unsigned>(p + 1))
    at += 4;
  std::string number(4, '\0');
  videotest::Put32(number, 0, static_cast<std::uint32_t>(p + 1));
  videotest::InsertInSampleTable(listed, "stss", at, number);
  videotest::Put32(listed, stss + 12, entries + 1);

  struct Case {
    const char* name;
    const std::string& bytes;
  };
  for (const Case& c : {Case{"unlisted.mp4", unlisted}, Case{"listed.mp4", listed}}) {
    SCOPED_TRACE(c.name);
    const std::string clip = dir.Write(c.name, c.bytes);
    const std::vector<std::uint64_t> plain = videotest::SequentialHashes(clip);
    ASSERT_EQ(plain.size(), 30u);

    // The count alone finds the key frames it was promised wrong.
    VideoFile counted;
    counted.HoldCountAt(0);
    ASSERT_EQ(counted.Open(clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
    ASSERT_TRUE(counted.FramesPromised()) << "the container's key frames are not promised";
    counted.HoldCountAt(-1);
    WaitForCount(counted);
    EXPECT_FALSE(counted.FramesPromised()) << "the count did not confirm the key frames";

    std::vector<int> jumps;
    for (int n = 1; n < 30; ++n) jumps.push_back(n);
    ExpectJumpsExact(clip, 0, jumps, plain);
    ExpectJumpsExact(clip, -1, jumps, plain);
  }
}

}  // namespace
