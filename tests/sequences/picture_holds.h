#pragma once

// A read of a video held partway, at pictures the test chooses, while another thread looks at it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include "platform/video/video_file.h"

namespace videotest {

// Holds the reading thread at the first picture at or past each of the frames asked for (pictures
// no other refers to may be left out on the way) until the test lets it go on; at most a quarter
// of a minute, so that a test that never lets go fails instead of hanging.
class PictureHolds {
 public:
  // Set while no read of `video` runs; the holds go before the video.
  PictureHolds(platform::VideoFile& video, std::vector<int> frames)
      : video_(video), frames_(std::move(frames)) {
    video.SetPictureHook([this](int frame) {
      if (next_ >= frames_.size() || frame < frames_[next_]) return;
      ++next_;
      letGo_ = false;
      heldAt_ = frame;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
      while (!letGo_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  ~PictureHolds() { video_.SetPictureHook(nullptr); }
  PictureHolds(const PictureHolds&) = delete;
  PictureHolds& operator=(const PictureHolds&) = delete;
  // Waits until the read is held at or past `frame`; the frame held at, -1 when it never is.
  int WaitFor(int frame) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (heldAt_ < frame && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return heldAt_ >= frame ? heldAt_.load() : -1;
  }
  void LetGo() { letGo_ = true; }

 private:
  platform::VideoFile& video_;
  std::vector<int> frames_;
  std::size_t next_ = 0;  // the reading thread's own
  std::atomic<int> heldAt_{-1};
  std::atomic<bool> letGo_{false};
};

}  // namespace videotest
