// Steps back while the pictures before those kept are decoded ahead on a thread of their own:
// every frame is the picture a decode from the start shows, across group borders and after
// jumps, whether the refill keeps up or not; a step back that waited long enough finds its
// picture decoded (the reading decoder decodes nothing); a refill abandoned by a jump, a close or
// the reader's end leaves nothing behind; frames that decode alone are never refilled.

#include <gtest/gtest.h>

#include <memory>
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

constexpr int kFrames = 100;
constexpr int kGroup = 24;  // key frames at 0, 24, 48, 72, 96
constexpr const char* kGroups = "-c:v libx264 -bf 3 -g 24 -x264-params scenecut=0";
// A budget of about twenty of the clip's pictures: runs of steps back outlast it many times.
constexpr std::size_t kSmallBudget = std::size_t{1} << 20;
// Steps forward again after a run of steps back that the budget keeps: a quarter of it.
constexpr int kTurnRound = 4;

struct Clip {
  seqtest::TempDir dir;
  std::string path;
  std::vector<std::uint64_t> reference;

  explicit Clip(const std::string& name = "groups.mp4", const std::string& options = kGroups) {
    path = videotest::MakeClip(dir, name, options, kFrames, "testsrc2=size=160x120:rate=25");
    if (!path.empty()) reference = videotest::SequentialHashes(path);
  }
};

void ExpectExact(VideoFile& video, const Clip& clip, int n, const char* how) {
  videotest::ExpectSequentialPicture(video, clip.reference, n, how);
}

// Steps back from `from` to `to`; with `pause`, the refill ends its pass before each step.
void StepBack(VideoFile& video, const Clip& clip, int from, int to, bool pause, const char* how) {
  for (int n = from; n >= to && !::testing::Test::HasFatalFailure(); --n) {
    ExpectExact(video, clip, n, how);
    if (pause) video.WaitForRefill();
  }
}

class VideoBackRefillTest : public ::testing::TestWithParam<VideoFile::Indexing> {};

// Unpaused, the refill races the steps: a frame comes from its pictures, from the reader's own
// decode, or from a pass the read waited for.
TEST_P(VideoBackRefillTest, StepsBackAcrossGroupsAndAfterAJumpReadTheSequentialPictures) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip;
  ASSERT_EQ(clip.reference.size(), static_cast<std::size_t>(kFrames));
  VideoFile video;
  ASSERT_EQ(video.Open(clip.path, GetParam()), VideoError::kNone);
  video.SetPictureBudget(kSmallBudget);
  StepBack(video, clip, kFrames - 1, kFrames - 1 - 3 * kGroup, false, "back from the last");
  ExpectExact(video, clip, 60, "jump");
  StepBack(video, clip, 59, 30, false, "back after the jump");
  video.WaitForRefill();
  StepBack(video, clip, 29, 20, true, "back, paused");
  EXPECT_GT(video.Stats().packetsRefilled, 0) << "the refill decoded ahead";
}

INSTANTIATE_TEST_SUITE_P(Indexing, VideoBackRefillTest,
                         ::testing::Values(VideoFile::Indexing::kWhole,
                                           VideoFile::Indexing::kInBackground),
                         [](const auto& info) {
                           return info.param == VideoFile::Indexing::kWhole ? "counted"
                                                                            : "promised";
                         });

// With time between the steps, each step back finds its picture decoded ahead, over three group
// borders, and steps forward again find the pictures just stepped over: the reading decoder
// decodes nothing after the jump.
TEST(VideoBackRefill, PausedStepsBackDecodeNothingOnTheReadingDecoder) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip;
  ASSERT_EQ(clip.reference.size(), static_cast<std::size_t>(kFrames));
  VideoFile video;
  ASSERT_EQ(video.Open(clip.path), VideoError::kNone);
  video.SetPictureBudget(kSmallBudget);
  ExpectExact(video, clip, kFrames - 1, "jump to the last");
  video.ResetStats();
  const int lowest = kFrames - 2 - 3 * kGroup;
  StepBack(video, clip, kFrames - 2, lowest, true, "paused back");
  EXPECT_EQ(video.Stats().packetsDecoded, 0);
  EXPECT_GT(video.Stats().packetsRefilled, 3 * kGroup);
  // Turning round: the pictures stepped over last are still kept beside those decoded ahead.
  for (int n = lowest + 1; n <= lowest + kTurnRound; ++n) ExpectExact(video, clip, n, "forward");
  EXPECT_EQ(video.Stats().packetsDecoded, 0);
}

struct Abandon {
  const char* name;
  enum Kind { kJumpBack, kJumpOn, kClose, kEnd } kind;
};

void PrintTo(const Abandon& a, std::ostream* os) { *os << a.name; }

class VideoRefillAbandonTest : public ::testing::TestWithParam<Abandon> {};

// A refill started by a step back and abandoned at once: the reader reads exactly afterwards, and
// the pictures the dropped pass decoded never reach those kept.
TEST_P(VideoRefillAbandonTest, LeavesNothingBehind) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip;
  ASSERT_EQ(clip.reference.size(), static_cast<std::size_t>(kFrames));
  auto video = std::make_unique<VideoFile>();
  ASSERT_EQ(video->Open(clip.path, VideoFile::Indexing::kInBackground), VideoError::kNone);
  ExpectExact(*video, clip, kFrames - 1, "last");
  ExpectExact(*video, clip, kFrames - 2, "back, the refill starts");
  switch (GetParam().kind) {
    case Abandon::kJumpBack:
    case Abandon::kJumpOn: {
      const int to = GetParam().kind == Abandon::kJumpBack ? 30 : kFrames - 1;
      ExpectExact(*video, clip, to, "jump");
      video->WaitForRefill();
      const int kept = video->PicturesKept();
      ExpectExact(*video, clip, to, "again");
      EXPECT_EQ(video->PicturesKept(), kept) << "the dropped pass's pictures were taken";
      StepBack(*video, clip, to - 1, to - 12, true, "back after the jump");
      break;
    }
    case Abandon::kClose:
      video->Close();
      EXPECT_FALSE(video->IsOpen());
      ASSERT_EQ(video->Open(clip.path), VideoError::kNone);
      StepBack(*video, clip, 50, 40, false, "reopened");
      break;
    case Abandon::kEnd:
      video.reset();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, VideoRefillAbandonTest,
                         ::testing::Values(Abandon{"jump_back", Abandon::kJumpBack},
                                           Abandon{"jump_on", Abandon::kJumpOn},
                                           Abandon{"close", Abandon::kClose},
                                           Abandon{"end", Abandon::kEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Intra {
  const char* name;
  const char* file;
  const char* options;
};

void PrintTo(const Intra& c, std::ostream* os) { *os << c.name; }

class VideoRefillIntraTest : public ::testing::TestWithParam<Intra> {};

// Every picture a key frame: a step back decodes its one picture, no refill runs.
TEST_P(VideoRefillIntraTest, NeedsNoRefill) {
  SKIP_WITHOUT_FFMPEG();
  const Clip clip(GetParam().file, GetParam().options);
  ASSERT_EQ(clip.reference.size(), static_cast<std::size_t>(kFrames));
  VideoFile video;
  ASSERT_EQ(video.Open(clip.path), VideoError::kNone);
  StepBack(video, clip, kFrames - 1, kFrames - 20, true, "intra back");
  EXPECT_EQ(video.Stats().packetsRefilled, 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoRefillIntraTest,
                         ::testing::Values(Intra{"mjpeg", "intra.avi", "-c:v mjpeg -q:v 5"},
                                           Intra{"h264_every_picture_a_key", "intra.mp4",
                                                 "-c:v libx264 -g 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
