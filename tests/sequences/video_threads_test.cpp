// A recording cut short (a camera whose battery died) has as many frames, and the same pictures,
// on every machine: whatever the threads of the reader's decoders, the count and every frame are
// those of a plain decode on one thread. A decoder on frame threads reports the cut packet while
// it still holds pictures decoded after it; a count that stopped there lost the last frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

namespace {

struct CutClip {
  const char* name;
  const char* options;
};

void PrintTo(const CutClip& c, std::ostream* os) { *os << c.name; }

// B pictures held back for reordering, and HEVC's deeper reordering, at the cut.
const CutClip kClips[] = {
    {"h264_b_pictures", "-c:v libx264 -bf 3 -g 10 -movflags +faststart"},
    {"hevc_b_pictures",
     "-c:v libx265 -x265-params log-level=none:bframes=4:keyint=10 -movflags +faststart"},
};

// Where the file is cut, in hundredths of its size.
const int kCutPercent[] = {60, 75, 90};

const int kThreads[] = {1, 2, 8};

std::string CutCopy(const seqtest::TempDir& dir, const std::string& whole, int percent) {
  const std::string cut = dir.File("cut" + std::to_string(percent) + ".mp4");
  std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(cut, std::filesystem::file_size(whole) * percent / 100);
  return cut;
}

class VideoThreadsTest : public ::testing::TestWithParam<CutClip> {};

TEST_P(VideoThreadsTest, CutFileReadsAsOneThreadOnEveryThreadCount) {
  if (!videotest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg command not available";
  seqtest::TempDir dir;
  const std::string whole = videotest::MakeClip(dir, "whole.mp4", GetParam().options, 60);
  if (whole.empty()) GTEST_SKIP() << "encoder not available";
  for (const int percent : kCutPercent) {
    const std::string cut = CutCopy(dir, whole, percent);
    const std::vector<std::uint64_t> ref = videotest::SequentialHashes(cut);
    ASSERT_GT(ref.size(), 3u) << percent << "% cut";
    for (const int threads : kThreads) {
      SCOPED_TRACE(std::to_string(percent) + "% cut, " + std::to_string(threads) + " threads");
      VideoFile video;
      video.SetDecoderThreads(threads);
      ASSERT_EQ(video.Open(cut), VideoError::kNone);
      ASSERT_EQ(video.Info().frames, static_cast<int>(ref.size()));
      VideoPicture picture;
      const int frames = video.Info().frames;
      for (int n = 0; n < frames; ++n) {
        ASSERT_TRUE(video.ReadFrame(n, picture)) << "frame " << n;
        ASSERT_EQ(videotest::HashPicture(picture), ref[n]) << "frame " << n;
      }
      // The last frames again by a jump, as a user goes to the end.
      for (int n = frames - 1; n >= frames - 3; --n) {
        ASSERT_TRUE(video.ReadFrame(n, picture)) << "frame " << n;
        ASSERT_EQ(videotest::HashPicture(picture), ref[n]) << "frame " << n;
      }
      EXPECT_FALSE(video.ReadFrame(frames, picture));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoThreadsTest, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
