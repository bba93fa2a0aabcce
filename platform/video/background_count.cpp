#include "platform/video/background_count.h"

#include <algorithm>
#include <cstddef>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/library_log.h"

namespace platform {

namespace {

// Pictures of patched frames kept from one decode from the start, on either side of the frame
// asked for: a cut file has a few of them, at its end, and each decode costs the whole file.
constexpr int kPatchedKept = 16;

// A file of its own, for the count of pictures and for decoding from the start: a decoder on one
// thread (`plain`; for the count only where its counter decodes on frame threads) and, for the
// count, one that counts on all (`counter`).
class CountingInput {
 public:
  enum class Next { kPacket, kEnd, kDiffers };

  CountingInput() = default;
  ~CountingInput() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&plain);
    avcodec_free_context(&counter);
  }
  CountingInput(const CountingInput&) = delete;
  CountingInput& operator=(const CountingInput&) = delete;

  // Opens the source's file as the reader opened it: the same stream number holds the same codec.
  bool Open(const BackgroundCount::Source& source, bool counting,
            DecoderUse counterUse = DecoderUse::kCounting, int counterThreads = 0) {
    const int stream = source.stream;
    const AVCodec* codec = source.codec;
    if (!packet || !frame || !OpenFile(source) ||
        file_.Format()->streams[stream]->codecpar->codec_id != codec->id)
      return false;
    const AVStream* st = file_.Format()->streams[stream];
    if (counting && !(counter = OpenDecoder(codec, st, counterUse, counterThreads))) return false;
    // A counter on one thread, or on slice threads, marks each patched picture as it hands it
    // out: the last group needs no second decode then.
    if (counting && !(counter->active_thread_type & FF_THREAD_FRAME)) return true;
    plain = OpenDecoder(codec, st, DecoderUse::kPlain);
    return plain != nullptr;
  }

  // Reads the stream's next packet into `packet`, stamped with its serial as its time (pictures
  // are known by the packet they came from); kDiffers when it is not the packet the index holds
  // for that serial (a file that reads differently the second time), kEnd after the last one.
  Next NextPacket(int stream, const VideoIndex& index, int serial) {
    if (serial >= index.Packets() || !file_.ReadPacket(stream, packet)) return Next::kEnd;
    if (PacketPrint(packet->data, static_cast<std::size_t>(packet->size)) !=
        index.Packet(serial).print) {
      av_packet_unref(packet);
      return Next::kDiffers;
    }
    packet->pts = packet->dts = serial;
    return Next::kPacket;
  }

  AVCodecContext* counter = nullptr;
  AVCodecContext* plain = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();

 private:
  // The stream's parameters are found by decoding its first pictures; those the opening found are
  // taken instead where the container names its streams in a header (otherwise they are found only
  // by reading on).
  bool OpenFile(const BackgroundCount::Source& source) {
    const AVCodecParameters* known = source.parameters.get();
    if (!known || file_.Open(source.path) < 0 || (file_.Format()->ctx_flags & AVFMTCTX_NOHEADER) ||
        source.stream >= static_cast<int>(file_.Format()->nb_streams) ||
        file_.Format()->streams[source.stream]->codecpar->codec_id != known->codec_id)
      return file_.Reopen(source.path, source.stream);
    return avcodec_parameters_copy(file_.Format()->streams[source.stream]->codecpar, known) >= 0;
  }

  StreamFile file_;
};

}  // namespace

// The damage the counting decoder meets. On frame threads it hands a picture out before it marks
// it patched, and tells of the damage only in its log; the packet it met it in is one of those
// its threads hold, so all of them are taken as patched (their frames are then read by decoding
// from the start, which is exact, only slower).
class DamageWatch {
 public:
  explicit DamageWatch(AVCodecContext& counter)
      : errors_(counter), inFlight_(std::max(counter.thread_count, 1) + 1) {}
  void Sent(int serial) { sent_ = serial; }
  // Marks the packets that may hold damage met since the last look; before a picture is added,
  // since its damage is told before it comes out.
  void Mark(VideoIndex& index) {
    if (!errors_.Take()) return;
    for (int s = std::max(0, sent_ - inFlight_); s <= sent_; ++s) index.MarkPatched(s);
  }

 private:
  LogErrors errors_;
  int inFlight_;
  int sent_ = 0;
};

// Decoding may start at a picture only where both its packet and the decoder call it a key
// frame: several decoders (QuickTime Animation, APNG, Video-1, SMC, Screen Video 2 ...) call every
// picture a key frame, the ones drawn over the picture before too, and a container may call every
// packet one. A key frame the decoder had to patch (a packet cut short) is no place to start
// either: what fills its holes comes from the pictures decoded before it.
void BackgroundCount::CollectPictures(AVCodecContext* counter, AVFrame* picture,
                                      DamageWatch& damage) {
  while (ReceivePicture(counter, picture)) {
    damage.Mark(index_);
    const bool whole = !Patched(*picture);
    if (picture->pts != AV_NOPTS_VALUE) {
      const int serial = static_cast<int>(picture->pts);
      const bool keyPacket = serial >= 0 && serial < index_.Packets() && index_.Packet(serial).key;
      index_.AddPicture(serial, picture->key_frame && keyPacket && whole);
      if (!whole) index_.MarkPatched(serial);
    }
    av_frame_unref(picture);
  }
}

// A decoder on frame threads may hand a patched picture out before it marks it so; the last
// group, where a cut file is damaged, is therefore decoded once more on one thread.
void BackgroundCount::CollectPatched(AVCodecContext* checker, AVFrame* picture) {
  while (ReceivePicture(checker, picture)) {
    if (picture->pts != AV_NOPTS_VALUE && Patched(*picture))
      index_.MarkPatched(static_cast<int>(picture->pts));
    av_frame_unref(picture);
  }
}

// A file that reads differently the second time ends the count where it differs.
void BackgroundCount::Count(DecoderUse use) {
  const int stream = source_.stream;
  CountingInput in;
  if (in.Open(source_, true, use, source_.threads)) {
    DamageWatch damage(*in.counter);
    int serial = 0;
    while (!stop_ && in.NextPacket(stream, index_, serial) == CountingInput::Next::kPacket) {
      WaitWhileHeld(serial);
      avcodec_send_packet(in.counter, in.packet);
      damage.Sent(serial);
      // Damage met in a picture that never comes out (a packet marked for discarding, one the
      // decoder drops) is heard here, while the packets it may lie in are the last ones sent.
      damage.Mark(index_);
      CollectPictures(in.counter, in.frame, damage);
      if (in.plain && serial >= source_.tailStart) {
        avcodec_send_packet(in.plain, in.packet);
        CollectPatched(in.plain, in.frame);
      }
      av_packet_unref(in.packet);
      packetsCounted_ = ++serial;
    }
    if (!stop_) {
      avcodec_send_packet(in.counter, nullptr);
      CollectPictures(in.counter, in.frame, damage);
      damage.Mark(index_);
      if (in.plain) {
        avcodec_send_packet(in.plain, nullptr);
        CollectPatched(in.plain, in.frame);
      }
    }
  }
  index_.Finish();
  // Reading a patched frame must not hold the program for a decode of the whole file.
  if (!stop_ && index_.AnyPatched()) DecodeFromStart(index_.Frames() - 1);
  SetPatchesKept();
}

void BackgroundCount::Start(DecoderUse use) {
  confirming_ = use == DecoderUse::kConfirming;
  try {
    counting_ = std::thread([this, use] { Count(use); });
  } catch (const std::system_error&) {
    // No thread to be had: the file is counted now, whole, as it is opened, so that it still
    // opens. Nothing reads beside it to yield to, and nothing may hold it.
    confirming_ = false;
    HoldAt(-1);
    Count(DecoderUse::kCounting);
  }
}

void BackgroundCount::WaitUntilDone() {
  if (counting_.joinable()) counting_.join();
}

void BackgroundCount::Stop() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stop_ = true;
  }
  waitOver_.notify_all();
  if (counting_.joinable()) counting_.join();
}

void BackgroundCount::HoldAt(int serial) {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    holdAt_ = serial;
  }
  waitOver_.notify_all();
}

void BackgroundCount::SetReaderSeeking(bool seeking) {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    readerSeeking_ = seeking;
  }
  waitOver_.notify_all();
}

void BackgroundCount::WaitWhileHeld(int serial) {
  std::unique_lock<std::mutex> lock(waitMutex_);
  waitOver_.wait(lock, [&] {
    return stop_ || ((holdAt_ < 0 || serial < holdAt_) && !(confirming_ && readerSeeking_));
  });
}

void BackgroundCount::NothingToCount() { patchesKept_ = true; }

void BackgroundCount::SetPatchesKept() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    patchesKept_ = true;
  }
  waitOver_.notify_all();
}

void BackgroundCount::WaitForPatches() {
  std::unique_lock<std::mutex> lock(waitMutex_);
  waitOver_.wait(lock, [&] { return patchesKept_ || stop_; });
}

const AVFrame* BackgroundCount::PatchedPicture(int frame) const {
  for (const auto& [n, picture] : patchedPictures_)
    if (n == frame) return picture.get();
  return nullptr;
}

long BackgroundCount::DecodeFromStart(int wanted) {
  patchedPictures_.clear();
  CountingInput in;
  const int stream = source_.stream;
  if (!source_.codec || !in.Open(source_, false)) return -1;
  const int last = std::min(wanted + kPatchedKept, index_.Frames() - 1);
  int shown = -1;
  int shownSerial = -1;
  auto keep = [&] {
    while (ReceivePicture(in.plain, in.frame)) {
      const int serial = in.frame->pts != AV_NOPTS_VALUE ? static_cast<int>(in.frame->pts) : -1;
      shown = serial == shownSerial ? shown + 1 : index_.FrameOf(serial);
      shownSerial = serial;
      if (shown >= wanted - kPatchedKept && shown <= last && index_.IsPatched(shown))
        patchedPictures_.emplace_back(shown, FramePtr(av_frame_clone(in.frame)));
      av_frame_unref(in.frame);
    }
  };
  long packets = 0;
  int serial = 0;
  while (!stop_ && shown < last) {
    const CountingInput::Next next = in.NextPacket(stream, index_, serial);
    if (next == CountingInput::Next::kDiffers) return -1;
    if (next == CountingInput::Next::kEnd) break;
    avcodec_send_packet(in.plain, in.packet);
    av_packet_unref(in.packet);
    packetsPatched_ = ++serial;
    ++packets;
    keep();
  }
  avcodec_send_packet(in.plain, nullptr);
  keep();
  return packets;
}

}  // namespace platform
