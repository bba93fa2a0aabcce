// Files of the kinds cameras and editors write, read as a user reads them: runs of steps forward
// (the reader decoding ahead) and back, jumps anywhere, and the file opened again and read right
// after opening while its frames are still being counted. Every frame read is the picture a plain
// decode from the start on one thread shows under that number.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

using platform::VideoError;
using platform::VideoFile;

namespace {

constexpr int kFrames = 72;
constexpr int kOperations = 300;
constexpr const char* kSource = "testsrc2=size=160x120:rate=25";

struct Kind {
  const char* name;
  const char* options;  // the encoder's, for a clip of kFrames frames
  // Made from that clip: "" keeps it; "edit" cuts its start without re-encoding (an edit list),
  // "cut" ends it at 65 % of its bytes, "damage" changes bytes in its middle.
  const char* then = "";
  unsigned damageSeed = 3;  // which bytes "damage" changes
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

const Kind kKinds[] = {
    {"b_pyramid", "-c:v libx264 -bf 3 -x264-params b-pyramid=normal -g 24"},
    {"hevc_open_groups",
     "-c:v libx265 -x265-params log-level=none:keyint=24:min-keyint=24:open-gop=1:bframes=3"},
    {"edit_list_cut_start", "-c:v libx264 -bf 3 -g 24", "edit"},
    {"fragments", "-c:v libx264 -bf 2 -g 12 -movflags +frag_keyframe+empty_moov"},
    // Frames 30 on come at a slower, uneven pace: the timestamps are no multiple of one step.
    {"variable_rate",
     "-vf \"setpts='N/25/TB+if(gte(N,30),(N-30)*(N-29)*0.002/TB,0)'\" -fps_mode passthrough "
     "-c:v libx264 -bf 2 -g 12"},
    {"cut_short", "-c:v libx264 -bf 2 -g 12 -movflags +faststart", "cut"},
    {"damaged_slices", "-c:v libx264 -bf 2 -g 12", "damage"},
    // Slices the decoder stops short in without a word, leaving the rest of the picture unwritten.
    {"damaged_hevc",
     "-c:v libx265 -x265-params log-level=none:keyint=24:min-keyint=24:open-gop=1:bframes=3",
     "damage", 11},
};

// The clip of kind `k` in `dir`, or "" when ffmpeg could not make it.
std::string MakeKind(const seqtest::TempDir& dir, const Kind& k) {
  const std::string made = videotest::MakeClip(dir, "made.mp4", k.options, kFrames, kSource);
  const std::string then = k.then;
  if (made.empty() || then.empty()) return made;
  if (then == "edit") {
    const std::string cut = dir.File("edit.mp4");
    const std::string command = "ffmpeg -nostdin -y -loglevel error -ss 1.3 -i '" + made +
                                "' -c copy '" + cut + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? cut : std::string();
  }
  std::string bytes = videotest::ReadBytes(made);
  if (then == "cut") {
    bytes.resize(bytes.size() * 65 / 100);
  } else {
    const std::size_t media = bytes.find("mdat");
    std::mt19937 random(k.damageSeed);
    std::uniform_int_distribution<std::size_t> place(media + bytes.size() / 5,
                                                     bytes.size() * 7 / 10);
    for (int i = 0; i < 6; ++i) bytes[place(random)] ^= 0x55;
  }
  return dir.Write("then.mp4", bytes);
}

// Waits until the background count has ended and its number is taken.
void WaitForCount(VideoFile& video) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(video.TakeFinishedIndex() || video.IndexComplete()) || !video.BackgroundDone()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the count did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class VideoRandomAccessTest : public ::testing::TestWithParam<Kind> {};

TEST_P(VideoRandomAccessTest, StepsJumpsAndReopeningsReadThePlainDecode) {
  SKIP_WITHOUT_FFMPEG();
  const Kind& k = GetParam();
  seqtest::TempDir dir;
  const std::string clip = MakeKind(dir, k);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  const std::vector<std::uint64_t> plain = videotest::SequentialHashes(clip);
  ASSERT_GT(plain.size(), 24u);
  const int frames = static_cast<int>(plain.size());

  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(k.name)));
  std::uniform_int_distribution<int> anyFrame(0, frames - 1);
  std::uniform_int_distribution<int> what(0, 24);
  std::uniform_int_distribution<int> runLength(1, 8);

  VideoFile video;
  ASSERT_EQ(video.Open(clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
  int at = anyFrame(random);
  int reopenings = 0;
  for (int op = 0; op < kOperations; ++op) {
    const int choice = what(random);
    std::string how;
    std::vector<int> reads;
    if (choice == 0) {
      // Opened again: the first read comes right after opening, before the count.
      video.Close();
      ASSERT_EQ(video.Open(clip, VideoFile::Indexing::kInBackground), VideoError::kNone);
      ++reopenings;
      at = anyFrame(random);
      how = "right after opening";
      reads.push_back(at);
    } else if (choice <= 8) {
      at = anyFrame(random);
      how = "jump";
      reads.push_back(at);
    } else {
      const int step = choice <= 18 ? 1 : -1;
      how = step > 0 ? "steps forward" : "steps back";
      for (int n = runLength(random); n > 0 && at + step >= 0 && at + step < frames; --n)
        reads.push_back(at += step);
    }
    for (const int n : reads) {
      SCOPED_TRACE("operation " + std::to_string(op) + ", " + how);
      ASSERT_NO_FATAL_FAILURE(videotest::ExpectSequentialPicture(video, plain, n, how.c_str()));
    }
  }
  EXPECT_GT(reopenings, 3);

  ASSERT_NO_FATAL_FAILURE(WaitForCount(video));
  EXPECT_EQ(video.Info().frames, frames);
  platform::VideoPicture picture;
  EXPECT_FALSE(video.ReadFrame(frames, picture));
}

INSTANTIATE_TEST_SUITE_P(Kinds, VideoRandomAccessTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
