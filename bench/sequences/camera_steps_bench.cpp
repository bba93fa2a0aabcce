// A study of several cameras: the steps of a document read every camera's frame, either each
// camera in turn on the calling thread or all at once (every read started beside the caller
// before any is taken, as the document's steps, play and tracking do). Three 1080p H.264 cameras
// (B-frames, groups of 250 pictures, 300 frames) against one alone:
// - BM_JumpAfterOpening: the last frame read right after opening;
// - BM_PlayPace: 150 frames read from the first, each step starting the two after it, as play
//   does (no painting).
// Every picture taken is checked against a plain sequential read of its camera (a sample of its
// bytes). The clips are made
// with the ffmpeg command and kept in the temporary folder (zorvat_video_bench_cache).

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sequences/avisequence.h"

namespace {

constexpr int kCameras = 3;
constexpr int kFrames = 300;
constexpr int kPlayFrames = 150;
constexpr std::array<const char*, kCameras> kSources = {
    "testsrc2=size=1920x1080:rate=60", "testsrc=size=1920x1080:rate=60",
    "testsrc2=size=1920x1080:rate=60,negate"};

std::string ClipPath(int camera) {
  const auto dir = std::filesystem::temp_directory_path() / "zorvat_video_bench_cache";
  std::filesystem::create_directories(dir);
  const auto path = dir / ("camera" + std::to_string(camera + 1) + "_h264_1080p_g250.mp4");
  if (std::filesystem::exists(path)) return path.string();
  const auto part = dir / "camera.part.mp4";
  const std::string cmd = std::string("ffmpeg -nostdin -y -loglevel error -f lavfi -i '") +
                          kSources[camera] + "' -frames:v " + std::to_string(kFrames) +
                          " -c:v libx264 -preset veryfast -bf 3 -g 250 -x264-params scenecut=0 "
                          "-pix_fmt yuv420p '" +
                          part.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::filesystem::rename(part, path);
  return path.string();
}

// Every 61st byte of the picture: every frame of the clips differs there, and the check then
// costs the steps next to nothing.
std::uint64_t HashDib(const CDIB& dib) {
  std::uint64_t h = 1469598103934665603ull;
  const std::uint8_t* bits = dib.Bits();
  for (std::size_t i = 0; i < dib.ImageSize(); i += 61) h = (h ^ bits[i]) * 1099511628211ull;
  return h;
}

// Every camera's frames as a plain sequential read gives them (index = frame number).
const std::vector<std::vector<std::uint64_t>>& Reference() {
  static const std::vector<std::vector<std::uint64_t>> reference = [] {
    std::vector<std::vector<std::uint64_t>> all(kCameras);
    for (int c = 0; c < kCameras; ++c) {
      const std::string path = ClipPath(c);
      if (path.empty()) return std::vector<std::vector<std::uint64_t>>{};
      AviFrameSequence sequence(path, nullptr);
      if (!sequence.Open()) return std::vector<std::vector<std::uint64_t>>{};
      all[c].assign(kFrames + 1, 0);
      for (int n = 1; n <= kFrames; ++n)
        if (const CDIB* dib = sequence.ReadFrame(n)) all[c][n] = HashDib(*dib);
    }
    return all;
  }();
  return reference;
}

using Cameras = std::vector<std::unique_ptr<AviFrameSequence>>;

bool OpenCameras(int count, Cameras& cameras) {
  cameras.clear();
  for (int c = 0; c < count; ++c) {
    cameras.push_back(std::make_unique<AviFrameSequence>(ClipPath(c), nullptr));
    if (!cameras.back()->Open()) return false;
  }
  return true;
}

// Reads frame `n` of every camera, in turn or all at once; whether each is the reference's.
bool ReadStep(Cameras& cameras, int n, bool atOnce) {
  if (atOnce)
    for (auto& camera : cameras) camera->StartReadAhead(n);
  for (std::size_t c = 0; c < cameras.size(); ++c) {
    const CDIB* dib = cameras[c]->ReadFrame(n);
    if (!dib || HashDib(*dib) != Reference()[c][n]) return false;
  }
  return true;
}

// Play's reads from the first frame on: each step takes the frame and starts the two after it.
bool Play(Cameras& cameras) {
  for (int n = 2; n <= kPlayFrames + 1; ++n) {
    if (!ReadStep(cameras, n, true)) return false;
    for (auto& camera : cameras) {
      camera->StartReadAhead(n + 1);
      camera->StartReadAhead(n + 2);
    }
  }
  return true;
}

// Opens the cameras, then times `read` on them (false: a picture differs) as the iteration's.
template <class Read>
double TimedAfterOpening(benchmark::State& state, int count, Read read) {
  Cameras cameras;
  if (!OpenCameras(count, cameras)) {
    state.SkipWithError("a camera did not open");
    return -1;
  }
  const auto start = std::chrono::steady_clock::now();
  const bool exact = read(cameras);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!exact) {
    state.SkipWithError("a frame read differs");
    return -1;
  }
  state.SetIterationTime(seconds);
  return seconds;
}

// Arguments: cameras, 1 = all at once (0 = in turn).
void BM_JumpAfterOpening(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool atOnce = state.range(1) != 0;
  if (Reference().empty()) return state.SkipWithError("the clips could not be made or opened");
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimedAfterOpening(
        state, count, [&](Cameras& cameras) { return ReadStep(cameras, kFrames, atOnce); });
    if (seconds < 0) return;
    total += seconds;
  }
  state.counters["jump_ms"] = 1000.0 * total / static_cast<double>(state.iterations());
  state.SetLabel(std::to_string(count) + (atOnce ? " at once" : " in turn"));
}

// Arguments: cameras.
void BM_PlayPace(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (Reference().empty()) return state.SkipWithError("the clips could not be made or opened");
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimedAfterOpening(state, count, Play);
    if (seconds < 0) return;
    total += seconds;
  }
  state.counters["frames_per_s"] =
      kPlayFrames * static_cast<double>(state.iterations()) / total;
  state.SetLabel(std::to_string(count) + " cameras");
}

}  // namespace

BENCHMARK(BM_JumpAfterOpening)
    ->Args({1, 1})
    ->Args({3, 0})
    ->Args({3, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlayPace)
    ->Arg(1)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
