// The decoder's run alone: positioned by each way the reader has (a key frame's timestamp, its
// byte, an earlier key frame, the start of the file by seek, by byte 0 and by a new opening), it
// gives the key frame's picture and the frames after it as a decode from the start shows them.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/background_count.h"
#include "platform/video/decoder_open.h"
#include "platform/video/decoder_run.h"
#include "platform/video/picture_convert.h"
#include "platform/video/video_index.h"
#include "video_clips.h"
#include "video_parts.h"
#include "video_reference.h"

namespace {

using platform::Attempt;
using platform::BackgroundCount;
using platform::DecoderRun;
using platform::DecoderUse;
using platform::DecodeStep;
using platform::Place;
using platform::VideoIndex;

constexpr int kFrames = 60;
constexpr int kGroup = 12;
// Pictures taken from each run: into the group after its key frame.
constexpr int kTaken = 4;

struct Case {
  const char* name;
  // The key the run starts at: the last, the one before it, or the first (0).
  enum { kLast, kBeforeLast, kFirst } key;
  Place place;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DecoderRunTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderRunTest, APositionedRunShowsTheSequentialPicturesFromItsKeyFrame) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string path = videotest::MakeClip(
      dir, "run.ts", "-c:v libx264 -bf 2 -g " + std::to_string(kGroup) + " -f mpegts", kFrames);
  ASSERT_FALSE(path.empty());
  const std::vector<std::uint64_t> reference = videotest::SequentialHashes(path);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kFrames));

  videotest::ClipCount counted(path);
  ASSERT_TRUE(counted.count);
  counted.count->Start(DecoderUse::kCounting);
  counted.count->WaitUntilDone();
  const VideoIndex& index = counted.index;
  videotest::ClipPackets& packets = counted.packets;
  ASSERT_TRUE(index.Finished());
  ASSERT_GE(index.Keys(), 3);

  DecoderRun run(index);
  AVCodecContext* decoder = platform::OpenDecoder(
      packets.source.codec, packets.file.Format()->streams[packets.stream], DecoderUse::kReading);
  ASSERT_NE(decoder, nullptr);
  ASSERT_TRUE(run.Adopt(std::move(packets.file), packets.stream, path, decoder, {}));

  const Case c = GetParam();
  const int key = c.key == Case::kFirst        ? 0
                  : c.key == Case::kBeforeLast ? index.Keys() - 2
                                               : index.Keys() - 1;
  // Read to the end first: a run starts wherever the file stands.
  ASSERT_TRUE(run.Begin({0, Place::kFileStart}));
  while (run.Take(false).kind == DecodeStep::kPicture) av_frame_unref(run.Picture());

  ASSERT_TRUE(run.Begin({key, c.place}));
  const int keyFrame = index.KeyFrame(key);
  EXPECT_EQ(run.KeyFrame(), keyFrame);
  platform::PictureConverter converter;
  platform::VideoPicture picture;
  int expected = keyFrame;
  while (expected < keyFrame + kTaken) {
    const DecodeStep step = run.Take(false);
    ASSERT_EQ(step.kind, DecodeStep::kPicture) << "frame " << expected;
    ASSERT_TRUE(run.Started());
    if (step.frame == VideoIndex::kUnknown) {
      av_frame_unref(run.Picture());
      continue;  // a picture no decode from the start shows
    }
    ASSERT_EQ(step.frame, expected);
    ASSERT_TRUE(converter.Convert(*run.Picture(), picture));
    av_frame_unref(run.Picture());
    EXPECT_EQ(videotest::HashPicture(picture), reference[expected]) << "frame " << expected;
    ++expected;
  }
  EXPECT_TRUE(run.Reaches(expected, keyFrame)) << "decoding on reaches the next frame";
  EXPECT_FALSE(run.PicturePatched());
}

INSTANTIATE_TEST_SUITE_P(Places, DecoderRunTest,
                         ::testing::Values(Case{"timestamp", Case::kLast, Place::kTimestamp},
                                           Case{"byte", Case::kLast, Place::kByte},
                                           Case{"earlier_timestamp", Case::kBeforeLast,
                                                Place::kTimestamp},
                                           Case{"file_start", Case::kFirst, Place::kFileStart},
                                           Case{"byte_zero", Case::kFirst, Place::kByteZero},
                                           Case{"reopen", Case::kFirst, Place::kReopen}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
