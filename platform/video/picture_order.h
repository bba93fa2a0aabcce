#pragma once

// The order in which the decoder shows the pictures of an H.264 or HEVC stream is their own order
// count, written in each picture's header; the container's promise takes the order of its
// timestamps. The two agree in every file an encoder wrote; a byte error in a header's count
// (a picture moved behind one already shown, or onto another's count) makes the decoder drop or
// move a picture while the timestamps still promise it in place. Free of the decoder library,
// so it is tested alone.

#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

class PictureOrder {
 public:
  // Takes the stream's next packet in decoding order: its timestamp, its picture's order count
  // and whether the count starts anew with it (an instantaneous refresh, or the first picture
  // after an end of sequence).
  void Add(std::int64_t time, int count, bool startsAnew);
  // Whether, from each picture that starts the count anew to the next, the order counts rise
  // with the timestamps, and every picture after such a start comes after every one before it.
  bool Agrees();

 private:
  void CloseStretch();

  std::vector<std::pair<std::int64_t, int>> stretch_;  // timestamp, order count
  bool anyBefore_ = false;
  std::int64_t latestBefore_ = 0;  // the latest timestamp before the present stretch
  bool agrees_ = true;
};

}  // namespace platform
