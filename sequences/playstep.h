#pragma once

// One step of play on a document. While a frame is painted and the events are handled, every
// sequence decodes the two frames play shows next on a thread of its own; a step back, a jump, a
// stop or a close meanwhile waits for them and reads the frame asked for.

#include <functional>

class Document;

// The frame play shows after `current` in a document of `count` frames: the first after the last.
int NextPlayFrame(int current, int count);

// Shows the frame after the document's current one through `show` (which goes to that frame as
// the document's window does); each sequence with a view reads it first and starts reading the
// two after it meanwhile.
void StepPlay(Document& doc, const std::function<void(int frame)>& show);
