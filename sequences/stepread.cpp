#include "sequences/stepread.h"

#include <algorithm>
#include <thread>

#include "base/document.h"
#include "sequences/framesequence.h"

bool StepRead::Shown(const FrameSequence* sequence) { return sequence && sequence->view; }

void StepRead::Begin(Document& doc, int number) {
  doc_ = &doc;
  frame_ = number;
  // Every read is started before any is waited for.
  for (int i = 0; i < doc.SequenceCount(); ++i)
    if (FrameSequence* sequence = doc.Sequence(i); Shown(sequence))
      sequence->StartReadAhead(number);
}

StepRead::State StepRead::Look(std::chrono::steady_clock::time_point until) {
  bool counting = false;
  for (int i = 0; i < doc_->SequenceCount(); ++i) {
    FrameSequence* sequence = doc_->Sequence(i);
    if (!Shown(sequence)) continue;
    if (!sequence->FrameReady(frame_)) {
      counting = true;
      continue;
    }
    // Does nothing when the frame is held or its read is under way.
    sequence->StartReadAhead(frame_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (!sequence->AwaitReadAhead(frame_, std::max(left, std::chrono::milliseconds(0))))
      return State::kReading;
  }
  return counting ? State::kCounting : State::kReady;
}

bool StepRead::Poll() {
  return !doc_ || !frame_ || Look(std::chrono::steady_clock::now()) == State::kReady;
}

bool StepRead::Wait(std::chrono::milliseconds most) {
  if (!doc_ || !frame_) return true;
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    const State state = Look(until);
    if (state == State::kReady) return true;
    // A read still under way has had its time; a count is looked at again shortly.
    if (state == State::kReading || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

platform::ReadingProgress StepRead::Progress() const {
  platform::ReadingProgress least;
  if (!doc_ || !frame_) return least;
  for (int i = 0; i < doc_->SequenceCount(); ++i) {
    const FrameSequence* sequence = doc_->Sequence(i);
    if (!Shown(sequence)) continue;
    // A camera that has its frame tells nothing: the step waits for the others.
    const platform::ReadingProgress progress = sequence->ReadProgress();
    if (progress.Known() && (!least.Known() || progress.Fraction() < least.Fraction()))
      least = progress;
  }
  return least;
}

void StepRead::Abandon() {
  if (doc_ && frame_)
    for (int i = 0; i < doc_->SequenceCount(); ++i)
      if (FrameSequence* sequence = doc_->Sequence(i); Shown(sequence))
        sequence->AbandonReadAhead();
  frame_ = 0;
}
