#include "platform/video/decoder_run.h"

#include <algorithm>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/picture_cache.h"

namespace platform {

namespace {

// Packets read after a seek that the index does not know (a parser finding its feet again)
// before the seek counts as lost.
constexpr int kMaxUnknownPackets = 64;

// Whether the decoder calls the picture a key frame (a flag in place of the field in later
// versions of the library).
bool KeyPicture(const AVFrame& f) {
#ifdef AV_FRAME_FLAG_KEY
  return (f.flags & AV_FRAME_FLAG_KEY) != 0;
#else
  return f.key_frame != 0;
#endif
}

}  // namespace

DecoderRun::~DecoderRun() {
  ahead_.Stop();
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
}

bool DecoderRun::Adopt(StreamFile file, int stream, std::string path, AVCodecContext* decoder,
                       std::vector<std::uint8_t> palette, DecoderMaker fresh,
                       bool freshEachPicture) {
  file_ = std::move(file);
  stream_ = stream;
  path_ = std::move(path);
  decoder_ = decoder;
  if (decoder_) damage_ = std::make_unique<LogErrors>(*decoder_);
  palette_ = std::move(palette);
  fresh_ = std::move(fresh);
  freshEachPicture_ = freshEachPicture && fresh_;
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  return packet_ && frame_;
}

bool DecoderRun::ShowsPicture(const AVPacket* packet) {
  bool shown = false;
  if (packet && avcodec_send_packet(decoder_, packet) >= 0 &&
      avcodec_send_packet(decoder_, nullptr) >= 0) {
    while (avcodec_receive_frame(decoder_, frame_) == 0) {
      shown = true;
      av_frame_unref(frame_);
    }
  }
  avcodec_flush_buffers(decoder_);
  return shown;
}

bool DecoderRun::Position(const Attempt& a) {
  // A reopening that failed before left no file.
  if (!file_.Format() && !file_.Reopen(path_, stream_)) return false;
  AVFormatContext* format = file_.Format();
  const PacketEntry& p = index_.Packet(index_.KeySerial(a.key));
  switch (a.place) {
    case Place::kTimestamp: {
      const bool byPts = (format->iformat->flags & AVFMT_SEEK_TO_PTS) && p.pts != AV_NOPTS_VALUE;
      const std::int64_t ts = byPts || p.dts == AV_NOPTS_VALUE ? p.pts : p.dts;
      return ts != AV_NOPTS_VALUE && av_seek_frame(format, stream_, ts, AVSEEK_FLAG_BACKWARD) >= 0;
    }
    case Place::kByte:
      return p.pos >= 0 && !(format->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
             av_seek_frame(format, stream_, p.pos, AVSEEK_FLAG_BYTE) >= 0;
    case Place::kFileStart:
      return avformat_seek_file(format, stream_, INT64_MIN, INT64_MIN, INT64_MIN, 0) >= 0;
    case Place::kByteZero:
      return av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
    case Place::kReopen:
      return file_.Reopen(path_, stream_);
  }
  return false;
}

std::vector<Attempt> DecoderRun::AttemptsFor(int key) const {
  std::vector<Attempt> attempts;
  attempts.push_back({key, Place::kTimestamp});
  const int earlier = index_.EarlierKey(key);
  if (earlier != VideoIndex::kUnknown) {
    attempts.push_back({key, Place::kByte});
    attempts.push_back({earlier, Place::kTimestamp});
  }
  attempts.push_back({0, Place::kFileStart});
  attempts.push_back({0, Place::kByteZero});
  attempts.push_back({0, Place::kReopen});
  return attempts;
}

bool DecoderRun::Begin(const Attempt& a) {
  ahead_.Stop();
  avcodec_flush_buffers(decoder_);
  const bool damaged = (damage_ && damage_->Take()) || damaged_.exchange(false);
  if (damaged && fresh_ && !freshEachPicture_ && !Renew()) {
    damaged_ = true;  // no room for a fresh decoder: no run on the one that met the damage
    running_ = false;
    return false;
  }
  running_ = Position(a);
  started_ = false;
  skipBefore_ = -1;
  startSerial_ = index_.KeySerial(a.key);
  runKeyFrame_ = index_.KeyFrame(a.key);
  keyFromPromise_ = VideoIndex::FromPromise(a.key) && startSerial_ > 0;
  leftOutBelow_ = 0;
  againstPromise_ = false;
  runPatched_ = false;
  nextSerial_ = startSerial_;
  unknown_ = 0;
  lastOut_ = -1;
  lastSerial_ = -1;
  drained_ = false;
  return running_;
}

void DecoderRun::Forget() {
  ahead_.Stop();
  running_ = false;
}

DecoderRun::Match DecoderRun::Recognise() {
  const PacketEntry& want = index_.Packet(nextSerial_);
  const std::uint64_t print = PacketPrint(packet_->data, static_cast<std::size_t>(packet_->size));
  if (started_) return print == want.print ? Match::kNext : Match::kLost;
  if (print == want.print && (packet_->pos < 0 || want.pos < 0 || packet_->pos == want.pos))
    return Match::kNext;
  if (TrimToWanted(want)) return Match::kNext;
  const int serial = index_.Identify(print, packet_->pos);
  if (serial == VideoIndex::kUnknown)
    return ++unknown_ > kMaxUnknownPackets ? Match::kLost : Match::kSkip;
  return serial < startSerial_ ? Match::kSkip : Match::kLost;
}

// A seek that lands inside a packet of a stream the demuxer parses (MPEG program streams) has
// the parser hand the key frame back joined to the tail of the packet before it: the key
// frame's packet is then the end of the one read, and the rest is cut off.
bool DecoderRun::TrimToWanted(const PacketEntry& want) {
  if (want.size <= 0 || packet_->size <= want.size) return false;
  const int cut = packet_->size - want.size;
  if (PacketPrint(packet_->data + cut, static_cast<std::size_t>(want.size)) != want.print)
    return false;
  packet_->data += cut;
  packet_->size = want.size;
  return true;
}

DecoderRun::Feed DecoderRun::FeedDecoder() {
  for (;;) {
    if (nextSerial_ >= index_.Packets() || !file_.ReadPacket(stream_, packet_)) return Feed::kEnd;
    const Match m = Recognise();
    if (m == Match::kSkip) {
      av_packet_unref(packet_);
      continue;
    }
    if (m == Match::kLost) {
      av_packet_unref(packet_);
      return Feed::kLost;
    }
    if (!started_ && !palette_.empty() &&
        !av_packet_get_side_data(packet_, AV_PKT_DATA_PALETTE, nullptr)) {
      if (std::uint8_t* side =
              av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, palette_.size()))
        std::memcpy(side, palette_.data(), palette_.size());
    }
    if (freshEachPicture_ && !Renew()) {
      av_packet_unref(packet_);
      return Feed::kLost;
    }
    started_ = true;
    // Pictures before the ones kept are decoded only as far as the others need them.
    const int shows = index_.FrameOf(nextSerial_);
    const bool leaveOut = shows != VideoIndex::kUnknown && shows < skipBefore_;
    decoder_->skip_frame = leaveOut ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (leaveOut) leftOutBelow_ = std::max(leftOutBelow_, shows + 1);
    packet_->pts = packet_->dts = nextSerial_++;
    // A damaged packet is left out by the decoder; the pictures after it may still decode.
    if (avcodec_send_packet(decoder_, packet_) < 0) damaged_ = true;
    av_packet_unref(packet_);
    return Feed::kSent;
  }
}

// A fresh decoder in place of the last, which holds nothing more to give out: at the start of a
// run, or after a picture of a decoder whose packets each come out as a picture when sent.
bool DecoderRun::Renew() {
  AVCodecContext* fresh = fresh_();
  if (!fresh) return false;
  avcodec_free_context(&decoder_);
  decoder_ = fresh;
  if (damage_) damage_->Follow(*decoder_);
  return true;
}

// The frame a picture the decoder gave out shows, kUnknown for one no sequential decode shows.
int DecoderRun::FrameOfPicture(const AVFrame* f) const {
  if (f->pts == AV_NOPTS_VALUE) return VideoIndex::kUnknown;
  const int serial = static_cast<int>(f->pts);
  int frame = serial == lastSerial_ ? lastOut_ + 1 : index_.FrameOf(serial);
  if (!index_.Known(frame) || index_.SerialOf(frame) != serial) return VideoIndex::kUnknown;
  return frame;
}

// Only frames the count has not reached are taken from the promise; the count checks the others.
// A frame the run left out on purpose is no frame passed over.
bool DecoderRun::Contradicts(const DecodeStep& step, const AVFrame& f) const {
  if (step.frame == VideoIndex::kUnknown || !index_.OnlyPromised(step.frame)) return false;
  const int expected = lastOut_ >= 0 ? lastOut_ + 1 : runKeyFrame_;
  if (step.frame > expected && step.frame - 1 >= leftOutBelow_) return true;
  return keyFromPromise_ && step.serial == startSerial_ && !KeyPicture(f);
}

// Decodes on until the decoder shows its next picture, into `into`. Which frame the picture
// shows is known once it is taken (the count of pictures may not have reached it before).
DecodeStep DecoderRun::DecodeNext(AVFrame* into) {
  DecodeStep step;
  for (;;) {
    if (ReceivePicture(decoder_, into)) {
      step.kind = DecodeStep::kPicture;
      step.serial = static_cast<int>(into->pts);
      return step;
    }
    if (drained_) {
      step.kind = DecodeStep::kEnd;
      return step;
    }
    switch (FeedDecoder()) {
      case Feed::kSent:
        ++step.packets;
        break;
      case Feed::kEnd:
        drained_ = true;
        avcodec_send_packet(decoder_, nullptr);
        break;
      case Feed::kLost:
        step.kind = DecodeStep::kLost;
        return step;
    }
  }
}

DecodeStep DecoderRun::Take(bool inOrder) {
  if (inOrder && !ahead_.Active()) {
    skipBefore_ = -1;
    ahead_.Start([this](AVFrame* into) { return DecodeNext(into); });
  }
  DecodeStep step = ahead_.Active() ? ahead_.Take(frame_) : DecodeNext(frame_);
  if (step.kind != DecodeStep::kPicture) return step;
  step.frame = FrameOfPicture(frame_);
  const bool damaged = Patched(*frame_) || (damage_ && damage_->Take());
  runPatched_ = runPatched_ || damaged;
  if (damaged) damaged_ = true;
  pictureBytes_ = PictureBytes(*frame_);
  againstPromise_ = Contradicts(step, *frame_);
  if (step.frame != VideoIndex::kUnknown) {
    lastOut_ = step.frame;
    lastSerial_ = step.serial;
  }
  return step;
}

}  // namespace platform
