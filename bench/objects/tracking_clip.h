#pragma once

// The tracking benchmarks' clip and document: ten objects set on the first frame of a 300-frame
// 1920 x 1080 H.264 video read through the program's video reader. The clip is a smooth texture
// moving by whole pixels, so every object's true point is known. It is encoded with x264's own
// choices (a key frame every 250 frames, its default quality): the step onto frame 251 changes the
// whole picture's fine detail, and tracking goes on through it without a report.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/defaults.h"
#include "bench_texture.h"
#include "common/test_document.h"
#include "objects/docaccess.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "platform/message_service.h"
#include "sequences/avisequence.h"

namespace bench {

inline constexpr int kClipWidth = 1920, kClipHeight = 1080, kClipFrames = 300, kClipObjects = 10;
inline constexpr double kClipTolerance = 0.5;  // pixels, after H.264

// How far the content has moved right and down at frame f (whole pixels).
inline int ShiftX(int f) { return (f - 1) / 2; }
inline int ShiftY(int f) { return (f - 1) / 3; }

// The clip, made once beside the benchmark; empty when ffmpeg could not make it.
inline std::string TrackingClip() {
  static const std::string path = [] {
    // The texture is larger than the frame by the way the content travels.
    constexpr int kMarginX = 170, kMarginY = 120;
    const std::string file =
        (std::filesystem::temp_directory_path() / "zorvat_track_1080p_x264.mp4");
    if (std::filesystem::exists(file)) return file;
    const int tw = kClipWidth + kMarginX, th = kClipHeight + kMarginY;
    const std::vector<std::uint8_t> texture = Texture(tw, th, 5);
    const std::string part = file + ".part.mp4";
    const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt gray -s " +
                                std::to_string(kClipWidth) + "x" + std::to_string(kClipHeight) +
                                " -r 25 -i - -c:v libx264 -preset veryfast -g 250 " +
                                "-pix_fmt yuv420p '" + part + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return std::string();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kClipWidth) * kClipHeight);
    for (int f = 1; f <= kClipFrames; ++f) {
      // Content moved right by s sits at texture column x - s + margin.
      for (int y = 0; y < kClipHeight; ++y)
        std::copy_n(texture.begin() + static_cast<std::size_t>(y - ShiftY(f) + kMarginY) * tw +
                        (kMarginX - ShiftX(f)),
                    kClipWidth, frame.begin() + static_cast<std::size_t>(y) * kClipWidth);
      fwrite(frame.data(), 1, frame.size(), pipe);
    }
    if (pclose(pipe) != 0) return std::string();
    std::filesystem::rename(part, file);
    return file;
  }();
  return path;
}

// Where object i is set on the first frame.
inline std::pair<float, float> StartOf(int i) { return {300.0f + 140 * i, 300.0f + 90 * (i % 5)}; }

// A document with the clip and ten objects set on frame 1, the defaults installed.
struct TrackingClipDocument {
  TrackingClipDocument() {
    g_Defaults = &defaults;
    SetAviPropertiesRunner(nullptr);
    video = new AviFrameSequence(TrackingClip(), &doc);
    doc.AddFrameSequence(video);
    opened = video->Open();
    for (int i = 0; opened && i < kClipObjects; ++i)
      objects.push_back(doc.ObjectSequences()->NewSequence(seqflag::kNewSequence));
  }
  ~TrackingClipDocument() { g_Defaults = nullptr; }
  TrackingClipDocument(const TrackingClipDocument&) = delete;
  TrackingClipDocument& operator=(const TrackingClipDocument&) = delete;

  // Every object tracked by the algorithm from frame 1, its points after frame 1 removed.
  void Reset(int algorithm) {
    doc.currentFrame = 1;
    for (int i = 0; i < kClipObjects; ++i) {
      objects[i]->algorithm = algorithm;
      SubObjectSequence* sub = objdoc::SubsOf(*video).Find(objects[i]->number);
      for (int f = 2; f <= kClipFrames; ++f) sub->RemoveObject(f);
      sub->AddPoint(1, StartOf(i).first, StartOf(i).second);
    }
  }
  // The largest distance of a point of the last frame from the truth.
  double LastFrameError() {
    double worst = 0;
    for (int i = 0; i < kClipObjects; ++i) {
      const ObjectBase* p =
          PointWithValue(objdoc::SubsOf(*video).Find(objects[i]->number), kClipFrames);
      if (!p) return 1e9;
      worst = std::max<double>(worst, std::hypot(p->x - (StartOf(i).first + ShiftX(kClipFrames)),
                                                 p->y - (StartOf(i).second + ShiftY(kClipFrames))));
    }
    return worst;
  }

  DefaultValueStruct defaults;
  platform::RecordingMessageService messages;
  TestDocument doc;
  AviFrameSequence* video = nullptr;
  bool opened = false;
  std::vector<ResObjectSequence*> objects;
};

}  // namespace bench
