#pragma once

// The count of pictures beside the reading: on a thread of its own, with a file and decoders of
// its own, it decodes every packet once more (without pixel work) and adds the pictures the
// decoder shows to the index, so frames are the pictures a plain decode shows, whatever the
// packets claim. Where the container promised the frames it only confirms them, on few threads,
// and yields to the reader while the reader seeks.
//
// A file cut short or damaged has pictures the decoder had to patch (on frame threads the decoder
// tells of them only in its log, see library_log.h), and a patch depends on every picture decoded
// before it: once the count has found such pictures it decodes the file once more from
// the start, on one thread, and keeps the patched pictures at its end for the reads (and decodes
// from the start again for a patched frame it did not keep).
//
// Tests hold the count before a packet of their choice, to look at a file half counted.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/video/decoder_open.h"
#include "platform/video/video_index.h"

struct AVCodec;
struct AVCodecParameters;

namespace platform {

class DamageWatch;

class BackgroundCount {
 public:
  // Where the count reads: the file, its stream and codec, and the last packet the container
  // calls a key frame (the last group, where a cut file is damaged, is decoded on one thread too).
  struct Source {
    std::string path;
    int stream = -1;
    const AVCodec* codec = nullptr;
    int tailStart = 0;
    int threads = 0;  // of the counting decoder; 0 for its use's own choice
    // The stream's parameters as the opening found them (null: found again): the count's own
    // openings then need not decode the first pictures once more to find them, and its decoders
    // are set up as the reader's.
    std::shared_ptr<const AVCodecParameters> parameters;
  };

  // Counts into `index`, whose packets must be finished before Start.
  explicit BackgroundCount(VideoIndex& index) : index_(index) {}
  ~BackgroundCount() { Stop(); }
  BackgroundCount(const BackgroundCount&) = delete;
  BackgroundCount& operator=(const BackgroundCount&) = delete;

  void SetSource(Source source) { source_ = std::move(source); }
  // Starts the count: kCounting counts on every thread, kConfirming confirms a promise on few. The
  // index is finished when the count ends, however it ends. Where no thread can be made for it,
  // counts the whole file before it returns.
  void Start(DecoderUse use);
  // Waits until the count (and the decode of its patched pictures) has ended.
  void WaitUntilDone();
  // Ends the count early and waits for it.
  void Stop();
  // Holds the count before packet `serial` (counted from 0) until called again with -1.
  void HoldAt(int serial);
  // The reader seeks and decodes a group: a count that only confirms yields to it meanwhile.
  void SetReaderSeeking(bool seeking);
  // The packets counted so far.
  int PacketsCounted() const { return packetsCounted_; }

  // There is nothing to count (every packet is a picture decoded on its own, never patched).
  void NothingToCount();
  // Whether the patched pictures the count found were decoded from the start and kept (or it
  // found none).
  bool PatchesKept() const { return patchesKept_; }
  // Waits until PatchesKept, or the count was stopped.
  void WaitForPatches();
  // How far the decode of the patched pictures from the start has come, in packets.
  int PacketsPatched() const { return packetsPatched_; }
  // The kept picture of patched frame `frame`; null when it is not kept.
  const AVFrame* PatchedPicture(int frame) const;
  // Decodes the file from its start on one thread, as a plain decode does, and keeps the pictures
  // of the patched frames near frame `wanted` instead of those kept. Returns the packets decoded,
  // -1 on failure. Not while the count runs.
  long DecodeFromStart(int wanted);

 private:
  void Count(DecoderUse use);
  void CollectPictures(AVCodecContext* counter, AVFrame* picture, DamageWatch& damage);
  void CollectPatched(AVCodecContext* checker, AVFrame* picture);
  void SetPatchesKept();
  void WaitWhileHeld(int serial);

  VideoIndex& index_;
  Source source_;
  std::thread counting_;
  std::atomic<bool> stop_{false};
  std::atomic<int> packetsCounted_{0};
  // Waits on and for the counting thread: the packet it waits before (-1 for none), the reader's
  // seeking, and the patched pictures it keeps.
  std::mutex waitMutex_;
  std::condition_variable waitOver_;
  int holdAt_ = -1;
  bool confirming_ = false;
  bool readerSeeking_ = false;
  // Pictures of patched frames from the last decode from the start, by frame; the reader takes
  // them only once `patchesKept_` says so.
  std::vector<std::pair<int, FramePtr>> patchedPictures_;
  std::atomic<bool> patchesKept_{false};
  std::atomic<int> packetsPatched_{0};
};

}  // namespace platform
