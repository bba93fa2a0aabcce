// Long groups as cameras write them (MP4, H.264 with B-frames, one key frame in 250 pictures):
// steps back and forward, across a group's border and after jumps, read exactly the pictures a
// decode from the start shows, and a run of steps back decodes its group once for the pictures
// kept behind, not once a step. A jump right after opening an MP4 does not wait for the count;
// files whose container cannot be trusted wait for it and still read exactly.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/video/video_file.h"
#include "h264_units.h"
#include "video_clips.h"
#include "video_reference.h"

using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

namespace {

constexpr int kGroup = 250;
constexpr int kFrames = 300;
// Pictures a decoder may hold back before it shows the first (frame threads, reordering).
constexpr int kDecoderDelay = 16;
// x264 puts key frames only where it is told to: groups of exactly kGroup pictures.
constexpr const char* kLongGroups = "-c:v libx264 -bf 3 -g 250 -x264-params scenecut=0";

struct LongClip {
  seqtest::TempDir dir;
  std::string path;
  std::vector<std::uint64_t> reference;

  // `cut`: options that copy the clip made into `name` without re-encoding (input options first).
  explicit LongClip(const std::string& name = "long.mp4", const std::string& options = kLongGroups,
                    int frames = kFrames, const char* cut = nullptr) {
    const std::string source = "testsrc2=size=320x240:rate=25";
    path = videotest::MakeClip(dir, cut ? "whole_" + name : name, options, frames, source);
    if (cut && !path.empty()) {
      const std::string whole = path;
      path = dir.File(name);
      const std::string command = "ffmpeg -nostdin -y -loglevel error " + std::string(cut) +
                                  " -i '" + whole + "' -an -c copy '" + path + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) path.clear();
    }
    if (!path.empty()) reference = videotest::SequentialHashes(path);
  }
};

// Reads frame `n` and compares it with the decode from the start.
void ExpectExact(VideoFile& video, const LongClip& clip, int n, const char* how) {
  videotest::ExpectSequentialPicture(video, clip.reference, n, how);
}

// Steps `steps` times by `by` from `from` on; the packets decoded on the way.
long Steps(VideoFile& video, const LongClip& clip, int from, int by, int steps, const char* how) {
  video.ResetStats();
  for (int k = 0; k < steps; ++k) {
    ExpectExact(video, clip, from + k * by, how);
    if (::testing::Test::HasFatalFailure()) return -1;
  }
  return video.Stats().packetsDecoded;
}

TEST(VideoStepsTest, StepsBackReadTheSequentialPicturesAndDecodeTheGroupOncePerWindow) {
  SKIP_WITHOUT_FFMPEG();
  const LongClip clip;
  ASSERT_EQ(clip.reference.size(), static_cast<std::size_t>(kFrames));
  VideoFile video;
  ASSERT_EQ(video.Open(clip.path), VideoError::kNone);
  ASSERT_EQ(video.LongestGroup(), kGroup);

  // A jump decodes the group up to the frame and keeps the pictures behind it: the steps back
  // that follow decode nothing; over a group's border they decode the group before once.
  ExpectExact(video, clip, 240, "jump");
  EXPECT_EQ(Steps(video, clip, 239, -1, 30, "back"), 0);
  ExpectExact(video, clip, 260, "jump");
  EXPECT_LE(Steps(video, clip, 259, -1, 30, "back over the border"), kGroup + kDecoderDelay);
  EXPECT_GT(video.PicturesKept(), 30);
  // Forward again over kept pictures and on into what was never decoded.
  EXPECT_LE(Steps(video, clip, 231, 1, 69, "forward"), kFrames - kGroup + kDecoderDelay);

  // A budget of a few pictures: every step back beyond them decodes the group once and keeps
  // a few more, never one group a step.
  VideoFile small;
  ASSERT_EQ(small.Open(clip.path), VideoError::kNone);
  small.SetPictureBudget(0);
  ExpectExact(small, clip, 0, "first");
  ExpectExact(small, clip, 1, "second");
  EXPECT_EQ(small.PicturesKept(), 0) << "nothing is kept without a budget";
  small.SetPictureBudget(std::size_t{2} << 20);
  ExpectExact(small, clip, 200, "jump");
  const int kept = small.PicturesKept();
  ASSERT_GE(kept, 4) << "2 MiB hold a few 320x240 pictures";
  ASSERT_LT(kept, 30) << "and far from all";
  constexpr int kBack = 60;
  const long packets = Steps(small, clip, 199, -1, kBack, "back beyond the kept pictures");
  const int misses = kBack / (kept - 1) + 1;
  EXPECT_LE(packets, misses * (kGroup + kDecoderDelay)) << kept << " pictures kept";
  EXPECT_LE(small.PicturesKept(), kept + 1);
  // Back and forth around one frame: what the decoder passes is kept or decoded on. (Frame 139,
  // never read, is there only if the refill got to it before the steps forth stopped it.)
  EXPECT_LE(Steps(small, clip, 140, 1, 3, "forth") + Steps(small, clip, 141, -1, 2, "back"),
            kDecoderDelay);
}

// Where the video packet `serial` (in file order) lies: its position and size; (-1, 0) when
// ffprobe cannot tell.
std::pair<long, long> PacketPlace(const seqtest::TempDir& dir, const std::string& path,
                                  int serial) {
  const std::string list = dir.File("packets.csv");
  const std::string command =
      "ffprobe -v error -select_streams v -show_entries packet=size,pos -of csv=p=0 '" + path +
      "' > '" + list + "'";
  if (std::system(command.c_str()) != 0) return {-1, 0};
  std::ifstream in(list);
  std::string line;
  for (int i = 0; i <= serial; ++i)
    if (!std::getline(in, line)) return {-1, 0};
  const std::size_t comma = line.find(',');
  if (comma == std::string::npos) return {-1, 0};
  return {std::stol(line.substr(comma + 1)), std::stol(line.substr(0, comma))};
}

// Overwrites the bytes of the video packet `serial` from `from` on with `bytes` (to its end when
// empty: zeroes, as a damaged card leaves a picture); false when ffprobe cannot tell where it
// lies.
bool OverwritePacket(const seqtest::TempDir& dir, const std::string& path, int serial, long from,
                 std::string bytes = {}) {
  const auto [pos, size] = PacketPlace(dir, path, serial);
  if (pos < 0) return false;
  if (bytes.empty()) bytes.assign(static_cast<std::size_t>(size - from), '\0');
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(pos + from);
  file << bytes;
  return static_cast<bool>(file);
}

// Whether the H.264 picture of packet `serial` is one no other picture refers to.
bool Disposable(const seqtest::TempDir& dir, const std::string& path, int serial) {
  const long pos = PacketPlace(dir, path, serial).first;
  std::ifstream in(path, std::ios::binary);
  in.seekg(pos + 4);
  return pos >= 0 && (in.get() & 0x60) == 0;
}

// A picture damaged beyond decoding inside an MP4 is no frame of a decode from the start. A
// packet whose units' lengths no longer add up, or whose slice header the parser cannot read,
// keeps the container from being taken at its word; where every header reads and the decoder
// still refuses the picture (a disposable picture's quantiser beyond the limit), the count finds a
// frame fewer than the sample table promised, the promise goes with every picture kept by it,
// and from then on the frames are the count's.
TEST(VideoStepsTest, ACountThatFindsOtherFramesThanPromisedDecides) {
  SKIP_WITHOUT_FFMPEG();
  LongClip clip("damaged.mp4", "-c:v libx264 -bf 3 -qp 30 -g 50 -x264-params scenecut=0", 120);
  ASSERT_FALSE(clip.path.empty());
  const std::string whole = clip.path;
  // The unit's length and header stay, or not.
  constexpr long kHeader = 5;
  for (const long from : {0L, kHeader}) {
    clip.path = clip.dir.File("blanked" + std::to_string(from) + ".mp4");
    std::filesystem::copy_file(whole, clip.path);
    ASSERT_TRUE(OverwritePacket(clip.dir, clip.path, 30, from));
    VideoFile blanked;
    blanked.HoldCountAt(20);
    ASSERT_EQ(blanked.Open(clip.path, VideoFile::Indexing::kInBackground), VideoError::kNone);
    EXPECT_FALSE(blanked.FramesPromised()) << "blanked from byte " << from;
  }
  clip.path = whole;
  int disposable = 30;
  while (!Disposable(clip.dir, clip.path, disposable)) ASSERT_LT(++disposable, 50);
  const auto [pos, size] = PacketPlace(clip.dir, clip.path, disposable);
  ASSERT_TRUE(videotest::RefuseByQuantiser(clip.path, pos, static_cast<int>(size)));
  clip.reference = videotest::SequentialHashes(clip.path);
  ASSERT_EQ(clip.reference.size(), 119u) << "the decoder shows a picture for the packet";

  VideoFile video;
  video.HoldCountAt(20);
  ASSERT_EQ(video.Open(clip.path, VideoFile::Indexing::kInBackground), VideoError::kNone);
  ASSERT_TRUE(video.FramesPromised());
  EXPECT_EQ(video.Info().frames, 120);
  // Read by the promise, one frame off: nothing in the frames' group tells before the count gets
  // there.
  VideoPicture picture;
  for (int n = 110; n >= 100; --n) ASSERT_TRUE(video.ReadFrame(n, picture)) << n;
  EXPECT_GT(video.PicturesKept(), 10);
  // The group before, decoded ahead for steps back by the promise too, and not taken yet.
  video.WaitForRefill();

  video.HoldCountAt(-1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!video.TakeFinishedIndex()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(video.FramesPromised());
  EXPECT_EQ(video.Info().frames, 119);
  Steps(video, clip, 99, -1, 20, "decoded ahead by the promise, read again");
  Steps(video, clip, 110, -1, 11, "kept by the promise, read again");
  Steps(video, clip, 20, 1, 20, "over the damage");
  ExpectExact(video, clip, 118, "last");
  EXPECT_FALSE(video.ReadFrame(119, picture));
}

struct Container {
  const char* name;
  const char* file;
  const char* options;
  bool promised;  // the container is taken at its word before the count
  const char* cut = nullptr;
};

void PrintTo(const Container& c, std::ostream* os) { *os << c.name; }

class VideoJumpTest : public ::testing::TestWithParam<Container> {};

TEST_P(VideoJumpTest, TheLastFrameRightAfterOpeningIsExactWithOrWithoutTheCount) {
  SKIP_WITHOUT_FFMPEG();
  const Container& c = GetParam();
  const LongClip clip(c.file, c.options, 120, c.cut);
  ASSERT_FALSE(clip.reference.empty()) << "ffmpeg could not make the clip";
  const int last = static_cast<int>(clip.reference.size()) - 1;

  VideoFile video;
  // Held where the first pictures are counted: the first frame must be known to open.
  video.HoldCountAt(30);
  ASSERT_EQ(video.Open(clip.path, VideoFile::Indexing::kInBackground), VideoError::kNone);
  EXPECT_EQ(video.FramesPromised(), c.promised);
  EXPECT_EQ(video.FrameReady(last), c.promised);
  if (c.promised) {
    EXPECT_EQ(video.Info().frames, last + 1);
    ExpectExact(video, clip, last, "held count, last");
    ExpectExact(video, clip, last - 1, "held count, back");
    ExpectExact(video, clip, 60, "held count, jump");
    EXPECT_FALSE(video.IndexComplete()) << "the count was held: nothing waited for it";
  }
  video.HoldCountAt(-1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!video.TakeFinishedIndex() && !video.IndexComplete()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(video.Info().frames, last + 1);
  EXPECT_EQ(video.FramesPromised(), c.promised) << "the count confirms the promise";
  Steps(video, clip, last, -1, 20, "after the count, back");
  Steps(video, clip, 10, 1, 20, "after the count, forward");
}

INSTANTIATE_TEST_SUITE_P(
    Containers, VideoJumpTest,
    ::testing::Values(
        Container{"mp4_long_groups", "long.mp4", kLongGroups, true},
        Container{"mov_hevc", "hevc.mov",
                  "-c:v libx265 -x265-params log-level=none:keyint=50:bframes=3", true},
        // Cut without re-encoding: an edit list hides the pictures before the cut.
        Container{"mp4_cut_with_edit_list", "cut.mp4", "-c:v libx264 -bf 3 -g 25", true, "-ss 1.7"},
        // No timestamps of their own, or a container without a sample table: the count decides.
        Container{"h264_elementary", "raw.h264", "-c:v libx264 -bf 3 -g 50 -f h264", false},
        Container{"matroska", "long.mkv", kLongGroups, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
