// Reading at the decoder's full pace, each figure beside FFmpeg alone on the same file in the same
// run, with the machine's cores and load (`nproc`, `load1`); every picture read is checked
// against the bare loop's. Clips as cameras write them (60 frames/s 4K and 240 frames/s 1080p,
// groups of 250 pictures, a noisy picture at a camera's bitrate), made once with the ffmpeg
// command and kept in the temporary folder (zorvat_video_bench_cache) for later runs.
// BM_CameraInOrder: 4K H.264 and 4K 10-bit HEVC read in order against FFmpeg decoding with its
// own thread count and converting to BGR24, the two taking turns.
// BM_ShortClipFromStart: 150 frames of 1080p H.264 from the first frame, opening included, in a
// process of its own (no buffer of an earlier read to reuse), against the bare loop in its own.
// BM_JumpAfterOpen: the last frame of the first group read right after opening, against FFmpeg's
// quickest way through that group: seeking to its key frame and decoding on every thread with the
// pictures no other refers to left out.
// BM_MemoryOpenVideos: resident memory with one and with four 4K videos open, each jumped into
// and stepped back so its kept pictures fill, beside the program's one budget for them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include "platform/video/picture_budget.h"
#include "platform/video/picture_convert.h"
#include "sequences/avisequence.h"
#include "video_bench_util.h"

namespace {

using namespace videobench;

struct CameraSpec {
  const char* name;
  const char* size;
  int rate;
  int frames;
  const char* encoder;
};

constexpr const char* kH264 =
    "-c:v libx264 -preset veryfast -g 250 -bf 3 -x264-params scenecut=0 -pix_fmt yuv420p";
constexpr int kGroup = 250;
constexpr int kMaxFrames = 300;

const CameraSpec kCameras[] = {
    {"h264_3840x2160_camera", "3840x2160", 60, kMaxFrames, "-b:v 300M -maxrate 330M -bufsize 330M"},
    {"hevc10_3840x2160_camera", "3840x2160", 60, kMaxFrames,
     "-c:v libx265 -preset ultrafast -pix_fmt yuv420p10le -b:v 200M "
     "-x265-params log-level=none:keyint=250:min-keyint=250:scenecut=0:bframes=3"},
    {"h264_1920x1080_camera", "1920x1080", 240, kMaxFrames,
     "-b:v 100M -maxrate 110M -bufsize 110M"},
    {"h264_1920x1080_short", "1920x1080", 240, 150, "-b:v 100M -maxrate 110M -bufsize 110M"},
};
constexpr int k4kH264 = 0;
constexpr int k4kHevc = 1;
constexpr int k1080 = 2;
constexpr int kShort = 3;

std::string CameraPath(int i) {
  const CameraSpec& spec = kCameras[i];
  const auto dir = std::filesystem::temp_directory_path() / "zorvat_video_bench_cache";
  std::filesystem::create_directories(dir);
  const auto path = dir / (std::string(spec.name) + "_" + std::to_string(spec.frames) + ".mp4");
  if (std::filesystem::exists(path)) return path.string();
  const auto part = dir / (std::string(spec.name) + ".part.mp4");
  const bool h264 = std::string(spec.encoder).find("-c:v") == std::string::npos;
  const std::string cmd =
      std::string("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=size=") + spec.size +
      ":rate=" + std::to_string(spec.rate) + " -vf noise=alls=12:allf=t -frames:v " +
      std::to_string(spec.frames) + " " + (h264 ? kH264 : "") + " " + spec.encoder + " '" +
      part.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::filesystem::rename(part, path);
  return path.string();
}

// FFmpeg's pictures converted as the reader converts them (with the chroma siting the file
// declares, which the bare loop's conversion leaves at the scaler's default): the pictures the
// reader must show, hashed as HashDib hashes its bitmap.
std::vector<std::uint64_t> ConvertedHashes(const std::string& path) {
  std::vector<std::uint64_t> hashes;
  BareInput in(path);
  if (!in.dec) return hashes;
  platform::PictureConverter converter;
  platform::VideoPicture picture;
  DecodeOn(in, [&](AVFrame* frame) {
    if (converter.Convert(*frame, picture))
      hashes.push_back(
          HashRows(picture.pixels.data(), picture.stride, picture.width * 3, picture.height));
  });
  return hashes;
}

// The hashes of every frame, and the bare loop's time, each made in a process of its own.
struct Reference {
  int frames = 0;
  std::uint64_t hashes[kMaxFrames];
  double seconds = 0;
};

bool MakeReference(const std::string& path, Reference& reference) {
  return InChild(reference, [&](Reference& r) {
    const std::vector<std::uint64_t> hashes = ConvertedHashes(path);
    r.frames = static_cast<int>(std::min<std::size_t>(hashes.size(), kMaxFrames));
    std::copy_n(hashes.begin(), r.frames, r.hashes);
  });
}

// The clip `clip` made, and its reference: false (the benchmark skipped) when either fails.
bool PrepareClip(benchmark::State& state, int clip, std::string& path, Reference& reference) {
  path = CameraPath(clip);
  if (path.empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return false;
  }
  if (!MakeReference(path, reference) || reference.frames != kCameras[clip].frames) {
    state.SkipWithError("FFmpeg's decode lost frames");
    return false;
  }
  return true;
}

bool TimeBareLoop(const std::string& path, int frames, double& seconds) {
  Reference timed;
  const bool ran = InChild(timed, [&](Reference& r) {
    const auto t0 = std::chrono::steady_clock::now();
    r.frames = static_cast<int>(BareDecode(path).size());
    r.seconds = Seconds(t0);
  });
  seconds = timed.seconds;
  return ran && timed.frames == frames;
}

// Reading every frame in order, the reader and the bare loop taking turns (the reader's threads
// stay made between its passes, the bare loop makes its own each pass); the best pass of each.
void BM_CameraInOrder(benchmark::State& state) {
  const int clip = static_cast<int>(state.range(0));
  std::string path;
  Reference reference;
  if (!PrepareClip(state, clip, path, reference)) return;
  AviFrameSequence seq(path, nullptr);
  if (!seq.Open() || seq.Frames() != reference.frames) return state.SkipWithError("open failed");
  const int frames = reference.frames;
  double ours = 1e9, bare = 1e9;
  bool oursFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == oursFirst) {
        // From frame 1, which the previous pass (or the opening) left behind a seek.
        if (HashDib(*seq.ReadFrame(1)) != reference.hashes[0])
          return state.SkipWithError("frame 1 differs from the bare loop's");
        const auto t0 = std::chrono::steady_clock::now();
        for (int n = 2; n <= frames; ++n) {
          if (HashDib(*seq.ReadFrame(n)) != reference.hashes[n - 1])
            return state.SkipWithError("a frame differs from the bare loop's");
        }
        ours = std::min(ours, Seconds(t0) / (frames - 1));
      } else {
        const auto t0 = std::chrono::steady_clock::now();
        if (static_cast<int>(BareDecode(path).size()) != frames)
          return state.SkipWithError("the bare loop lost frames");
        bare = std::min(bare, Seconds(t0) / frames);
      }
    }
    oursFirst = !oursFirst;
  }
  state.counters["ffmpeg_fps"] = 1 / bare;
  state.counters["reader_fps"] = 1 / ours;
  state.counters["ratio"] = bare / ours;
  ReportMachine(state);
  state.SetLabel(kCameras[clip].name);
}

struct ShortRead {
  double open = 0, read = 0;
  int frames = 0;
  std::uint64_t hashes[kMaxFrames];
};

// The short clip read from its first frame right after opening, as play or tracking reads it.
void BM_ShortClipFromStart(benchmark::State& state) {
  std::string path;
  Reference reference;
  if (!PrepareClip(state, kShort, path, reference)) return;
  double open = 1e9, read = 1e9, bare = 1e9;
  for (auto _ : state) {
    ShortRead run;
    const bool ran = InChild(run, [&](ShortRead& r) {
      const auto t0 = std::chrono::steady_clock::now();
      AviFrameSequence seq(path, nullptr);
      if (!seq.Open()) return;
      r.open = Seconds(t0);
      const auto t1 = std::chrono::steady_clock::now();
      r.frames = seq.Frames();
      r.hashes[0] = HashDib(seq.FrameBitmap());
      for (int n = 2; n <= r.frames && n <= kMaxFrames; ++n)
        r.hashes[n - 1] = HashDib(*seq.ReadFrame(n));
      r.read = Seconds(t1);
    });
    if (!ran || run.frames != reference.frames) return state.SkipWithError("open failed");
    if (!std::equal(run.hashes, run.hashes + run.frames, reference.hashes))
      return state.SkipWithError("a frame differs from the bare loop's");
    open = std::min(open, run.open);
    read = std::min(read, run.read);
    double seconds = 0;
    if (!TimeBareLoop(path, reference.frames, seconds))
      return state.SkipWithError("the bare loop lost frames");
    bare = std::min(bare, seconds);
  }
  state.counters["ffmpeg_s"] = bare;
  state.counters["reader_open_s"] = open;
  state.counters["reader_read_s"] = read;
  state.counters["ratio"] = bare / read;
  state.counters["ratio_with_open"] = bare / (open + read);
  ReportMachine(state);
  state.SetLabel(kCameras[kShort].name);
}

struct GroupWay {
  double seconds = 0;
  int pictures = 0;
};

// FFmpeg's quickest way through the first group once the file is open: from its key frame (the
// file's start) up to the next key frame's packet, on every thread, pictures no other refers to
// left out.
GroupWay BareFirstGroup(const std::string& path) {
  BareInput in(path);
  if (!in.dec) return {};
  const auto t0 = std::chrono::steady_clock::now();
  in.dec->skip_frame = AVDISCARD_NONREF;
  GroupWay way;
  bool keySeen = false;
  DecodeOn(
      in, [&](AVFrame*) { ++way.pictures; },
      [&](const AVPacket& p) {
        const bool key = p.flags & AV_PKT_FLAG_KEY;
        const bool next = key && keySeen;
        keySeen = keySeen || key;
        return next;
      });
  way.seconds = Seconds(t0);
  return way;
}

struct Jump {
  double open = 0, jump = 0;
  std::uint64_t hash = 0;
};

void BM_JumpAfterOpen(benchmark::State& state) {
  const int clip = static_cast<int>(state.range(0));
  std::string path;
  Reference reference;
  if (!PrepareClip(state, clip, path, reference)) return;
  double jump = 1e9, open = 1e9, bare = 1e9;
  int pictures = 0;
  for (auto _ : state) {
    Jump run;
    const bool ran = InChild(run, [&](Jump& r) {
      auto t0 = std::chrono::steady_clock::now();
      AviFrameSequence seq(path, nullptr);
      if (!seq.Open()) return;
      r.open = Seconds(t0);
      t0 = std::chrono::steady_clock::now();
      const CDIB* bits = seq.ReadFrame(kGroup, true);
      r.jump = Seconds(t0);
      r.hash = bits ? HashDib(*bits) : 0;
    });
    if (!ran || run.hash != reference.hashes[kGroup - 1])
      return state.SkipWithError("the frame jumped to differs from the bare loop's");
    jump = std::min(jump, run.jump);
    open = std::min(open, run.open);
    GroupWay way;
    if (!InChild(way, [&](GroupWay& w) { w = BareFirstGroup(path); }) || way.pictures < kGroup / 4)
      return state.SkipWithError("FFmpeg did not decode the group's reference pictures");
    bare = std::min(bare, way.seconds);
    pictures = way.pictures;
  }
  state.counters["reader_open_s"] = open;
  state.counters["reader_jump_s"] = jump;
  state.counters["ffmpeg_group_s"] = bare;
  state.counters["ffmpeg_group_pictures"] = pictures;
  state.counters["jump_to_ffmpeg"] = jump / bare;
  ReportMachine(state);
  state.SetLabel(kCameras[clip].name);
}

constexpr int kMostVideos = 4;
// Past the pictures a jump keeps: the step beyond them keeps all the video's share holds.
constexpr int kStepsBack = 40;

struct Memory {
  double beforeMiB = 0, residentMiB = 0, keptMiB = 0, budgetMiB = 0;
  int videos = 0;
  int read = 0;
  struct Read {
    int frame;
    std::uint64_t hash;
  } hashes[kMostVideos * (kStepsBack + 1)];
};

// `videos` readers of the same 4K file, each jumped into the first group's end and stepped back.
void MeasureMemory(const std::string& path, int videos, Memory& m) {
  malloc_trim(0);  // what the parent left free in the allocator is not the readers'
  m.beforeMiB = ResidentKiB() / 1024.0;
  std::vector<std::unique_ptr<AviFrameSequence>> open;
  for (int v = 0; v < videos; ++v) {
    open.push_back(std::make_unique<AviFrameSequence>(path, nullptr));
    if (!open.back()->Open()) return;
  }
  for (auto& seq : open) {
    for (int k = 0; k <= kStepsBack; ++k) {
      const int n = kGroup - 20 * (&seq - &open[0]) - k;
      const CDIB* bits = seq->ReadFrame(n, true);
      m.hashes[m.read++] = {n, bits ? HashDib(*bits) : 0};
    }
  }
  m.residentMiB = ResidentKiB() / 1024.0;
  m.keptMiB = platform::PictureBudget::Shared().Used() / 1048576.0;
  m.budgetMiB = platform::PictureBudget::Shared().Total() / 1048576.0;
  m.videos = videos;
}

void BM_MemoryOpenVideos(benchmark::State& state) {
  std::string path;
  Reference reference;
  if (!PrepareClip(state, k4kH264, path, reference)) return;
  const int videos = static_cast<int>(state.range(0));
  Memory m;
  for (auto _ : state) {
    if (!InChild(m, [&](Memory& r) { MeasureMemory(path, videos, r); }) || m.videos != videos)
      return state.SkipWithError("open failed");
    for (int k = 0; k < m.read; ++k) {
      if (m.hashes[k].hash != reference.hashes[m.hashes[k].frame - 1])
        return state.SkipWithError("a frame differs from the bare loop's");
    }
    if (m.keptMiB > m.budgetMiB) return state.SkipWithError("the pictures kept exceed the budget");
  }
  state.counters["videos"] = videos;
  state.counters["rss_mib"] = m.residentMiB - m.beforeMiB;
  state.counters["kept_mib"] = m.keptMiB;
  state.counters["budget_mib"] = m.budgetMiB;
  ReportMachine(state);
  state.SetLabel(kCameras[k4kH264].name);
}

BENCHMARK(BM_CameraInOrder)
    ->Arg(k4kH264)
    ->Arg(k4kHevc)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ShortClipFromStart)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JumpAfterOpen)
    ->Arg(k1080)
    ->Arg(k4kH264)
    ->Arg(k4kHevc)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MemoryOpenVideos)
    ->Arg(1)
    ->Arg(kMostVideos)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
