// The samples an MP4 or MOV file's tables declare, counted before the file is opened: a file whose
// tables declare more samples than it has bytes is refused at once, with the numbers; every
// other file opens as before.

#include "platform/video/sample_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mp4_boxes.h"
#include "platform/message_service.h"
#include "platform/strings.h"
#include "platform/video/video_file.h"
#include "sequences/avisequence.h"
#include "video_clips.h"

using platform::CountDeclaredSamples;
using platform::VideoError;
using platform::VideoFile;

namespace {

// Rewrites the video's sample table as a hostile file does: `samples` samples of one size, in
// chunks that all point at the first sample's bytes.
void DeclareSamplesOverTheSameBytes(std::string& b, std::uint32_t samples) {
  using videotest::Get32;
  using videotest::Put32;
  using videotest::SampleTableBox;
  using videotest::Shorten;
  const std::size_t stsz = SampleTableBox(b, "stsz"), stsc = SampleTableBox(b, "stsc"),
                    stco = SampleTableBox(b, "stco"), stts = SampleTableBox(b, "stts");
  ASSERT_NE(stsz, std::string::npos);
  ASSERT_NE(stsc, std::string::npos);
  ASSERT_NE(stco, std::string::npos);
  ASSERT_NE(stts, std::string::npos);
  const std::uint32_t chunks = Get32(b, stco + 12);
  const std::uint32_t firstSize = Get32(b, stsz + 20);
  const std::uint32_t firstOffset = Get32(b, stco + 16);
  // One size for every sample, the count the hostile one.
  Put32(b, stsz + 12, firstSize);
  Put32(b, stsz + 16, samples);
  Shorten(b, stsz, 20);
  // Every chunk holds an equal share, and every chunk starts at the first sample.
  Put32(b, stsc + 12, 1);
  Put32(b, stsc + 16, 1);
  Put32(b, stsc + 20, samples / chunks);
  Put32(b, stsc + 24, 1);
  Shorten(b, stsc, 28);
  for (std::uint32_t c = 0; c < chunks; ++c) Put32(b, stco + 16 + 4 * c, firstOffset);
  // One duration for every sample.
  const std::uint32_t delta = Get32(b, stts + 20);
  Put32(b, stts + 12, 1);
  Put32(b, stts + 16, samples);
  Put32(b, stts + 20, delta);
  Shorten(b, stts, 24);
}

constexpr const char* kPicture = "testsrc=size=64x48:rate=25";
constexpr const char* kPictureAndSound = "testsrc=size=64x48:rate=25[out0];sine=d=2:r=8000[out1]";

TEST(SampleTableTest, FilesCountTheSamplesTheirTablesDeclare) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  struct Case {
    const char* file;
    const char* options;
    const char* source;
    bool iso;
    std::int64_t samples;
  };
  const Case cases[] = {
      {"plain.mp4", "-c:v libx264 -bf 2 -g 10", kPicture, true, 30},
      {"sound.mov", "-c:v libx264 -c:a pcm_s16le", kPictureAndSound, true, -1},
      {"fragments.mp4", "-c:v libx264 -g 10 -movflags +frag_keyframe+empty_moov", kPicture, true,
       30},
      {"faststart.mp4", "-c:v libx264 -g 10 -movflags +faststart", kPicture, true, 30},
      {"plain.avi", "-c:v mjpeg", kPicture, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string clip = videotest::MakeClip(dir, c.file, c.options, 30, c.source);
    ASSERT_FALSE(clip.empty());
    const platform::DeclaredSamples declared = CountDeclaredSamples(clip);
    EXPECT_EQ(declared.isoFile, c.iso);
    EXPECT_EQ(declared.fileBytes, static_cast<std::int64_t>(videotest::ReadBytes(clip).size()));
    // With sound, the video's 30 and the sound's samples.
    if (c.samples >= 0)
      EXPECT_EQ(declared.samples, c.samples);
    else
      EXPECT_GT(declared.samples, 30);
    EXPECT_TRUE(declared.Fit());
    VideoFile video;
    EXPECT_EQ(video.Open(clip), VideoError::kNone);
  }
}

// A file of a few kilobytes whose tables declare four million samples over the same bytes: the
// demuxer and the index would hold an entry for each (seconds and hundreds of megabytes).
TEST(SampleTableTest, TablesDeclaringMoreSamplesThanBytesAreRefusedAtOnce) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string clip = videotest::MakeClip(dir, "few.mp4", "-c:v libx264 -bf 0 -g 1", 10);
  ASSERT_FALSE(clip.empty());
  std::string bytes = videotest::ReadBytes(clip);
  constexpr std::uint32_t kSamples = 4000000;
  DeclareSamplesOverTheSameBytes(bytes, kSamples);
  const std::string hostile = dir.Write("hostile.mp4", bytes);

  const platform::DeclaredSamples declared = CountDeclaredSamples(hostile);
  EXPECT_EQ(declared.samples, kSamples);
  EXPECT_FALSE(declared.Fit());

  const auto start = std::chrono::steady_clock::now();
  VideoFile video;
  EXPECT_EQ(video.Open(hostile, VideoFile::Indexing::kInBackground), VideoError::kTooManySamples);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_FALSE(video.IsOpen());

  platform::RecordingMessageService messages;
  AviFrameSequence seq(hostile, nullptr);
  EXPECT_FALSE(seq.Open());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            platform::Format("AVI-file: %s\n\nThe file's sample tables declare %lld samples in a "
                             "file of %lld bytes; at most one sample a byte of the file can be "
                             "read.",
                             hostile, static_cast<long long>(kSamples),
                             static_cast<long long>(bytes.size())));
}

// A table of a few entries whose count says two hundred million: the demuxer would make room for
// all of them at once (1.6 GB of times, 800 MB of chunk places) before it finds the table short.
TEST(SampleTableTest, TablesDeclaringMoreEntriesThanTheFileHoldsAreRefusedAtOnce) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string clip = videotest::MakeClip(dir, "b.mp4", "-c:v libx264 -bf 2 -g 10", 10);
  ASSERT_FALSE(clip.empty());
  constexpr std::uint32_t kEntries = 200000000;
  for (const auto& [table, entryBytes] : {std::pair{"ctts", 8}, std::pair{"stco", 4}}) {
    SCOPED_TRACE(table);
    std::string bytes = videotest::ReadBytes(clip);
    const std::size_t box = videotest::SampleTableBox(bytes, table);
    ASSERT_NE(box, std::string::npos);
    videotest::Put32(bytes, box + 12, kEntries);
    const std::string hostile = dir.Write(std::string("hostile-") + table + ".mp4", bytes);

    const platform::DeclaredSamples declared = CountDeclaredSamples(hostile);
    EXPECT_TRUE(declared.SamplesFit());
    EXPECT_GE(declared.tableBytes, std::int64_t{kEntries} * entryBytes);
    EXPECT_FALSE(declared.Fit());

    const auto start = std::chrono::steady_clock::now();
    VideoFile video;
    EXPECT_EQ(video.Open(hostile, VideoFile::Indexing::kInBackground), VideoError::kTooManySamples);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    platform::RecordingMessageService messages;
    AviFrameSequence seq(hostile, nullptr);
    EXPECT_FALSE(seq.Open());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(
        messages.shown[0].text,
        platform::Format("AVI-file: %s\n\nThe file's sample tables declare entries of %lld "
                         "bytes in a file of %lld bytes; no table can be larger than its file.",
                         hostile, static_cast<long long>(declared.tableBytes),
                         static_cast<long long>(bytes.size())));
  }
}

}  // namespace
