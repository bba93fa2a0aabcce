#pragma once

// A video whose frames are all one still picture, in a working bitmap the test fills: for the
// view's painting, where only the picture matters.

#include <string>

#include "sequences/framesequence.h"

class StillPicture : public FrameSequence {
 public:
  StillPicture(const std::string& path, int width, int height, bool colour, int frames = 1)
      : FrameSequence(nullptr) {
    fileName = FileName(path);
    fsData.width = width;
    fsData.height = height;
    fsData.frames = frames;
    fsData.colour = colour ? 1 : 0;
    SetImageSize(fsData.units, fsData.aspect, width, height);
    frameDib.Create(width, height, colour ? 24 : 8);
  }
  CDIB& Bitmap() { return frameDib; }

  bool Open() override { return true; }
  void Close() override {}
  const CDIB* ReadFrame(int number, bool) override {
    held_ = number < 1 || number > Frames() ? 1 : number;
    return &frameDib;
  }
  bool IsCurrentFrame(int number) const override { return number == held_; }
  FileName& GetFileName() override { return fileName; }
  bool CanClose() override { return true; }
  void PreparePalette() override {}

 private:
  int held_ = 0;
};
