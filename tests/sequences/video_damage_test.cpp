// A recording with bytes changed in its middle (the decoder conceals what it cannot decode): the
// pictures it patches depend on every picture decoded before them, so a jump to any frame shows
// what the decode from the start shows, however the reader's decoders are threaded.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

namespace {

// Changes `count` bytes of the media data between a tenth and a half of the file.
std::string Damage(const std::string& clip, int count) {
  std::string bytes = videotest::ReadBytes(clip);
  const std::size_t media = bytes.find("mdat");
  std::mt19937 random(3);
  std::uniform_int_distribution<std::size_t> place(media + bytes.size() / 10,
                                                   bytes.size() * 6 / 10);
  for (int i = 0; i < count; ++i) bytes[place(random)] ^= 0x55;
  return bytes;
}

TEST(VideoDamageTest, JumpsIntoAPatchedRecordingShowTheDecodeFromTheStart) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string clip = videotest::MakeClip(dir, "clean.mp4", "-c:v libx264 -bf 2 -g 12", 60,
                                               "testsrc2=size=320x240:rate=25");
  ASSERT_FALSE(clip.empty());
  const std::string damaged = dir.Write("damaged.mp4", Damage(clip, 6));
  const std::vector<std::uint64_t> reference = videotest::SequentialHashes(damaged);
  ASSERT_EQ(reference.size(), 60u);
  ASSERT_NE(reference, videotest::SequentialHashes(clip)) << "the bytes changed nothing shown";

  for (const VideoFile::Indexing indexing :
       {VideoFile::Indexing::kWhole, VideoFile::Indexing::kInBackground}) {
    VideoFile video;
    ASSERT_EQ(video.Open(damaged, indexing), VideoError::kNone);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 59);
    VideoPicture picture;
    int wrong = 0;
    for (int k = 0; k < 40; ++k) {
      const int n = pick(random);
      ASSERT_TRUE(video.ReadFrame(n, picture)) << "frame " << n;
      wrong += videotest::HashPicture(picture) != reference[n];
    }
    EXPECT_EQ(wrong, 0) << "of 40 jumps";
  }
}

// A fragmented recording whose first picture is damaged (found by fuzzing): frames read right
// after opening, on the container's promise, by a decoder on frame threads, are the ones the count
// then confirms. The damage is told only by the decoder's log, at a moment that depends on its
// threads, so the reads are repeated.
TEST(VideoDamageTest, EarlyReadsOfADamagedRecordingAreTheDecodeFromTheStart) {
  const std::string clip =
      std::string(ZORVAT_SOURCE_DIR) + "/fuzz/regressions/video/early-read-damaged-fragments";
  const std::vector<std::uint64_t> reference = videotest::SequentialHashes(clip);
  ASSERT_EQ(reference.size(), 12u);
  int wrong = 0;
  for (const int threads : {2, 8}) {
    for (int opening = 0; opening < 10; ++opening) {
      VideoFile video;
      video.SetDecoderThreads(threads);
      ASSERT_EQ(video.Open(clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
      VideoPicture picture;
      for (const int n : {11, 6, 0, 10})
        if (video.ReadFrame(n, picture)) wrong += videotest::HashPicture(picture) != reference[n];
    }
  }
  EXPECT_EQ(wrong, 0) << "of 80 reads";
}

}  // namespace
