// Videos through the program's video reader, opened as the program opens them: the frames are
// counted beside the reading, and the last, a middle, the first and the next-to-last frame are
// read right after opening, before the count has reached them. Once the count has ended, every
// frame it kept is read again: where the count confirmed what the container promised, or where
// nothing was promised (the reads waited for the count), each must read as it did before, the
// same picture or the same failure. A frame read under another frame's number, or a picture that
// depends on what was read before it, aborts.

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "fuzz_input.h"
#include "platform/video/video_file.h"

namespace {

// A picture's bytes, or none for a failed read.
using Read = std::optional<std::vector<std::uint8_t>>;

Read ReadAt(platform::VideoFile& video, int index) {
  platform::VideoPicture picture;
  if (!video.ReadFrame(index, picture)) return std::nullopt;
  std::vector<std::uint8_t> bytes = std::move(picture.pixels);
  if (picture.bitCount == 8) bytes.insert(bytes.end(), picture.colorTable.begin(), picture.colorTable.end());
  return bytes;
}

// Waits for the count and the work beside it; false when it takes longer than an input may.
bool WaitForTheCount(platform::VideoFile& video) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(video.TakeFinishedIndex() || video.IndexComplete()) || !video.BackgroundDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  av_log_set_level(AV_LOG_QUIET);
  platform::VideoFile video;
  // Decoders on frame threads cost most of an input's time in their opening (each thread's
  // context and tables, several decoders an input); on one thread an input takes a few
  // milliseconds. Reading on frame threads is the tests' work.
  video.SetDecoderThreads(1);
  if (video.Open(fuzz::WriteInput("clip.mp4", fuzz::Bytes(data, size)),
                 platform::VideoFile::Indexing::kInBackground) != platform::VideoError::kNone)
    return 0;
  const bool promised = video.FramesPromised();
  const int frames = video.Info().frames;
  std::vector<std::pair<int, Read>> early;
  for (int index : {frames - 1, frames / 2, 0, frames - 2})
    if (index >= 0) early.emplace_back(index, ReadAt(video, index));
  if (!WaitForTheCount(video)) return 0;
  // A promise the count broke is undone by the sequence, which reads its frames again.
  if (promised && !video.FramesPromised()) return 0;
  for (const auto& [index, before] : early) {
    if (index >= video.Info().frames) continue;
    if (ReadAt(video, index) != before) std::abort();
  }
  return 0;
}
