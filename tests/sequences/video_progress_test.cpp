// A read under way tells another thread how far it has come: the pictures decoded on the way to
// its frame of those it has to decode, rising as the decoder goes, and nothing once it has ended.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/video/video_file.h"
#include "picture_holds.h"
#include "video_clips.h"

using platform::ReadingProgress;
using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;
using videotest::PictureHolds;

namespace {

constexpr int kFrames = 200, kGroup = 100;

TEST(VideoProgressTest, AReadUnderWayTellsHowFarItHasComeAndNothingOnceItHasEnded) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string path = videotest::MakeClip(
      dir, "groups.mp4",
      "-c:v libx264 -bf 2 -g " + std::to_string(kGroup) + " -x264-params scenecut=0", kFrames,
      "testsrc2=size=320x240:rate=25");
  ASSERT_FALSE(path.empty());

  struct Case {
    const char* how;
    int before;  // the frame read first, -1 none
    int frame;
    std::vector<int> holds;
    int total;  // the pictures on the way, -1 where the decoder's standing decides
  };
  const Case cases[] = {
      // From the second group's key frame, 100, to 190.
      {"a jump into the second group", -1, 190, {130, 180}, 91},
      // On from where the decoder stands, no key frame in between.
      {"a read on within the group", 5, 95, {40, 80}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    VideoFile video;
    ASSERT_EQ(video.Open(path), VideoError::kNone);
    ASSERT_EQ(video.Info().frames, kFrames);
    VideoPicture picture;
    if (c.before >= 0) ASSERT_TRUE(video.ReadFrame(c.before, picture));
    EXPECT_FALSE(video.ReadProgress().Known());

    PictureHolds holds(video, c.holds);
    bool read = false;
    std::thread reading([&] { read = video.ReadFrame(c.frame, picture); });
    std::vector<ReadingProgress> seen;
    std::vector<int> heldAt;
    for (const int at : c.holds) {
      const int held = holds.WaitFor(at);
      EXPECT_GE(held, at);
      if (held >= at) {
        heldAt.push_back(held);
        seen.push_back(video.ReadProgress());
      }
      holds.LetGo();
    }
    reading.join();
    EXPECT_TRUE(read);
    EXPECT_FALSE(video.ReadProgress().Known());

    ASSERT_EQ(seen.size(), c.holds.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("held at frame " + std::to_string(heldAt[i]));
      const ReadingProgress& p = seen[i];
      ASSERT_TRUE(p.Known());
      EXPECT_GT(p.Percent(), 0);
      EXPECT_LT(p.Percent(), 100);
      // The pictures left on the way are those up to the frame.
      EXPECT_EQ(p.total - p.done, c.frame - heldAt[i]);
      if (c.total >= 0) EXPECT_EQ(p.total, c.total);
      if (i > 0) EXPECT_GT(p.Percent(), seen[i - 1].Percent());
    }
  }
}

}  // namespace
