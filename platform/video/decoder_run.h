#pragma once

// The decoder's run from a key frame: the file positioned before the key frame's packet, the
// packets read from there recognised by their fingerprints (timestamps are not trusted to identify
// anything), handed to the decoder, and each picture it gives out told by the packet it came from.
// A run counts only once its key frame's packet has been recognised; one that reads packets of
// another place has lost its way, and the reader tries the next way of positioning the file.
//
// The ways, cheapest first: by the key frame's timestamp, by its byte position, by the timestamp
// of an earlier key frame, and at the start of the file by the library's seek, by byte 0 and by
// opening the file anew (the start of a file whose first packets carry no timestamps and that
// cannot be positioned by bytes: a cut whose first timestamps are negative).
//
// Reading in order, the run's following pictures are decoded ahead on a thread of their own (see
// decode_ahead.h), until the run is begun anew.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/decode_ahead.h"
#include "platform/video/decoder_open.h"
#include "platform/video/library_log.h"
#include "platform/video/video_index.h"

namespace platform {

// Where the file is positioned before decoding starts at a key frame.
enum class Place { kTimestamp, kByte, kFileStart, kByteZero, kReopen };

// A way to start a run: at key `key` (see VideoIndex::StartKey), the file positioned so.
struct Attempt {
  int key;
  Place place;
};

class DecoderRun {
 public:
  // Runs over the packets and pictures of `index`.
  explicit DecoderRun(const VideoIndex& index) : index_(index) {}
  ~DecoderRun();
  DecoderRun(const DecoderRun&) = delete;
  DecoderRun& operator=(const DecoderRun&) = delete;

  // Takes the file `path` as the opening left it, its stream and the decoder opened for reading
  // it; `palette` is the colour table the stream sent with its first packet (empty: none), handed
  // to the decoder again with the first packet of every run, since decoders only learn it from
  // packets. `fresh` (empty: none) makes a decoder in place of the last: for each packet where
  // `freshEachPicture` (see KeepsStateBetweenPictures), else for a run after one that met damage
  // or a packet the decoder refused. False when there is no room for the decoder's packet and
  // picture.
  bool Adopt(StreamFile file, int stream, std::string path, AVCodecContext* decoder,
             std::vector<std::uint8_t> palette, DecoderMaker fresh = {},
             bool freshEachPicture = false);
  // Whether the decoder shows a picture for `packet` on its own; the decoder is left as a seek
  // leaves it.
  bool ShowsPicture(const AVPacket* packet);

  // The ways to start a run for a frame whose start key is `key`, cheapest first.
  std::vector<Attempt> AttemptsFor(int key) const;
  // Positions the file as `a` says and starts a run at its key; false when the file could not be
  // positioned so. Stops decoding ahead.
  bool Begin(const Attempt& a);
  // Packets of frames before `frame` that no other picture refers to are not decoded (-1: all
  // are). Only while nothing decodes ahead.
  void LeaveOutBefore(int frame) { skipBefore_ = frame; }
  // The run's next step, its picture in Picture(). Reading in order, the following pictures are
  // decoded ahead (until the next Begin); otherwise each is decoded when it is wanted.
  DecodeStep Take(bool inOrder);
  // The picture of the last step.
  AVFrame* Picture() const { return frame_; }
  // Whether the picture of the last step shows the container's promise wrong for this file: a
  // frame it promised was passed over (its packet sent, no picture for it, a later frame's picture
  // out), or a key frame only the container called so is none to the decoder. Its number is then
  // another frame's, or its picture is built over pictures the run never decoded.
  bool AgainstPromise() const { return againstPromise_; }
  // Ends the run: the next read begins one.
  void End() { running_ = false; }
  // Stops decoding ahead and ends the run.
  void Forget();

  // Whether decoding on reaches frame `frame` without a seek and not past key frame `keyFrame`
  // (the frame a read from a key frame would start at): no more work than seeking.
  bool Reaches(int frame, int keyFrame) const {
    return running_ && lastOut_ >= 0 && frame > lastOut_ && keyFrame <= lastOut_ + 1;
  }
  bool AheadActive() const { return ahead_.Active(); }
  // Whether the run's key frame packet has been recognised and sent.
  bool Started() const { return started_; }
  // The frame of the run's key frame: the pictures from it on are the sequential decode's.
  int KeyFrame() const { return runKeyFrame_; }
  // Whether a picture of the run came out patched (the pictures after it depend on the run).
  bool PicturePatched() const { return runPatched_; }
  // The bytes of the last picture decoded; 0 before the first.
  std::size_t LastPictureBytes() const { return pictureBytes_; }

 private:
  enum class Feed { kSent, kEnd, kLost };
  // Whether the packet just read is the run's next one; before the start, skips the packets the
  // seek landed on ahead of it.
  enum class Match { kNext, kSkip, kLost };

  bool Position(const Attempt& a);
  Match Recognise();
  bool TrimToWanted(const PacketEntry& want);
  Feed FeedDecoder();
  bool Renew();
  DecodeStep DecodeNext(AVFrame* into);
  int FrameOfPicture(const AVFrame* f) const;
  bool Contradicts(const DecodeStep& step, const AVFrame& f) const;

  const VideoIndex& index_;
  StreamFile file_;
  int stream_ = -1;
  std::string path_;
  AVCodecContext* decoder_ = nullptr;
  DecoderMaker fresh_;
  bool freshEachPicture_ = false;
  // The decoder met damage or refused a packet since it was opened: what it keeps may not be what
  // a decode from the start has (set on the thread decoding ahead too).
  std::atomic<bool> damaged_{false};
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<std::uint8_t> palette_;

  bool running_ = false;  // a run from a key frame is under way
  bool started_ = false;  // the run's key frame packet has been recognised and sent
  int startSerial_ = 0;   // that packet
  int nextSerial_ = 0;    // the packet expected next
  int unknown_ = 0;       // unrecognised packets since the seek
  int lastOut_ = -1;      // frame of the last picture the decoder gave out
  int lastSerial_ = -1;   // the packet it came from
  bool drained_ = false;  // end of the stream sent to the decoder
  int runKeyFrame_ = 0;
  bool keyFromPromise_ = false;  // the run starts at a key frame only the container calls one
  int leftOutBelow_ = 0;         // frames below it may have been left out (see LeaveOutBefore)
  bool againstPromise_ = false;
  bool runPatched_ = false;
  // The decoder on frame threads hands a patched picture out before it marks it so: the damage it
  // met is told by its log.
  std::unique_ptr<LogErrors> damage_;
  int skipBefore_ = -1;
  std::size_t pictureBytes_ = 0;

  DecodeAhead ahead_;
};

}  // namespace platform
