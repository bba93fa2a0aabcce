// The memory of the pictures kept for steps back: the videos open together keep within the
// program's one budget and still read exactly; a video whose every picture decodes on its own
// keeps none; and reading in order writes its pictures into buffers used before, not fresh ones.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/video/picture_budget.h"
#include "platform/video/picture_buffers.h"
#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

using platform::PictureBudget;
using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

namespace {

struct Clip {
  seqtest::TempDir dir;
  std::string path;
  std::vector<std::uint64_t> reference;

  Clip(const std::string& name, const std::string& options, int frames) {
    path = videotest::MakeClip(dir, name, options, frames, "testsrc2=size=320x240:rate=25");
    if (!path.empty()) reference = videotest::SequentialHashes(path);
  }
};

constexpr const char* kLongGroups = "-c:v libx264 -bf 3 -g 100 -x264-params scenecut=0";

// Reads frame `n` and compares it with the decode from the start.
void ExpectExact(VideoFile& video, const Clip& clip, int n) {
  VideoPicture picture;
  ASSERT_TRUE(video.ReadFrame(n, picture)) << "frame " << n;
  ASSERT_EQ(videotest::HashPicture(picture), clip.reference[n]) << "frame " << n;
}

// The program's budget set smaller for one test, and set back.
class SmallBudget {
 public:
  explicit SmallBudget(std::size_t bytes) : before_(PictureBudget::Shared().Total()) {
    PictureBudget::Shared().SetTotal(bytes);
  }
  ~SmallBudget() { PictureBudget::Shared().SetTotal(before_); }

 private:
  std::size_t before_;
};

TEST(VideoMemoryTest, VideosOpenTogetherKeepWithinTheOneBudget) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip("long.mp4", kLongGroups, 200);
  ASSERT_EQ(clip.reference.size(), 200u);
  // About 36 pictures of 320x240 in 4:2:0.
  constexpr std::size_t kTotal = std::size_t{4} << 20;
  const SmallBudget small(kTotal);
  std::array<VideoFile, 3> videos;
  // The first takes the budget whole; those opened later have it give back.
  ASSERT_EQ(videos[0].Open(clip.path), VideoError::kNone);
  ExpectExact(videos[0], clip, 199);
  EXPECT_GT(videos[0].PicturesKept(), 20);
  for (std::size_t i = 1; i < videos.size(); ++i)
    ASSERT_EQ(videos[i].Open(clip.path), VideoError::kNone);
  // Each in turn jumps and steps back, as a user going from one window to the next, the last
  // opened first.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = videos.size(); i-- > 0;) {
      const int jump = 180 - 40 * static_cast<int>(i) - 15 * round;
      ExpectExact(videos[i], clip, jump);
      for (int n = jump - 1; n > jump - 10; --n) ExpectExact(videos[i], clip, n);
      EXPECT_LE(PictureBudget::Shared().Used(), kTotal) << "video " << i << " round " << round;
      EXPECT_GT(videos[i].PicturesKept(), 8) << "its share holds its steps back";
    }
  }
  videos[0].Close();
  videos[1].Close();
  // Alone again, the one left takes the budget whole.
  ExpectExact(videos[2], clip, 150);
  EXPECT_GT(videos[2].PicturesKept(), 20);
  EXPECT_LE(PictureBudget::Shared().Used(), kTotal);
  videos[2].Close();
  EXPECT_EQ(PictureBudget::Shared().Used(), 0u) << "closed videos hold nothing";
}

TEST(VideoMemoryTest, AVideoWhosePicturesDecodeAloneKeepsNone) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip("intra.avi", "-c:v mjpeg -q:v 5", 40);
  ASSERT_EQ(clip.reference.size(), 40u);
  VideoFile video;
  ASSERT_EQ(video.Open(clip.path), VideoError::kNone);
  for (int n = 0; n < 20; ++n) ExpectExact(video, clip, n);
  for (int n = 30; n > 25; --n) ExpectExact(video, clip, n);
  EXPECT_EQ(video.PicturesKept(), 0);
}

TEST(VideoMemoryTest, ReadingInOrderReusesItsPicturesBuffers) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip("long.mp4", kLongGroups, 200);
  ASSERT_EQ(clip.reference.size(), 200u);
  VideoFile video;
  ASSERT_EQ(video.Open(clip.path), VideoError::kNone);
  video.SetPictureBudget(std::size_t{1} << 20);  // a few pictures
  for (int n = 0; n < 100; ++n) ExpectExact(video, clip, n);
  const long made = platform::CountRecycledBuffers().made;
  EXPECT_GT(made, 0) << "the reading decoder takes the recycled buffers";
  for (int n = 100; n < 200; ++n) ExpectExact(video, clip, n);
  // Each picture kept lets an older one go: its buffer is the next picture's.
  constexpr long kSlack = 4;
  EXPECT_LE(platform::CountRecycledBuffers().made - made, kSlack);
  // The next video takes the buffers the first let go.
  video.Close();
  VideoFile next;
  ASSERT_EQ(next.Open(clip.path), VideoError::kNone);
  next.SetPictureBudget(std::size_t{1} << 20);
  for (int n = 0; n < 50; ++n) ExpectExact(next, clip, n);
  EXPECT_LE(platform::CountRecycledBuffers().made - made, kSlack);
}

}  // namespace
