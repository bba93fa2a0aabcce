// Tracking end to end: ten objects through a 300-frame 1920 x 1080 H.264 video, read through
// the program's video reader, matched and stored by the tracking driver, beside reading alone.
// The clip is also read alone, untimed, right before and right after each tracking run, so the
// pace of tracking is given as a share of the reader's own pace under the same load (x_reader:
// over all runs; x_reader_min: the worst run against the reads on either side of it). A busy
// machine's load changes within seconds: a reader timed once, away from the run, misjudges it.
// The processor time the program spends per frame, on all its threads, is given for reading
// alone and for tracking with its reading (read_cpu_ms, track_cpu_ms): both share the machine.
// Every object's true point is known (tracking_clip.h): each run checks the points of the last
// frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>
#include <vector>

#include "objects/tracking.h"
#include "tracking_clip.h"

namespace {

using bench::kClipFrames;
using bench::TrackingClip;
using Setup = bench::TrackingClipDocument;
using Clock = std::chrono::steady_clock;

// Processor seconds the whole program (every thread: the decoder's, the matching's) has used.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The machine's load over the last minute, as the figures are given with it.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  in >> load;
  return load;
}

// Seconds to read every frame of the clip in order, from the first; 0 when a frame does not read.
double ReadSeconds(FrameSequence& video) {
  const auto start = Clock::now();
  for (int f = 1; f <= kClipFrames; ++f)
    if (!video.ReadFrame(f, true)) return 0;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TrackTenObjects1080p(benchmark::State& state, int algorithm) {
  if (TrackingClip().empty()) {
    state.SkipWithError("ffmpeg with libx264 is needed to make the clip");
    return;
  }
  Setup setup;
  if (!setup.opened) {
    state.SkipWithError("the clip does not open");
    return;
  }
  TrackingHost host;
  // Processor time of the reads alone and of the runs, reading included: what the two share
  // the processors for.
  double readCpu = 0, trackCpu = 0;
  int reads = 0;
  const auto readTimed = [&] {
    const double cpu = ProcessSeconds();
    const double seconds = ReadSeconds(*setup.video);
    readCpu += ProcessSeconds() - cpu;
    ++reads;
    return seconds;
  };
  double before = readTimed();
  double readSeconds = 0, trackSeconds = 0, worst = 1e300;
  for (auto _ : state) {
    state.PauseTiming();
    setup.Reset(algorithm);
    state.ResumeTiming();
    const double cpu = ProcessSeconds();
    const auto start = Clock::now();
    const int reached = CmTracking(setup.doc, track::kToEnd, host);
    const double track = std::chrono::duration<double>(Clock::now() - start).count();
    trackCpu += ProcessSeconds() - cpu;
    if (reached != kClipFrames || !setup.messages.shown.empty() ||
        setup.LastFrameError() > bench::kClipTolerance) {
      state.SkipWithError("the objects were not tracked to the end within the tolerance");
      return;
    }
    state.PauseTiming();
    const double after = readTimed();
    state.ResumeTiming();
    if (before <= 0 || after <= 0) {
      state.SkipWithError("a frame does not read");
      return;
    }
    // The reader's pace around this run: the mean of the reads on either side of it.
    const double read = (before + after) / 2;
    trackSeconds += track;
    readSeconds += read;
    worst = std::min(worst, ((kClipFrames - 1) / track) / (kClipFrames / read));
    before = after;
  }
  state.counters["fps"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (kClipFrames - 1), benchmark::Counter::kIsRate);
  // Frames per second tracking, over frames per second reading alone.
  const double trackFps = state.iterations() * (kClipFrames - 1) / trackSeconds;
  const double readFps = state.iterations() * kClipFrames / readSeconds;
  state.counters["reader_fps"] = readFps;
  state.counters["x_reader"] = trackFps / readFps;
  state.counters["x_reader_min"] = worst;
  // Processor milliseconds per frame: reading alone, and tracking with its reading.
  state.counters["read_cpu_ms"] = 1e3 * readCpu / (static_cast<double>(reads) * kClipFrames);
  state.counters["track_cpu_ms"] =
      1e3 * trackCpu / (static_cast<double>(state.iterations()) * (kClipFrames - 1));
}
BENCHMARK_CAPTURE(BM_TrackTenObjects1080p, ssd, algorithm::kSSD)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TrackTenObjects1080p, cross, algorithm::kCrossCorrelation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TrackTenObjects1080p, texture, algorithm::kTextureTracking)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// A study of several cameras: one object tracked in every view through the whole clip, with one
// camera and with three (the same clip opened by each camera's own reader, as three cameras'
// videos of one scene), each run checked at the last frame. The three cameras' frames of a step
// are read side by side: `x_one` is the pace with three over the pace with one, run in turn.
struct CameraStudy {
  explicit CameraStudy(int cameras) {
    g_Defaults = &defaults;
    SetAviPropertiesRunner(nullptr);
    for (int c = 0; c < cameras; ++c) {
      videos.push_back(new AviFrameSequence(TrackingClip(), &doc));
      doc.AddFrameSequence(videos.back());
      opened = videos.back()->Open() && (c == 0 || opened);
    }
    if (opened) object = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
  }
  ~CameraStudy() { g_Defaults = nullptr; }
  CameraStudy(const CameraStudy&) = delete;
  CameraStudy& operator=(const CameraStudy&) = delete;

  void Reset() {
    doc.currentFrame = 1;
    object->algorithm = algorithm::kSSD;
    for (AviFrameSequence* video : videos) {
      SubObjectSequence* sub = objdoc::SubsOf(*video).Find(object->number);
      for (int f = 2; f <= kClipFrames; ++f) sub->RemoveObject(f);
      sub->AddPoint(1, bench::StartOf(0).first, bench::StartOf(0).second);
    }
  }
  // Whether every view's point of the last frame is the true one.
  bool OnTrack() {
    for (AviFrameSequence* video : videos) {
      const ObjectBase* p = PointWithValue(objdoc::SubsOf(*video).Find(object->number), kClipFrames);
      if (!p || std::hypot(p->x - (bench::StartOf(0).first + bench::ShiftX(kClipFrames)),
                           p->y - (bench::StartOf(0).second + bench::ShiftY(kClipFrames))) >
                    bench::kClipTolerance)
        return false;
    }
    return true;
  }

  DefaultValueStruct defaults;
  platform::RecordingMessageService messages;
  TestDocument doc;
  std::vector<AviFrameSequence*> videos;
  bool opened = false;
  ResObjectSequence* object = nullptr;
};

// Seconds of one tracking run through the clip; 0 when it did not reach the end on track.
double TrackStudy(CameraStudy& study, TrackingHost& host) {
  study.Reset();
  const auto start = Clock::now();
  const int reached = CmTracking(study.doc, track::kToEnd, host);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return reached == kClipFrames && study.messages.shown.empty() && study.OnTrack() ? seconds : 0;
}

void BM_TrackEveryCamera(benchmark::State& state) {
  if (TrackingClip().empty()) return state.SkipWithError("ffmpeg with libx264 is needed");
  CameraStudy one(1), three(3);
  if (!one.opened || !three.opened) return state.SkipWithError("the clip does not open");
  TrackingHost host;
  double oneSeconds = 0, threeSeconds = 0;
  for (auto _ : state) {
    const double a = TrackStudy(one, host), b = TrackStudy(three, host);
    if (a <= 0 || b <= 0) return state.SkipWithError("an object was not tracked to the end");
    oneSeconds += a;
    threeSeconds += b;
  }
  const double frames = static_cast<double>(state.iterations()) * (kClipFrames - 1);
  state.counters["one_fps"] = frames / oneSeconds;
  state.counters["three_fps"] = frames / threeSeconds;
  state.counters["x_one"] = oneSeconds / threeSeconds;
  state.counters["cores"] = std::thread::hardware_concurrency();
  state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_TrackEveryCamera)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading alone: every frame of the clip through the video reader, in order.
void BM_ReadClip1080p(benchmark::State& state) {
  if (TrackingClip().empty()) {
    state.SkipWithError("ffmpeg with libx264 is needed to make the clip");
    return;
  }
  Setup setup;
  for (auto _ : state) {
    if (ReadSeconds(*setup.video) <= 0) {
      state.SkipWithError("a frame does not read");
      return;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kClipFrames,
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadClip1080p)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
