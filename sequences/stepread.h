#pragma once

// The reads of one step of a document: the frame is read from every camera at once, each
// camera's reader on a thread of its own, so that a study of several cameras waits for its
// slowest camera rather than for all of them in turn. The document shows the frame once every
// camera has it: its views then change together.

#include <chrono>

#include "platform/video/read_progress.h"

class Document;
class FrameSequence;

class StepRead {
 public:
  // Starts reading frame `number` on every sequence of `doc` that has a view and returns at once.
  void Begin(Document& doc, int number);
  // The frame being read, 0 when none.
  int Frame() const { return frame_; }
  // Whether every camera has the frame: each then gives it without decoding. A camera whose
  // frame could not be read ahead yet (its frames still being counted up to it) starts on it
  // here.
  bool Poll();
  // Waits at most `most` until every camera has the frame; whether they have.
  bool Wait(std::chrono::milliseconds most);
  // How far the least advanced of the cameras still reading has come; unknown when none tells.
  platform::ReadingProgress Progress() const;
  // Ends the reads at their next picture; every camera keeps the frame it held.
  void Abandon();
  // Forgets the step (its frame was taken).
  void End() { frame_ = 0; }

 private:
  enum class State { kReady, kReading, kCounting };
  // Whether `sequence` takes part in the step: the ones that show the frame.
  static bool Shown(const FrameSequence* sequence);
  // Looks at every camera, waiting for their reads until `until`: ready, a read still under way,
  // or a camera whose count has not reached the frame yet.
  State Look(std::chrono::steady_clock::time_point until);

  Document* doc_ = nullptr;
  int frame_ = 0;
};
