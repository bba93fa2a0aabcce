#include "sequences/playstep.h"

#include "base/document.h"
#include "sequences/framesequence.h"

int NextPlayFrame(int current, int count) { return current + 1 > count ? 1 : current + 1; }

bool StepPlay(Document& doc, const std::function<void(int frame)>& show) {
  const int count = doc.MinFrameCount();
  const int next = NextPlayFrame(doc.CurrentFrame(), count);
  for (int i = 0; i < doc.SequenceCount(); ++i) {
    const FrameSequence* sequence = doc.Sequence(i);
    if (sequence && sequence->view && !sequence->AwaitReadAhead(next, kPlayStepWait)) return false;
  }
  // Each shown sequence reads the frame and starts on the two after it before the frame is shown:
  // decoding then goes on while the view prepares and paints its picture, a frame slow to decode
  // is caught up while the next is shown, and the view finds the frame held. A frame that is not
  // ready yet is left to the view, which waits for it.
  for (int i = 0; i < doc.SequenceCount(); ++i) {
    FrameSequence* sequence = doc.Sequence(i);
    if (!sequence || !sequence->view || !sequence->FrameReady(next)) continue;
    sequence->ReadFrame(next);
    const int after = NextPlayFrame(next, count);
    sequence->StartReadAhead(after);
    sequence->StartReadAhead(NextPlayFrame(after, count));
  }
  show(next);
  return true;
}
