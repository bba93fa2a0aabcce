#pragma once

// The container's promise: which packet each frame comes from and where decoding may start, taken
// from a sample table before the count of pictures has reached the frames, so that a file is read
// at once and a jump goes straight to its frame's group. Made only where the container can be
// taken at its word; the count then confirms it frame by frame in the index (the pictures and the
// key frames), each run of the decoder checks the pictures it shows, and where either finds
// otherwise the promise goes, and with it what the reader read by it. Free of the decoder
// library, as the index is, so it is tested alone.

#include <cstdint>

#include "platform/video/video_index.h"

namespace platform {

// What the opening found out about the container and its packets.
struct ContainerFacts {
  bool sampleTable = false;      // MP4 or MOV: every packet placed and stamped by the container
  bool showsEachPacket = false;  // H.264 or HEVC: the decoder shows each packet's picture once, in
                                 // timestamp order
  bool unitsWhole = false;       // every packet holds whole units after their lengths
  bool headersRead = false;      // every packet's headers read and hold a picture, in the
                                 // order of the timestamps (see header_check.h)
};

class ContainerPromise {
 public:
  // The timestamp of a packet the container does not stamp (as the decoder library marks it).
  static constexpr std::int64_t kNoTime = INT64_MIN;

  // Promises in `index` (its packets finished) the pictures the container places: the packets it
  // does not mark for discarding, in timestamp order, with decoding starting where it marks a key
  // frame. Nothing is promised unless the facts allow it, the first packet is a key frame and
  // every packet carries a timestamp of its own and is not found damaged.
  void Make(const ContainerFacts& facts, VideoIndex& index) const;
  // Whether the count has broken the promise since the last call: true once, when what was read
  // by the promise (pictures kept under a frame number that may be another's, where the decoder
  // stands) is to be forgotten.
  bool TakeBroken(const VideoIndex& index);
  // Withdraws the promise without the count's word (its first frame does not read): the count
  // decides every frame.
  void Withdraw(VideoIndex& index) const;

 private:
  static bool Placed(const ContainerFacts& facts, const VideoIndex& index);

  bool dropped_ = false;
};

}  // namespace platform
