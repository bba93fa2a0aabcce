// A read abandoned from another thread ends at its next picture and fails; the reader then reads
// every frame exactly again, wherever its decoder stood.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

namespace {

constexpr int kFrames = 240;

TEST(VideoAbandonTest, AnAbandonedReadFailsAtOnceAndTheReaderReadsExactlyAfterIt) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  // One group: the last frame is decoded from the first.
  const std::string path =
      videotest::MakeClip(dir, "group.mp4", "-c:v libx264 -bf 3 -g 300 -x264-params scenecut=0",
                          kFrames, "testsrc2=size=640x480:rate=25");
  ASSERT_FALSE(path.empty());
  const std::vector<std::uint64_t> reference = videotest::SequentialHashes(path);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kFrames));
  VideoFile video;
  ASSERT_EQ(video.Open(path), VideoError::kNone);
  VideoPicture picture;
  const auto expectExact = [&](int n) {
    ASSERT_TRUE(video.ReadFrame(n, picture)) << n;
    EXPECT_EQ(videotest::HashPicture(picture), reference[n]) << n;
  };
  ASSERT_NO_FATAL_FAILURE(expectExact(10));

  // Abandoned before it begins: nothing is decoded.
  video.AbandonReading();
  video.ResetStats();
  EXPECT_FALSE(video.ReadFrame(11, picture));
  EXPECT_EQ(video.Stats().packetsDecoded, 0);
  video.ResumeReading();
  ASSERT_NO_FATAL_FAILURE(expectExact(11));

  // Abandoned while the group is decoded up to its last frame: the read ends long before.
  ASSERT_NO_FATAL_FAILURE(expectExact(1));
  video.ResetStats();
  std::thread abandon([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    video.AbandonReading();
  });
  const bool read = video.ReadFrame(kFrames - 1, picture);
  abandon.join();
  EXPECT_FALSE(read);
  EXPECT_LT(video.Stats().packetsDecoded, kFrames - 10);
  video.ResumeReading();
  // On from where the decoder was left, back into the group, and the frame abandoned.
  for (const int n : {2, kFrames - 1, kFrames - 2, 120, 121})
    ASSERT_NO_FATAL_FAILURE(expectExact(n));
}

}  // namespace
