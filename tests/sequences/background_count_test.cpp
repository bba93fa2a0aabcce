// The count of pictures beside the reading, alone: held before a packet and released, yielding
// to a reader's seek only when it confirms a promise, stopped early, and the pictures of a cut
// file's patched frames decoded from the start and kept.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/video/background_count.h"
#include "platform/video/video_index.h"
#include "video_clips.h"
#include "video_parts.h"

namespace {

using platform::BackgroundCount;
using platform::DecoderUse;
using platform::VideoIndex;

constexpr int kFrames = 40;
// Long enough for a count that goes on to pass the packet it should wait before.
constexpr auto kSettle = std::chrono::milliseconds(200);

// Waits until the count has counted `packets`, at most a few seconds.
bool CountReaches(const BackgroundCount& count, int packets) {
  for (int i = 0; i < 500 && count.PacketsCounted() < packets; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return count.PacketsCounted() >= packets;
}

class BackgroundCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_FFMPEG();
    path_ = videotest::MakeClip(dir_, "count.mp4", "-c:v libx264 -g 10 -bf 2", kFrames);
    counted_ = std::make_unique<videotest::ClipCount>(path_);
    ASSERT_TRUE(counted_->count);
  }

  BackgroundCount& Count() { return *counted_->count; }
  const VideoIndex& Index() const { return counted_->index; }
  // Starts the count held before packet `serial`; whether it gets there.
  bool StartHeldAt(int serial) {
    Count().HoldAt(serial);
    Count().Start(DecoderUse::kCounting);
    return CountReaches(Count(), serial);
  }

  seqtest::TempDir dir_;
  std::string path_;
  std::unique_ptr<videotest::ClipCount> counted_;
};

TEST_F(BackgroundCountTest, AHeldCountWaitsBeforeItsPacketUntilReleased) {
  ASSERT_TRUE(StartHeldAt(12));
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(Count().PacketsCounted(), 12) << "a held count stays before its packet";
  EXPECT_FALSE(Index().Finished());

  Count().HoldAt(-1);
  Count().WaitUntilDone();
  EXPECT_EQ(Count().PacketsCounted(), Index().Packets());
  ASSERT_TRUE(Index().Finished());
  EXPECT_EQ(Index().Frames(), kFrames);
  EXPECT_EQ(Index().LongestGroup(), 10);
  EXPECT_TRUE(Count().PatchesKept()) << "a whole file has no patched pictures to wait for";
}

// Only a count that confirms a promise gives the machine to a reader that seeks; one the reader
// waits for never does.
TEST_F(BackgroundCountTest, OnlyAConfirmingCountYieldsWhileTheReaderSeeks) {
  for (const DecoderUse use : {DecoderUse::kConfirming, DecoderUse::kCounting}) {
    const bool yields = use == DecoderUse::kConfirming;
    SCOPED_TRACE(yields ? "confirming" : "counting");
    videotest::ClipCount counted(path_);
    ASSERT_TRUE(counted.count);
    BackgroundCount& count = *counted.count;
    count.SetReaderSeeking(true);
    count.Start(use);
    std::this_thread::sleep_for(kSettle);
    if (yields) {
      EXPECT_EQ(count.PacketsCounted(), 0);
      EXPECT_FALSE(counted.index.Finished());
      count.SetReaderSeeking(false);
    }
    count.WaitUntilDone();
    EXPECT_TRUE(counted.index.Finished());
    EXPECT_EQ(counted.index.Frames(), kFrames);
  }
}

TEST_F(BackgroundCountTest, StoppingAHeldCountEndsItWithTheIndexFinished) {
  ASSERT_TRUE(StartHeldAt(5));
  Count().Stop();  // returns although the count is held
  EXPECT_LE(Count().PacketsCounted(), 6) << "the packet it waited before is the last";
  EXPECT_TRUE(Index().Finished()) << "readers waiting for frames are woken";
  EXPECT_LT(Index().Frames(), kFrames);
  Count().WaitForPatches();  // returns for a stopped count
}

// A transport stream cut inside its last packet: the decoder patches its last pictures, which
// the count finds, decodes once more from the start and keeps.
TEST(PatchedPicturesTest, ACutFilesPatchedPicturesAreKeptOnceTheCountEnds) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string path = videotest::MakeClip(dir, "cut.ts", "-c:v libx264 -bf 2 -g 12", 60,
                                               "testsrc2=size=352x288:rate=25");
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(std::system(("truncate -s -600 '" + path + "'").c_str()), 0);
  videotest::ClipCount counted(path);
  ASSERT_TRUE(counted.count);
  BackgroundCount& count = *counted.count;
  const VideoIndex& index = counted.index;
  count.Start(DecoderUse::kCounting);
  count.WaitForPatches();
  ASSERT_TRUE(index.Finished());
  ASSERT_TRUE(index.AnyPatched());
  EXPECT_GT(count.PacketsPatched(), 0);
  int patched = 0;
  for (int n = 0; n < index.Frames(); ++n) {
    EXPECT_EQ(count.PatchedPicture(n) != nullptr, index.IsPatched(n)) << "frame " << n;
    patched += index.IsPatched(n);
  }
  EXPECT_GT(patched, 0);

  // A patched frame far from those kept is decoded from the start again, and kept instead.
  int first = 0;
  while (!index.IsPatched(first)) ++first;
  EXPECT_GT(count.DecodeFromStart(first), 0);
  EXPECT_NE(count.PatchedPicture(first), nullptr);
  count.WaitUntilDone();
}

}  // namespace
