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

bool StepRead::Poll() {
  if (!doc_ || !frame_) return true;
  bool ready = true;
  for (int i = 0; i < doc_->SequenceCount(); ++i) {
    FrameSequence* sequence = doc_->Sequence(i);
    if (!Shown(sequence)) continue;
    if (!sequence->FrameReady(frame_)) {
      ready = false;
      continue;
    }
    // Does nothing when the frame is held or its read is under way.
    sequence->StartReadAhead(frame_);
    ready = sequence->AwaitReadAhead(frame_, std::chrono::milliseconds(0)) && ready;
  }
  return ready;
}

void StepRead::WaitForOne(std::chrono::milliseconds most) const {
  for (int i = 0; i < doc_->SequenceCount(); ++i) {
    const FrameSequence* sequence = doc_->Sequence(i);
    if (Shown(sequence) && sequence->FrameReady(frame_) && !sequence->AwaitReadAhead(frame_, most))
      return;
  }
  // Nothing to wait on but a count: it is looked at again shortly.
  std::this_thread::sleep_for(std::min(most, std::chrono::milliseconds(5)));
}

bool StepRead::Wait(std::chrono::milliseconds most) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + most;
  for (;;) {
    if (Poll()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    WaitForOne(left);
  }
}

void StepRead::Abandon() {
  if (doc_ && frame_)
    for (int i = 0; i < doc_->SequenceCount(); ++i)
      if (FrameSequence* sequence = doc_->Sequence(i); Shown(sequence))
        sequence->AbandonReadAhead();
  frame_ = 0;
}
