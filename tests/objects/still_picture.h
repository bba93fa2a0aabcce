#pragma once

// A video whose frames are all one still picture, in a working bitmap the test fills: for the
// view's painting, where only the picture matters.

#include <string>

#include "objects_test_util.h"

class StillPicture : public TestVideo {
 public:
  StillPicture(const std::string& path, int width, int height, bool colour, int frames = 1)
      : TestVideo(path, width, height, frames, colour) {
    frameDib.Create(width, height, colour ? 24 : 8);
  }
  CDIB& Bitmap() { return frameDib; }

  const CDIB* ReadFrame(int number, bool) override {
    held_ = number < 1 || number > Frames() ? 1 : number;
    return &frameDib;
  }
  bool IsCurrentFrame(int number) const override { return number == held_; }

 private:
  int held_ = 0;
};
