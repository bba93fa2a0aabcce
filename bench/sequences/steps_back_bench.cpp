// Steps back at a held key's pace: 60 single steps back, one every 100 ms, from the last frame of
// 4K H.264 and 10-bit HEVC clips with groups of 250 pictures (as cameras write them; see kClips),
// each timed; against 60 steps forward at the same pace from the middle of the first group. Reports
// the worst step back, the steps back over a second, and the average step back against the average
// step forward, with the machine's cores and its load. Every frame read is checked against the same
// reader's pictures read in order from the first frame (a plain decode), so a quick wrong picture
// fails. The clip is made with the ffmpeg command once and kept in the temporary folder
// (zorvat_video_bench_cache) for later runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/video_file.h"
#include "video_bench_util.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGroup = 250;
constexpr int kClipFrames = 2 * kGroup;
constexpr int kSteps = 60;
constexpr auto kPace = std::chrono::milliseconds(100);  // a held key's repeat
constexpr double kMostStepSeconds = 1.0;
constexpr double kMostForwardSteps = 3.0;  // what an average step back may cost

// The clips: x264's quick settings with B-frames, as the other long-group cases make them; one
// closer to a camera's: a noisy picture at a camera's bit rate, no B-frames (nothing a decode may
// leave out on its way to the frames wanted); and a camera's 10-bit HEVC, slower to decode.
struct ClipSpec {
  const char* name;
  const char* source;
  const char* options;
};
const ClipSpec kClips[] = {
    {"h264_3840x2160_gop250", "testsrc2=size=3840x2160:rate=60",
     "-c:v libx264 -preset veryfast -g 250 -bf 3 -x264-params scenecut=0 -pix_fmt yuv420p"},
    {"h264_3840x2160_gop250_noisy_150M", "testsrc2=size=3840x2160:rate=60,noise=alls=6:allf=t",
     "-c:v libx264 -preset veryfast -g 250 -bf 0 -b:v 150M -maxrate 165M -bufsize 165M "
     "-x264-params scenecut=0 -pix_fmt yuv420p"},
    {"hevc10_3840x2160_gop250", "testsrc2=size=3840x2160:rate=60",
     "-c:v libx265 -preset ultrafast "
     "-x265-params keyint=250:min-keyint=250:scenecut=0:bframes=3:log-level=none "
     "-pix_fmt yuv420p10le"},
};

std::string ClipPath(const ClipSpec& spec) {
  const auto dir = std::filesystem::temp_directory_path() / "zorvat_video_bench_cache";
  std::filesystem::create_directories(dir);
  const auto path =
      dir / ("steps_back_" + std::string(spec.name) + "_" + std::to_string(kClipFrames) + ".mp4");
  if (std::filesystem::exists(path)) return path.string();
  const auto part = dir / "steps_back.part.mp4";
  const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i '" +
                          std::string(spec.source) + "' -frames:v " + std::to_string(kClipFrames) +
                          " " + spec.options + " '" + part.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::filesystem::rename(part, path);
  return path.string();
}

// Every 61st byte of the rows: tells the test picture's frames apart, cheaply.
std::uint64_t Hash(const platform::VideoPicture& p) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < p.pixels.size(); i += 61) h = (h ^ p.pixels[i]) * 1099511628211ull;
  return h;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Paced {
  std::vector<double> seconds;  // each step's
  std::vector<std::uint64_t> hashes;
  bool read = true;

  double Worst() const { return *std::max_element(seconds.begin(), seconds.end()); }
  double Average() const {
    double sum = 0;
    for (double s : seconds) sum += s;
    return sum / static_cast<double>(seconds.size());
  }
};

// `kSteps` reads from `from` on, `by` apart, one every kPace (at once after a longer step).
Paced PacedSteps(platform::VideoFile& video, int from, int by) {
  Paced paced;
  platform::VideoPicture picture;
  auto due = Clock::now();
  for (int k = 0; k < kSteps; ++k) {
    std::this_thread::sleep_until(due);
    const auto t0 = Clock::now();
    paced.read = video.ReadFrame(from + k * by, picture) && paced.read;
    paced.seconds.push_back(Seconds(Clock::now() - t0));
    paced.hashes.push_back(Hash(picture));
    due = std::max(due + kPace, Clock::now());
  }
  return paced;
}

// Whether each frame of a paced run is the picture read in order, and the pictures differ (the
// test picture's clock moves every frame): no check passes on empty pictures.
bool Exact(const Paced& paced, int from, int by, const std::vector<std::uint64_t>& inOrder) {
  for (int k = 0; k < kSteps; ++k)
    if (paced.hashes[k] != inOrder[from + k * by]) return false;
  std::vector<std::uint64_t> sorted = paced.hashes;
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

void BM_PacedStepsBack(benchmark::State& state) {
  const ClipSpec& spec = kClips[state.range(0)];
  const std::string path = ClipPath(spec);
  if (path.empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  Paced back, forward;
  double jump = 0;
  long refilled = 0, decoded = 0;
  for (auto _ : state) {
    platform::VideoFile video;
    if (video.Open(path, platform::VideoFile::Indexing::kInBackground) !=
        platform::VideoError::kNone) {
      state.SkipWithError("cannot open the clip");
      return;
    }
    // The count done: the steps compete with nothing but the machine's other work.
    while (!video.BackgroundDone()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::VideoPicture picture;
    const int last = video.Info().frames - 1;
    const auto t0 = Clock::now();
    if (!video.ReadFrame(last, picture)) {
      state.SkipWithError("the last frame does not read");
      return;
    }
    jump = Seconds(Clock::now() - t0);
    video.ResetStats();
    back = PacedSteps(video, last - 1, -1);
    refilled = video.Stats().packetsRefilled;
    decoded = video.Stats().packetsDecoded;
    video.ReadFrame(kGroup / 2 - 1, picture);
    forward = PacedSteps(video, kGroup / 2, 1);
  }
  // The plain decode: the same reader's pictures read in order from the first frame.
  std::vector<std::uint64_t> inOrder;
  {
    platform::VideoFile plain;
    platform::VideoPicture picture;
    if (plain.Open(path) == platform::VideoError::kNone)
      while (plain.ReadFrame(static_cast<int>(inOrder.size()), picture))
        inOrder.push_back(Hash(picture));
  }
  const int last = static_cast<int>(inOrder.size()) - 1;
  if (last + 1 != kClipFrames || !back.read || !forward.read ||
      !Exact(back, last - 1, -1, inOrder) || !Exact(forward, kGroup / 2, 1, inOrder)) {
    state.SkipWithError("a frame read differs from the same frame read in order");
    return;
  }
  const double ratio = back.Average() / forward.Average();
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
  state.counters["load"] = videobench::LoadAverage();
  state.counters["jump_last_ms"] = 1e3 * jump;
  state.counters["back_worst_ms"] = 1e3 * back.Worst();
  state.counters["back_avg_ms"] = 1e3 * back.Average();
  state.counters["forward_avg_ms"] = 1e3 * forward.Average();
  state.counters["back_in_forward_steps"] = ratio;
  state.counters["back_worst_step"] = static_cast<double>(
      std::max_element(back.seconds.begin(), back.seconds.end()) - back.seconds.begin() + 1);
  state.counters["steps_over_1s"] = static_cast<double>(std::count_if(
      back.seconds.begin(), back.seconds.end(), [](double s) { return s > kMostStepSeconds; }));
  state.counters["packets_refilled"] = static_cast<double>(refilled);
  state.counters["packets_reader"] = static_cast<double>(decoded);
  state.SetLabel(std::string(spec.name) +
                 (back.Worst() <= kMostStepSeconds && ratio <= kMostForwardSteps
                      ? ": within a second a step, 3 forward steps on average"
                      : ": OVER a second a step or 3 forward steps on average"));
}

BENCHMARK(BM_PacedStepsBack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
