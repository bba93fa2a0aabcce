#include "sequences/playstep.h"

#include "base/document.h"
#include "sequences/framesequence.h"
#include "sequences/stepread.h"

int NextPlayFrame(int current, int count) { return current + 1 > count ? 1 : current + 1; }

bool StepPlay(Document& doc, const std::function<void(int frame)>& show) {
  const int count = doc.MinFrameCount();
  const int next = NextPlayFrame(doc.CurrentFrame(), count);
  // Every camera reads the frame at once (play's reads ahead have usually begun on it); a camera
  // whose picture is not ready holds the step, so that the views change together.
  StepRead read;
  read.Begin(doc, next);
  if (!read.Wait(kPlayStepWait)) return false;
  // Each shown sequence takes the frame and starts on the two after it before the frame is
  // shown: decoding then goes on while the views prepare and paint their pictures, and a frame
  // slow to decode is caught up while the next is shown.
  for (int i = 0; i < doc.SequenceCount(); ++i) {
    FrameSequence* sequence = doc.Sequence(i);
    if (!sequence || !sequence->view) continue;
    sequence->ReadFrame(next);
    const int after = NextPlayFrame(next, count);
    sequence->StartReadAhead(after);
    sequence->StartReadAhead(NextPlayFrame(after, count));
  }
  show(next);
  return true;
}
