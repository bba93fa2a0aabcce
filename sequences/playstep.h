#pragma once

// One step of play on a document. While a frame is painted and the events are handled, every
// sequence decodes the two frames play shows next on a thread of its own; a step back, a jump, a
// stop or a close meanwhile waits for them and reads the frame asked for. A frame whose read is
// still under way on any camera is waited for only briefly: the user's input goes on being
// handled, and play steps once every camera has read it.

#include <chrono>
#include <functional>

class Document;

// The frame play shows after `current` in a document of `count` frames: the first after the last.
int NextPlayFrame(int current, int count);

// The longest a step waits for a frame still being read before it leaves the step for later.
inline constexpr std::chrono::milliseconds kPlayStepWait{10};

// Shows the frame after the document's current one through `show` (which goes to that frame as
// the document's window does); every sequence with a view reads it first, all at once, and
// starts reading the two after it meanwhile. False, with nothing shown, while a sequence still
// reads that frame (or waits for its count to reach it) after kPlayStepWait: the caller handles
// its events and steps again.
bool StepPlay(Document& doc, const std::function<void(int frame)>& show);
