// A recording with bytes changed in its middle (the decoder conceals what it cannot decode): the
// pictures it patches depend on every picture decoded before them, so a jump to any frame shows
// what the decode from the start shows, however the reader's decoders are threaded.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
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

// Files found by fuzzing whose damage a frame depends on without the picture saying so: an
// edit list cuts a damaged key picture from the start (the decoder conceals it, tells of it only
// in its log, and shows only the pictures decoded over it); an FFV1 slice whose header does not
// read, a motion JPEG picture cut short (the decoder leaves the area it cannot decode as its
// memory held it), motion JPEG pictures without tables of their own (the decoder takes those of
// the picture it decoded before), an H.264 file whose damaged packets leave the decoder otherwise
// than a seek finds it at the start (its first frame, read twice, came out another picture the
// second time). Each frame reads, before the count
// and after it, jumped to or stepped to from the frame before, as stepping from the start of the
// file reads it (or fails as it fails).
TEST(VideoDamageTest, FramesOverUnseenDamageReadTheSameByJumpsAndBySteps) {
  const std::string found = std::string(ZORVAT_SOURCE_DIR) + "/fuzz/regressions/video/";
  for (const char* name : {"damage-in-a-picture-cut-by-an-edit-list", "ffv1-slice-left-unwritten",
                           "mjpeg-picture-cut-short", "mjpeg-pictures-without-their-tables",
                           "h264-damage-that-stays-in-the-decoder"}) {
    SCOPED_TRACE(name);
    const std::string clip = found + name;
    VideoPicture picture;
    // A picture's hash, 0 for a frame that does not read.
    const auto read = [&picture](VideoFile& video, int n) {
      return video.ReadFrame(n, picture) ? videotest::HashPicture(picture) : 0;
    };
    std::vector<std::uint64_t> steps;
    {
      VideoFile video;
      ASSERT_EQ(video.Open(clip), VideoError::kNone);
      for (int n = 0; n < video.Info().frames; ++n) steps.push_back(read(video, n));
    }
    ASSERT_GE(steps.size(), 4u);
    ASSERT_NE(steps[0], 0u);
    // Frame n as the first read of a fresh opening, or stepped to from frame n - 1 read first;
    // then, after the count, once more and stepped to again.
    for (int n = static_cast<int>(steps.size()) - 1; n >= 0; --n) {
      for (const bool stepIn : {false, true}) {
        std::vector<int> early = {n};
        if (stepIn && n > 0) early.insert(early.begin(), n - 1);
        VideoFile video;
        ASSERT_EQ(video.Open(clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
        for (const int k : early) EXPECT_EQ(read(video, k), steps[k]) << "frame " << k << " early";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!video.BackgroundDone()) {
          ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the count did not end";
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        video.TakeFinishedIndex();
        for (const int k : {n, n - 1, n})
          if (k >= 0) EXPECT_EQ(read(video, k), steps[k]) << "frame " << k << " counted";
      }
    }
  }
}

// A motion JPEG picture whose Huffman tables were lost (their segment turned into a comment, the
// packet keeping its size) among pictures with tables of their own: the decode from the start
// gives it the decoder's own tables, a jump to it after a later picture would give it the later
// picture's.
TEST(VideoDamageTest, AJpegPictureWithoutItsHuffmanTablesReadsAsTheDecodeFromTheStart) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string made = videotest::MakeClip(dir, "tables.avi", "-c:v mjpeg -huffman optimal", 6,
                                               "testsrc2=size=64x48:rate=25");
  ASSERT_FALSE(made.empty());
  std::string bytes = videotest::ReadBytes(made);
  const std::size_t picture = bytes.find("\xff\xd8\xff");
  const std::size_t tables = bytes.find("\xff\xc4", picture);
  ASSERT_LT(tables, bytes.find("\xff\xda", picture)) << "the first picture defines its tables";
  bytes[tables + 1] = '\xfe';
  const std::string clip = dir.Write("lost.avi", bytes);
  const std::vector<std::uint64_t> reference = videotest::SequentialHashes(clip);
  ASSERT_EQ(reference.size(), 6u);

  VideoFile video;
  ASSERT_EQ(video.Open(clip), VideoError::kNone);
  for (const int n : {4, 0, 1, 0, 5, 0})
    ASSERT_NO_FATAL_FAILURE(videotest::ExpectSequentialPicture(video, reference, n, "read"));
}

// A motion JPEG whose third picture is smaller than the others, as a camera that changes its mode
// writes it: the decoder takes a picture under three quarters of the stream's height for a field
// when it is the first it decodes, and waits for the other field; after other pictures it shows
// it. Every frame, read in any order, shows what reading from the start shows (the program shows
// every picture at the video's size).
TEST(VideoDamageTest, AJpegPictureOfAnotherSizeReadsAsTheDecodeFromTheStart) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  ASSERT_FALSE(videotest::MakeClip(dir, "big%d.jpg", "-c:v mjpeg", 4, "testsrc2=size=64x48:rate=25")
                   .empty());
  ASSERT_FALSE(videotest::MakeClip(dir, "small.jpg", "-c:v mjpeg", 1, "testsrc2=size=64x32:rate=25")
                   .empty());
  const std::vector<std::string> order = {"big1.jpg", "big2.jpg", "small.jpg", "big3.jpg",
                                          "big4.jpg"};
  for (std::size_t i = 0; i < order.size(); ++i)
    dir.Write("picture" + std::to_string(i + 1) + ".jpg", videotest::ReadBytes(dir.File(order[i])));
  const std::string clip = dir.File("sizes.avi");
  const std::string mux = "ffmpeg -nostdin -y -loglevel error -framerate 25 -i '" +
                          dir.File("picture%d.jpg") + "' -c copy '" + clip + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(mux.c_str()), 0);
  ASSERT_EQ(videotest::SequentialHashes(clip).size(), 5u) << "the decode from the start shows all";

  std::vector<std::uint64_t> inOrder;
  {
    VideoFile video;
    ASSERT_EQ(video.Open(clip), VideoError::kNone);
    for (int n = 0; n < 5; ++n) {
      VideoPicture picture;
      ASSERT_TRUE(video.ReadFrame(n, picture)) << "frame " << n;
      inOrder.push_back(videotest::HashPicture(picture));
    }
  }
  EXPECT_NE(inOrder[2], inOrder[1]);
  VideoFile video;
  ASSERT_EQ(video.Open(clip), VideoError::kNone);
  for (const int n : {2, 0, 3, 2, 4, 1, 2})
    ASSERT_NO_FATAL_FAILURE(videotest::ExpectSequentialPicture(video, inOrder, n, "read"));
}

}  // namespace
