#pragma once

// Pictures for steps back, decoded ahead of the user. The reader keeps the pictures just behind
// the frame it reads (see picture_cache.h); once a run of steps back has used them up, the next
// step would decode the group again from its key frame, seconds at 4K. The refill does that
// decode beforehand, on a thread, a file and a decoder of its own (opened as the reading ones):
// as soon as the user steps back, it decodes from the key frame of the frames just before the
// earliest kept picture (the "edge") and keeps those that fit the budget beside the ones the user
// still needs, and beside the ones he stepped over last, up to a quarter of the budget (he may
// turn round). Each of its passes stays within one group, except that a group's key frame at the
// edge is reached from the group before, and is as long as the budget allows; the next pass
// starts once the reader has taken the pictures of the last.
//
// What it keeps is only ever what a decode from the start shows under that number: the frames
// whose numbers are known (counted, or promised while the promise stands), from its run's key
// frame on, none the decoder had to patch, none of a last group still uncounted. A run that finds
// the promise wrong breaks it (the reader then drops every picture kept by it, the refill's too);
// a picture whose frame the index has since given to another packet is dropped when taken.
//
// Threads: the refill's thread never touches the reader's cache. It holds its pictures until the
// reader, on its own thread, takes them into the cache before each read (HandOver). A read that is
// no step back stops the refill and drops what it held, without waiting for it, and its decoder
// (with the pictures its threads hold) is closed; reading in order never runs beside it. Frames
// that are their own key frames (an all-intra video) need no refill: such a frame decodes alone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/video/decoder_open.h"
#include "platform/video/side_thread.h"
#include "platform/video/video_index.h"

struct AVCodec;
struct AVFrame;

namespace platform {

class DecoderRun;
class PictureCache;

class BackRefill {
 public:
  // Where the refill reads: the file, its stream and codec as the reader opened them, the threads
  // of the reading decoder (0: its use's own choice), the colour table of a palette stream, and
  // the last packet the container calls a key frame (the last group, whose frames are known only
  // once the count has ended, unless promised).
  struct Source {
    std::string path;
    int stream = -1;
    const AVCodec* codec = nullptr;
    int threads = 0;
    std::vector<std::uint8_t> palette;
    int tailStart = 0;
  };

  // Refills from `index`, whose packets must be finished.
  explicit BackRefill(VideoIndex& index);
  ~BackRefill();
  BackRefill(const BackRefill&) = delete;
  BackRefill& operator=(const BackRefill&) = delete;

  void SetSource(Source source) { source_ = std::move(source); }

  // On the reader's thread, before frame `frame` is looked for in `kept`: where a pass is about to
  // decode the frame from the key frame the reader would start at, waits for it; then moves the
  // pictures decoded so far, up to `frame`, into `kept`.
  void HandOver(int frame, PictureCache& kept);
  // On the reader's thread, after a step back to frame `frame` (any read before the frame read
  // last): once the frame was read (`found`), starts a pass when pictures before the kept ones fit
  // the budget; otherwise stops the refill.
  void Steer(int frame, bool found, const PictureCache& kept);
  // Stops the pass under way (after the picture it decodes) and drops what it held; does not
  // wait.
  void Drop();
  // Waits until no pass runs (for tests).
  void WaitUntilIdle();
  // The packets handed to the refill's decoder since the last call.
  long TakePackets() { return packets_.exchange(0); }

 private:
  // A pass: frames `start` to `end` decoded from the key frame at `keyFrame`, key `key`.
  struct Pass {
    int key;
    int keyFrame;
    int start;
    int end;
    int generation;
  };
  // A picture decoded by a pass, with the packet it came from.
  struct Picked {
    int frame;
    int serial;
    FramePtr picture;
  };
  enum class Outcome { kDone, kLost, kFailed };

  // The pass that refills the frames before `edge`, the user at `frame`; false when none is due.
  bool PlanPass(int frame, int edge, int room, Pass& pass) const;
  // On the refill's thread.
  void RunPass(const Pass& pass);
  bool OpenInput();
  Outcome DecodePass(const Pass& pass);
  // Whether the picture of `frame` from packet `serial` is one a decode from the start shows.
  bool Exact(int frame, int serial) const;
  void Offer(const Pass& pass, int frame, int serial, const AVFrame& picture);
  bool Dropped(const Pass& pass) const { return generation_.load() != pass.generation; }

  VideoIndex& index_;
  Source source_;
  // The refill's own file and decoder, opened by its first pass after a drop; used by the refill's
  // thread alone, closed by whichever thread finds it idle after a drop.
  std::unique_ptr<DecoderRun> run_;
  bool inputFailed_ = false;
  std::atomic<long> packets_{0};
  std::atomic<int> generation_{0};  // counts the drops: a pass of an older one keeps nothing

  // Shared between the reader's thread and the refill's.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;  // the thread has a pass, possibly of an older generation
  bool failed_ = false;   // the last pass of this generation could not decode its frames
  Pass pass_{};           // the pass under way
  int reached_ = -1;      // the last frame it decoded
  int user_ = 0;          // the frame the user reads
  int room_ = 0;          // pictures the budget holds behind the user
  int reserve_ = 0;       // and those it keeps ahead of him
  std::vector<Picked> picked_;

  SideThread thread_;  // last: stopped before the decoder goes
};

}  // namespace platform
